#include "platform/plugin_registry.h"

namespace trovaleza {

PluginRegistry& PluginRegistry::instance() {
    static PluginRegistry registry;
    return registry;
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
