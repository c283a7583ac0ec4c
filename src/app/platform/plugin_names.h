#pragma once

#include <array>

namespace trovaleza {

// The names the host registers the native plug-ins under and the app looks them up by.
inline constexpr const char* kTextToSpeechPluginName = "trovaleza/text_to_speech";
inline constexpr const char* kAudioPlaybackPluginName = "trovaleza/audio_playback";
inline constexpr const char* kPrintingPluginName = "trovaleza/printing";
inline constexpr const char* kScreenGeometryPluginName = "trovaleza/screen_geometry";
inline constexpr const char* kSharingPluginName = "trovaleza/sharing";
inline constexpr const char* kLauncherPluginName = "trovaleza/url_launcher";
inline constexpr const char* kWindowManagerPluginName = "trovaleza/window_manager";

// Every native plug-in, in the order the host registers them.
inline constexpr std::array<const char*, 7> kNativePluginNames = {
    kTextToSpeechPluginName,   kAudioPlaybackPluginName, kPrintingPluginName,
    kScreenGeometryPluginName, kSharingPluginName,       kLauncherPluginName,
    kWindowManagerPluginName,
};

} // namespace trovaleza
