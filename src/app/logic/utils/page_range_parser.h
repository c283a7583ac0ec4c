#pragma once

#include "core/errors/errors.h"

#include <QString>

#include <unordered_set>
#include <vector>

namespace trovaleza {

// A set of page numbers that keeps the order in which numbers were first added.
class PageSet {
public:
    PageSet() = default;
    PageSet(std::initializer_list<int> pages);

    // Adds `page` unless already present; returns true when it was new.
    bool add(int page);
    bool contains(int page) const { return m_seen.count(page) != 0; }
    bool isEmpty() const { return m_order.empty(); }
    int size() const { return static_cast<int>(m_order.size()); }
    // The numbers in the order they were first added.
    const std::vector<int>& inOrder() const { return m_order; }
    // The numbers in ascending order.
    std::vector<int> sorted() const;

    bool operator==(const PageSet& other) const { return m_order == other.m_order; }

private:
    std::vector<int> m_order;
    std::unordered_set<int> m_seen;
};

// The typed page ranges could not be read; message() is the Portuguese text shown to the user.
class PageRangeFormatError : public Error {
public:
    using Error::Error;
};

// Reads and writes page-range texts such as "1-3, 5; 8-10".
class PageRangeParser {
public:
    PageRangeParser() = delete;

    // Pages of `text` within 1..totalPages; throws PageRangeFormatError on the first bad entry.
    static PageSet parse(const QString& text, int totalPages);
    // Ascending runs of consecutive pages, joined with ", " ("1-3, 5, 8-10").
    static QString format(const PageSet& pages);

    static PageSet getTodas(int n);
    static PageSet getImpares(int n);
    static PageSet getPares(int n);
};

} // namespace trovaleza
