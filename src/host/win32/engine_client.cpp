/*
 * Loads the engine library, resolves its flat C operations into an EngineApi, and drives the
 * engine through them. EngineLibrary::Load comes first. ViewController::Create then fills a
 * TrovalezaEngineProject from an EngineProject, creates the engine and a controller, and wraps the
 * controller, reading the engine and view handles from it once. Later ViewController calls pass
 * those handles to the EngineApi functions. The next-frame callback comes back through the static
 * RunNextFrameCallback, with the ViewController as user data.
 */
#include "engine_client.h"

#include "entry_arguments.h"

#include <cstdio>

namespace trovaleza::win32 {

namespace {

constexpr char kFailedToCreateViewController[] = "Failed to create view controller.";

void ReportControllerFailure() {
    std::fprintf(stderr, "%s\n", kFailedToCreateViewController);
    // Flushed at once, so the message is out even if the process ends right after.
    std::fflush(stderr);
}

} // namespace

EngineProject EngineProject::FromDataFolder(const std::wstring& dataFolder) {
    EngineProject project;
    // A data folder ending in \data gives ...\data\app_assets, ...\data\icudtl.dat and
    // ...\data\app.so.
    project.assetsPath = dataFolder + L"\\" + kAssetFolderName;
    project.icuDataPath = dataFolder + L"\\icudtl.dat";
    project.appLibraryPath = dataFolder + L"\\app.so";
    return project;
}

std::unique_ptr<EngineLibrary> EngineLibrary::Load(const std::wstring& folder,
                                                   std::wstring& error) {
    // Uses new rather than std::make_unique, which cannot reach the private constructor.
    std::unique_ptr<EngineLibrary> engine(new EngineLibrary());
    engine->library_ = LoadedLibrary(folder, kEngineLibraryName, error);
    if (!engine->library_) {
        return nullptr;
    }
    const LoadedLibrary& library = engine->library_;
    EngineApi& api = engine->api_;
    // The && chain stops at the first name that does not resolve; returning null then frees the
    // half-filled object and, through LoadedLibrary's destructor, the loaded library.
    const bool resolved =
        library.Resolve("trovaleza_engine_create", api.engineCreate, error) &&
        library.Resolve("trovaleza_engine_destroy", api.engineDestroy, error) &&
        library.Resolve("trovaleza_view_controller_create", api.controllerCreate, error) &&
        library.Resolve("trovaleza_view_controller_destroy", api.controllerDestroy, error) &&
        library.Resolve("trovaleza_view_controller_get_engine", api.controllerEngine, error) &&
        library.Resolve("trovaleza_view_controller_get_view", api.controllerView, error) &&
        library.Resolve("trovaleza_view_get_native_window", api.viewNativeWindow, error) &&
        library.Resolve("trovaleza_view_controller_force_redraw", api.forceRedraw, error) &&
        library.Resolve("trovaleza_view_controller_offer_window_message", api.offerWindowMessage,
                        error) &&
        library.Resolve("trovaleza_engine_get_registrar", api.registrar, error) &&
        library.Resolve("trovaleza_engine_set_next_frame_callback", api.setNextFrameCallback,
                        error) &&
        library.Resolve("trovaleza_engine_reload_system_fonts", api.reloadSystemFonts, error) &&
        library.Resolve("trovaleza_monitor_get_dpi", api.monitorDpi, error) &&
        library.Resolve("trovaleza_engine_resync_output_streams", api.resyncOutputStreams, error);
    if (!resolved) {
        return nullptr;
    }
    return engine;
}

std::unique_ptr<ViewController> ViewController::Create(const EngineLibrary& library, int width,
                                                       int height, const EngineProject& project) {
    const EngineApi& api = library.Api();

    // These UTF-8 copies, and the argv pointers into project.entryArguments, back the raw pointers
    // in description; they live until Create returns, past both create calls.
    const std::string assets = WideToUtf8(project.assetsPath.c_str());
    const std::string icuData = WideToUtf8(project.icuDataPath.c_str());
    const std::string appLibrary = WideToUtf8(project.appLibraryPath.c_str());
    std::vector<const char*> argv;
    argv.reserve(project.entryArguments.size());
    for (const std::string& argument : project.entryArguments) {
        argv.push_back(argument.c_str());
    }

    TrovalezaEngineProject description{};
    description.struct_size = sizeof(description);
    description.assets_path = assets.c_str();
    description.icu_data_path = icuData.c_str();
    description.app_library_path = appLibrary.c_str();
    description.entry_argc = static_cast<int>(argv.size());
    // With no arguments, a null array and a count of 0 are passed rather than a pointer into an
    // empty vector.
    description.entry_argv = argv.empty() ? nullptr : argv.data();
    description.entry_point = nullptr;

    const TrovalezaEngineRef engine = api.engineCreate(&description);
    if (engine == nullptr) {
        ReportControllerFailure();
        return nullptr;
    }
    // On failure the engine library destroys the engine and reports it on stderr itself.
    const TrovalezaViewControllerRef controller = api.controllerCreate(width, height, engine);
    if (controller == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<ViewController>(new ViewController(api, controller));
}

// engine_ and view_ are read from the controller once, here, and stay fixed for the object's life.
ViewController::ViewController(const EngineApi& api, TrovalezaViewControllerRef controller)
    : api_(api), controller_(controller), engine_(api.controllerEngine(controller)),
      view_(api.controllerView(controller)) {}

ViewController::~ViewController() {
    if (engine_ != nullptr) {
        // The engine must not call back into a controller that is gone.
        api_.setNextFrameCallback(engine_, nullptr, nullptr);
    }
    api_.controllerDestroy(controller_);
}

HWND ViewController::ViewWindow() const {
    // A controller without a view gives a null window.
    return view_ == nullptr ? nullptr : static_cast<HWND>(api_.viewNativeWindow(view_));
}

TrovalezaPluginRegistrarRef ViewController::Registrar(const char* pluginName) const {
    return api_.registrar(engine_, pluginName);
}

void ViewController::SetNextFrameCallback(std::function<void()> callback) {
    nextFrame_ = std::move(callback);
    api_.setNextFrameCallback(engine_, &ViewController::RunNextFrameCallback, this);
}

// Moves the callback out and clears the member before calling it. Each callback therefore runs
// once, and it may call SetNextFrameCallback to set the next one without overwriting the function
// that is running. The explicit null is needed because a moved-from std::function is left in an
// unspecified state.
void ViewController::RunNextFrameCallback(void* userData) {
    auto* self = static_cast<ViewController*>(userData);
    std::function<void()> callback = std::move(self->nextFrame_);
    self->nextFrame_ = nullptr;
    if (callback) {
        callback();
    }
}

void ViewController::ForceRedraw() const {
    api_.forceRedraw(controller_);
}

void ViewController::ReloadSystemFonts() const {
    api_.reloadSystemFonts(engine_);
}

std::optional<LRESULT> ViewController::OfferWindowMessage(HWND window, UINT message, WPARAM wparam,
                                                          LPARAM lparam) const {
    intptr_t result = 0;
    // Window parameters are passed as the library's pointer-sized integers. result is read only
    // when the engine reports that it handled the message; otherwise std::nullopt leaves the
    // message to the caller.
    if (api_.offerWindowMessage(controller_, window, message, static_cast<uintptr_t>(wparam),
                                static_cast<intptr_t>(lparam), &result)) {
        return static_cast<LRESULT>(result);
    }
    return std::nullopt;
}

} // namespace trovaleza::win32
