#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace trovaleza {

// Native plug-ins by name. The host owns one registry, registers the real plug-ins in it before
// the app starts and hands it to the app's entry point; tests make their own and register fakes
// under the same names. Lookups give nullptr for a missing name or another type.
class PluginRegistry {
public:
    PluginRegistry() = default;
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    template <class Interface> void add(const QString& name, std::shared_ptr<Interface> plugin) {
        std::lock_guard lock(m_mutex);
        m_entries[name] = Entry{std::type_index(typeid(Interface)), std::move(plugin)};
    }

    template <class Interface> std::shared_ptr<Interface> get(const QString& name) const {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(name);
        if (it == m_entries.end() || it->second.type != std::type_index(typeid(Interface)))
            return nullptr;
        return std::static_pointer_cast<Interface>(it->second.plugin);
    }

    // Looks up by the interface's own registry name.
    template <class Interface> std::shared_ptr<Interface> get() const {
        return get<Interface>(QString::fromLatin1(Interface::registryName));
    }

    bool contains(const QString& name) const;
    // The registered names, sorted.
    QStringList names() const;
    void remove(const QString& name);
    void clear();

private:
    struct Entry {
        std::type_index type = std::type_index(typeid(void));
        std::shared_ptr<void> plugin;
    };
    mutable std::mutex m_mutex;
    std::map<QString, Entry> m_entries;
};

} // namespace trovaleza
