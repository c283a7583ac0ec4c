// Test double of one native plug-in library; built once per plug-in with its own export name.
#include "standin_log.h"
#include "trovaleza_engine.h"

#ifndef TROVALEZA_PLUGIN_REGISTER
#error "TROVALEZA_PLUGIN_REGISTER names the registration function"
#endif

extern "C" __declspec(dllexport) void TROVALEZA_PLUGIN_REGISTER(
    TrovalezaPluginRegistrarRef registrar) {
    const char* name = trovaleza_registrar_get_name(registrar);
    trovaleza::win32::standin::Line("plugin_registered")
        .Text("plugin", TROVALEZA_PLUGIN_LABEL)
        .Text("registrar", name == nullptr ? "" : name)
        .Write();
}
