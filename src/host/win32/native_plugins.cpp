/*
 * Loads the seven plug-in libraries named in a fixed table from one folder, resolves each
 * library's register function, and later gives each function the registrar that the view
 * controller returns for that plug-in's name. Load must succeed before AttachNativePlugins is
 * called. The loaded libraries live as long as the NativePluginLibraries object, and that keeps
 * the stored function pointers valid while it exists.
 */
#include "native_plugins.h"

#include "platform/plugin_names.h"

namespace trovaleza::win32 {

const std::array<NativePlugin, 7>& NativePluginTable() {
    // A function-local static built on the first call. The same index i lines up a library file,
    // its export and its registrar name in both Load and AttachNativePlugins.
    static const std::array<NativePlugin, 7> table = {{
        {L"trovaleza_text_to_speech.dll", "trovaleza_text_to_speech_register_with_registrar",
         kTextToSpeechPluginName},
        {L"trovaleza_audio_playback.dll", "trovaleza_audio_playback_register_with_registrar",
         kAudioPlaybackPluginName},
        {L"trovaleza_printing.dll", "trovaleza_printing_register_with_registrar",
         kPrintingPluginName},
        {L"trovaleza_screen_geometry.dll", "trovaleza_screen_geometry_register_with_registrar",
         kScreenGeometryPluginName},
        {L"trovaleza_sharing.dll", "trovaleza_sharing_register_with_registrar", kSharingPluginName},
        {L"trovaleza_url_launcher.dll", "trovaleza_url_launcher_register_with_registrar",
         kLauncherPluginName},
        {L"trovaleza_window_manager.dll", "trovaleza_window_manager_register_with_registrar",
         kWindowManagerPluginName},
    }};
    return table;
}

std::unique_ptr<NativePluginLibraries> NativePluginLibraries::Load(const std::wstring& folder,
                                                                   std::wstring& error) {
    std::unique_ptr<NativePluginLibraries> plugins(new NativePluginLibraries());
    const auto& table = NativePluginTable();
    for (size_t i = 0; i < table.size(); ++i) {
        // Move-assigned into slot i. A failed load leaves the slot empty, and the constructor
        // fills error.
        plugins->libraries_[i] = LoadedLibrary(folder, table[i].library, error);
        if (!plugins->libraries_[i] ||
            !plugins->libraries_[i].Resolve(table[i].registerFunction,
                                            plugins->registerFunctions_[i], error)) {
            // The first failure ends the loop. Returning null destroys the partly filled object,
            // which frees the libraries already loaded.
            return nullptr;
        }
    }
    return plugins;
}

void NativePluginLibraries::AttachNativePlugins(const ViewController& controller) const {
    const auto& table = NativePluginTable();
    for (size_t i = 0; i < table.size(); ++i) {
        registerFunctions_[i](controller.Registrar(table[i].registrarName));
    }
}

} // namespace trovaleza::win32
