/*
 * Sends each log line to Qt's message output and then to one replaceable hook guarded by a mutex.
 * Capture installs a hook that records the lines and passes them on to the hook it replaced,
 * restoring that hook when destroyed.
 */
#include "core/log/log.h"

#include <QDebug>

#include <mutex>

namespace trovaleza::log {

namespace {
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
Hook& currentHook() {
    static Hook h;
    return h;
}

void write(Level level, const QString& line) {
    if (level == Level::Warning)
        qWarning().noquote() << line;
    else
        qInfo().noquote() << line;
    // The hook runs while this non-recursive mutex is held, so a hook must neither log nor call
    // setHook.
    std::lock_guard lock(hookMutex());
    if (currentHook())
        currentHook()(level, line);
}
} // namespace

void info(const QString& line) { write(Level::Info, line); }
void info(const QString& text, const QString& value) {
    write(Level::Info, text + QStringLiteral(": ") + value);
}
void warning(const QString& line) { write(Level::Warning, line); }
void warning(const QString& text, const QString& value) {
    write(Level::Warning, text + QStringLiteral(": ") + value);
}

Hook setHook(Hook hook) {
    std::lock_guard lock(hookMutex());
    Hook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

struct Capture::Impl {
    mutable std::mutex mutex;
    QStringList lines;
    Hook previous;
};

Capture::Capture() : m_impl(new Impl) {
    Impl* impl = m_impl;
    // The lambda holds the raw Impl pointer. The destructor restores the previous hook before
    // deleting Impl, so this hook never runs on freed state. Nested Captures must end in reverse
    // order of creation to rebuild the chain.
    impl->previous = setHook([impl](Level level, const QString& line) {
        {
            std::lock_guard lock(impl->mutex);
            impl->lines << line;
        }
        // Called outside impl->mutex, so lines() and contains() are not blocked while the previous
        // hook runs.
        if (impl->previous)
            impl->previous(level, line);
    });
}

Capture::~Capture() {
    setHook(std::move(m_impl->previous));
    delete m_impl;
}

QStringList Capture::lines() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->lines;
}

bool Capture::contains(const QString& fragment) const {
    std::lock_guard lock(m_impl->mutex);
    for (const QString& l : m_impl->lines)
        if (l.contains(fragment))
            return true;
    return false;
}

void Capture::clear() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->lines.clear();
}

} // namespace trovaleza::log
