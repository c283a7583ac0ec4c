#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace trovaleza::log {

enum class Level { Info, Warning };

// Plain Portuguese lines on stderr: either a whole line, or "text: value".
void info(const QString& line);
void info(const QString& text, const QString& value);
void warning(const QString& line);
void warning(const QString& text, const QString& value);

// Receives every line the sink writes (any thread). Returns the previous hook.
using Hook = std::function<void(Level, const QString&)>;
Hook setHook(Hook hook);

// Collects every line written while it lives; for tests.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    QStringList lines() const;
    // True when some line contains `fragment`.
    bool contains(const QString& fragment) const;
    void clear();

private:
    struct Impl;
    Impl* m_impl;
};

} // namespace trovaleza::log
