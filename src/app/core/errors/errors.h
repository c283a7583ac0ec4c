#pragma once

#include <QString>

#include <stdexcept>

namespace trovaleza {

// Base of the program's exceptions: what() is exactly the Portuguese message (UTF-8).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A stored document (JSON) could not be read: bad syntax or a value of the wrong type.
class JsonError : public Error {
public:
    using Error::Error;
};

// An asset of the program's bundle is missing or could not be read.
class AssetError : public Error {
public:
    using Error::Error;
};

} // namespace trovaleza
