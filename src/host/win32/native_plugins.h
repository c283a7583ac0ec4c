// The seven native plug-in libraries beside the executable, in registration order.
#pragma once

#include "engine_client.h"
#include "library_loader.h"

#include <array>
#include <memory>
#include <string>

namespace trovaleza::win32 {

// Each plug-in library exports one function that registers it with the engine's registrar.
using PluginRegisterFn = void (*)(TrovalezaPluginRegistrarRef registrar);

struct NativePlugin {
    const wchar_t* library;
    const char* registerFunction;
    const char* registrarName;
};

// Text-to-speech, audio playback, printing, screen geometry, sharing, URL and file launching,
// window management.
const std::array<NativePlugin, 7>& NativePluginTable();

class NativePluginLibraries {
public:
    // Loads every plug-in library from folder; null with error naming the first that is missing.
    static std::unique_ptr<NativePluginLibraries> Load(const std::wstring& folder,
                                                       std::wstring& error);

    // Registers each plug-in, in table order, with the registrar under its name.
    void AttachNativePlugins(const ViewController& controller) const;

private:
    NativePluginLibraries() = default;

    std::array<LoadedLibrary, 7> libraries_;
    std::array<PluginRegisterFn, 7> registerFunctions_{};
};

} // namespace trovaleza::win32
