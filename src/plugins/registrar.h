#pragma once

#include "platform/plugin_registry.h"
#include "trovaleza_engine.h"

namespace trovaleza {

// The host's registry behind an engine registrar.
inline PluginRegistry& registryOf(TrovalezaPluginRegistrarRef registrar) {
    return *static_cast<PluginRegistry*>(trovaleza_registrar_get_registry(registrar));
}

} // namespace trovaleza
