// The Windows host's side of the UI engine: the engine library loaded from the program's
// folder, the project it runs and the view controller that owns the running engine.
#pragma once

#include "library_loader.h"

#include "trovaleza_engine.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovaleza::win32 {

inline constexpr wchar_t kEngineLibraryName[] = L"trovaleza_engine.dll";
// The folder name the engine expects for the application's assets inside "data".
inline constexpr wchar_t kAssetFolderName[] = L"app_assets";

// What the engine loads, as full paths under the "data" folder beside the executable.
struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring appLibraryPath;
    std::vector<std::string> entryArguments;

    // "<dataFolder>\<asset folder>", "<dataFolder>\icudtl.dat" and "<dataFolder>\app.so".
    static EngineProject FromDataFolder(const std::wstring& dataFolder);
};

// The engine library's flat operations, resolved by name.
struct EngineApi {
    decltype(&trovaleza_engine_create) engineCreate = nullptr;
    decltype(&trovaleza_engine_destroy) engineDestroy = nullptr;
    decltype(&trovaleza_view_controller_create) controllerCreate = nullptr;
    decltype(&trovaleza_view_controller_destroy) controllerDestroy = nullptr;
    decltype(&trovaleza_view_controller_get_engine) controllerEngine = nullptr;
    decltype(&trovaleza_view_controller_get_view) controllerView = nullptr;
    decltype(&trovaleza_view_get_native_window) viewNativeWindow = nullptr;
    decltype(&trovaleza_view_controller_force_redraw) forceRedraw = nullptr;
    decltype(&trovaleza_view_controller_offer_window_message) offerWindowMessage = nullptr;
    decltype(&trovaleza_engine_get_registrar) registrar = nullptr;
    decltype(&trovaleza_engine_set_next_frame_callback) setNextFrameCallback = nullptr;
    decltype(&trovaleza_engine_reload_system_fonts) reloadSystemFonts = nullptr;
    decltype(&trovaleza_monitor_get_dpi) monitorDpi = nullptr;
    decltype(&trovaleza_engine_resync_output_streams) resyncOutputStreams = nullptr;
};

class EngineLibrary {
public:
    // Loads the engine library from folder; null with error set when it or an operation is
    // missing.
    static std::unique_ptr<EngineLibrary> Load(const std::wstring& folder, std::wstring& error);

    const EngineApi& Api() const { return api_; }
    unsigned MonitorDpi(HMONITOR monitor) const { return api_.monitorDpi(monitor); }
    void ResyncOutputStreams() const { api_.resyncOutputStreams(); }

private:
    EngineLibrary() = default;

    LoadedLibrary library_;
    EngineApi api_;
};

// Owns a view controller, and through it the engine; destroys both with itself.
class ViewController {
public:
    // Creates the engine for project and a controller of width × height physical pixels. Null
    // on failure, after "Failed to create view controller." went to the standard error stream.
    static std::unique_ptr<ViewController> Create(const EngineLibrary& library, int width,
                                                  int height, const EngineProject& project);
    ~ViewController();

    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    TrovalezaEngineRef Engine() const { return engine_; }
    TrovalezaViewRef View() const { return view_; }
    HWND ViewWindow() const;

    TrovalezaPluginRegistrarRef Registrar(const char* pluginName) const;
    // Runs callback once after the next frame; replaces any callback not yet run.
    void SetNextFrameCallback(std::function<void()> callback);
    void ForceRedraw() const;
    void ReloadSystemFonts() const;
    // The engine's answer to a top-level window message, when it handled it.
    std::optional<LRESULT> OfferWindowMessage(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) const;

private:
    ViewController(const EngineApi& api, TrovalezaViewControllerRef controller);
    static void RunNextFrameCallback(void* userData);

    const EngineApi& api_;
    TrovalezaViewControllerRef controller_ = nullptr;
    TrovalezaEngineRef engine_ = nullptr;
    TrovalezaViewRef view_ = nullptr;
    std::function<void()> nextFrame_;
};

} // namespace trovaleza::win32
