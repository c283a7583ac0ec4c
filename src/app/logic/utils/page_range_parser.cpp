/*
 * Parses typed page selections into a PageSet and formats a PageSet back to text. PageSet pairs a
 * vector in first-insertion order with a hash set that rejects duplicates, and add updates both
 * together. parse splits the text on commas and semicolons, reads each entry as one page or an a-b
 * range through parseInteger, throws on the first malformed entry, and drops pages beyond the
 * total without error. format sorts the pages and collapses consecutive runs. getTodas, getImpares
 * and getPares build all, odd or even pages up to n.
 */
#include "logic/utils/page_range_parser.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>

namespace trovaleza {

PageSet::PageSet(std::initializer_list<int> pages) {
    for (int page : pages) {
        add(page);
    }
}

bool PageSet::add(int page) {
    // insert reports false in .second for a duplicate, so m_order never gets a repeat.
    if (!m_seen.insert(page).second) {
        return false;
    }
    m_order.push_back(page);
    return true;
}

std::vector<int> PageSet::sorted() const {
    std::vector<int> result = m_order;
    std::sort(result.begin(), result.end());
    return result;
}

namespace {

// Decimal digits with an optional sign; anything else (or a value beyond 64 bits) is no integer.
std::optional<qint64> parseInteger(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c - u'0';
        // The check runs before multiplying so value*10+digit cannot pass the qint64 maximum. For
        // example, "9223372036854775808" is rejected.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

[[noreturn]] void fail(const char* text, const QString& entry) {
    throw PageRangeFormatError(QString::fromUtf8(text) + u'"' + entry + u'"');
}

} // namespace

PageSet PageRangeParser::parse(const QString& text, int totalPages) {
    PageSet pages;
    const QString whole = text.trimmed();
    // A non-positive total or blank text gives an empty set rather than an error.
    if (totalPages <= 0 || whole.isEmpty()) {
        return pages;
    }
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString& raw : whole.split(separators)) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty()) {
            continue;
        }
        if (!entry.contains(u'-')) {
            const auto number = parseInteger(entry);
            if (!number) {
                fail("Página inválida: ", entry);
            }
            // Only "0" or "+0" reach this check, because an entry with a leading minus contains
            // '-' and takes the range branch.
            if (*number < 1) {
                fail("O número de página deve ser maior que zero: ", entry);
            }
            // Valid pages above the total are skipped. For example, "12" with 10 pages adds
            // nothing.
            if (*number <= totalPages) {
                pages.add(static_cast<int>(*number));
            }
            continue;
        }
        const QStringList parts = entry.split(u'-');
        // "1-2-3" splits into three parts and is rejected. "-3" splits into an empty left part and
        // fails below as incomplete.
        if (parts.size() != 2) {
            fail("Intervalo inválido: ", entry);
        }
        const QString left = parts[0].trimmed();
        const QString right = parts[1].trimmed();
        if (left.isEmpty() || right.isEmpty()) {
            fail("Intervalo incompleto: ", entry);
        }
        const auto a = parseInteger(left);
        const auto b = parseInteger(right);
        if (!a || !b) {
            fail("Números de página inválidos no intervalo: ", entry);
        }
        if (*a <= 0 || *b <= 0) {
            fail("Os números de página devem ser maiores que zero: ", entry);
        }
        // Only numbers up to the page total can be added, so the loop stops there.
        const qint64 last = std::min<qint64>(std::max(*a, *b), totalPages);
        // Reversed ranges work, so "5-3" adds 3, 4 and 5 in that order. A range starting above the
        // total adds nothing.
        for (qint64 page = std::min(*a, *b); page <= last; ++page) {
            pages.add(static_cast<int>(page));
        }
    }
    return pages;
}

QString PageRangeParser::format(const PageSet& pages) {
    const std::vector<int> sorted = pages.sorted();
    QStringList runs;
    // j advances while each next page is one more than the last. For example, 1, 2, 3, 5 gives
    // "1-3, 5", and an empty set gives "".
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) {
            ++j;
        }
        runs << (i == j ? QString::number(sorted[i])
                        : QString::number(sorted[i]) + u'-' + QString::number(sorted[j]));
        i = j + 1;
    }
    return runs.join(QStringLiteral(", "));
}

// An n of 0 or less gives an empty set.
PageSet PageRangeParser::getTodas(int n) {
    PageSet pages;
    for (int page = 1; page <= n; ++page) {
        pages.add(page);
    }
    return pages;
}

PageSet PageRangeParser::getImpares(int n) {
    PageSet pages;
    for (int page = 1; page <= n; page += 2) {
        pages.add(page);
    }
    return pages;
}

PageSet PageRangeParser::getPares(int n) {
    PageSet pages;
    for (int page = 2; page <= n; page += 2) {
        pages.add(page);
    }
    return pages;
}

} // namespace trovaleza
