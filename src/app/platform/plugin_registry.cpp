/*
 * Holds the registry's non-template members. Each takes the same mutex as add and get, so calls
 * from different threads do not interleave.
 */
#include "platform/plugin_registry.h"

namespace trovaleza {

bool PluginRegistry::contains(const QString& name) const {
    std::lock_guard lock(m_mutex);
    return m_entries.find(name) != m_entries.end();
}

QStringList PluginRegistry::names() const {
    std::lock_guard lock(m_mutex);
    QStringList out;
    // std::map orders its QString keys, so the names come out sorted.
    for (const auto& [name, entry] : m_entries)
        out << name;
    return out;
}

void PluginRegistry::remove(const QString& name) {
    std::lock_guard lock(m_mutex);
    m_entries.erase(name);
}

void PluginRegistry::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace trovaleza
