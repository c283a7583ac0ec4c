#pragma once

#include <QString>

#include <stdexcept>

namespace trovaleza {

// Base of the program's exceptions: what() is exactly the Portuguese message (UTF-8), a sentence
// fit to show a user. `detail` keeps the library's or the system's own text behind the failure
// for the log line only (empty when there is none).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, QString detail = {})
        : std::runtime_error(message.toStdString()), m_message(message),
          m_detail(std::move(detail)) {}
    const QString& message() const noexcept { return m_message; }
    const QString& detail() const noexcept { return m_detail; }

private:
    QString m_message;
    QString m_detail;
};

// A stored document (JSON) could not be read: bad syntax, nesting too deep, or a value of the
// wrong type.
class JsonError : public Error {
public:
    enum class Kind { Syntax, TooDeep, Content };

    explicit JsonError(const QString& message, QString detail = {})
        : Error(message, std::move(detail)) {}
    JsonError(Kind kind, const QString& message, QString detail, int line = 0, int column = 0)
        : Error(message, std::move(detail)), m_kind(kind), m_line(line), m_column(column) {}

    Kind kind() const noexcept { return m_kind; }
    // Where a syntax error was found, counted from 1; 0 when unknown.
    int line() const noexcept { return m_line; }
    int column() const noexcept { return m_column; }

private:
    Kind m_kind = Kind::Content;
    int m_line = 0;
    int m_column = 0;
};

// An asset of the program's bundle is missing or could not be read.
class AssetError : public Error {
public:
    using Error::Error;
};

} // namespace trovaleza
