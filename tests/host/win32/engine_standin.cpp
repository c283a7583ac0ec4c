// Test double of the UI engine's Windows library: the same C interface, a GDI-painted child
// window as the view, and a JSON line for everything the host asks of it.
#define TROVALEZA_ENGINE_API __declspec(dllexport)

#include "standin_log.h"
#include "trovaleza_engine.h"

#include <shellscalingapi.h>
#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using trovaleza::win32::standin::HexOf;
using trovaleza::win32::standin::Line;
using trovaleza::win32::standin::Utf8Of;
using trovaleza::win32::standin::WideOf;

// Holds no state: it only gives the engine a messenger address to hand out, and every messenger
// function below ignores it.
struct TrovalezaMessenger_ {};

// One registrar per plug-in name, owned by the engine's map. Its engine pointer lets the registry,
// view and messenger lookups reach the shared engine state.
struct TrovalezaPluginRegistrar_ {
    std::string name;
    TrovalezaEngine_* engine = nullptr;
};

struct TrovalezaView_ {
    HWND window = nullptr;
};

// Filled by trovaleza_engine_create from the project. The arguments are copied into strings, so
// the argv pointers built in ViewProc stay valid while the engine lives. controller is non-null
// while a view controller owns this engine, and trovaleza_engine_destroy refuses to delete it
// then.
struct TrovalezaEngine_ {
    std::string assets;
    std::string icuData;
    std::string appLibrary;
    std::vector<std::string> arguments;
    TrovalezaNextFrameCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;
    std::map<std::string, std::unique_ptr<TrovalezaPluginRegistrar_>> registrars;
    TrovalezaMessenger_ messenger;
    TrovalezaViewController_* controller = nullptr;
    // Only its address matters: the same pointer reaches the app entry and
    // trovaleza_registrar_get_registry, so both sides see one registry.
    int registry = 0; // stands for the plug-in registry handed to the app
};

// holder is a hidden popup that parents view.window. app and entry come from the loaded app
// library and are released in trovaleza_view_controller_destroy.
struct TrovalezaViewController_ {
    TrovalezaEngine_* engine = nullptr;
    TrovalezaView_ view;
    HWND holder = nullptr;
    HMODULE app = nullptr;
    TrovalezaAppEntryFn entry = nullptr;
    // Set by the first DrawFrame, so the DPI-change injection is posted once, after the first
    // frame.
    bool firstFrameDone = false;
};

namespace {

constexpr wchar_t kViewClass[] = L"TrovalezaStandInView";
constexpr UINT_PTR kFrameTimer = 1;
// Private messages in the WM_APP range, posted to the view window and handled in ViewProc.
constexpr UINT kRunEntry = WM_APP + 1;
constexpr UINT kInjectDpiChange = WM_APP + 2;

// Passing the address of a function in this library yields this DLL's handle rather than the
// executable's. UNCHANGED_REFCOUNT means no FreeLibrary is owed. The handle is the hInstance of
// the view class and its windows.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// Returns the running executable's path cut at its last backslash, for example
// "C:\T\trovaleza.exe" becomes "C:\T".
std::string ExecutableFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L'\\'));
    return Utf8Of(folder.c_str());
}

// The backslash check stops "C:\T" from matching "C:\Tx\a". The size check means the folder itself
// does not count; deeper subfolders do.
bool InFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '\\';
}

// "left,top,right,bottom" from the environment, the rectangle a DPI change suggests.
bool DpiChangeRequest(RECT& rect) {
    wchar_t text[128];
    // sizeof(text) / 2 is the buffer length in wchar_t units (128), which is what the call
    // expects.
    const DWORD length =
        GetEnvironmentVariableW(L"TROVALEZA_STANDIN_DPI_CHANGE", text, sizeof(text) / 2);
    // A result of 0 means the variable is unset. A result at or above the buffer length is the
    // size it would need. Either way no DPI change is injected.
    if (length == 0 || length >= sizeof(text) / 2) {
        return false;
    }
    long values[4];
    // For example "0,0,1920,1080" gives left 0, top 0, right 1920, bottom 1080. Fewer than four
    // numbers rejects the request.
    if (swscanf(text, L"%ld,%ld,%ld,%ld", &values[0], &values[1], &values[2], &values[3]) != 4) {
        return false;
    }
    rect = RECT{values[0], values[1], values[2], values[3]};
    return true;
}

// Runs the pending next-frame callback at most once. It is cleared before it is called, so a
// callback that registers a new one keeps it for the next frame. The root window's state is logged
// before and after.
void DrawFrame(TrovalezaViewController_* controller) {
    TrovalezaEngine_* engine = controller->engine;
    const HWND root = GetAncestor(controller->view.window, GA_ROOT);
    if (engine->nextFrame != nullptr) {
        Line("frame_before").Window(root).Write();
        const TrovalezaNextFrameCallback callback = engine->nextFrame;
        void* data = engine->nextFrameData;
        engine->nextFrame = nullptr;
        engine->nextFrameData = nullptr;
        callback(data);
        Line("frame_after").Window(root).Write();
    }
    if (!controller->firstFrameDone) {
        controller->firstFrameDone = true;
        // Posted, not called, so the DPI change reaches the host from the event loop after the
        // first frame has finished.
        PostMessageW(controller->view.window, kInjectDpiChange, 0, 0);
    }
}

// Shared by the holder and the view. GWLP_USERDATA is set only on the view, and only after
// CreateWindowExW returns. So the holder, and the view during creation (including its first
// WM_SIZE), see a null controller.
LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* controller =
        reinterpret_cast<TrovalezaViewController_*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        // A new brush for each paint, deleted at once, so no GDI object outlives the paint.
        const HBRUSH paper = CreateSolidBrush(RGB(246, 233, 204));
        FillRect(dc, &client, paper);
        DeleteObject(paper);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, L"trovaleza", -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_TIMER:
        // A hidden window gets no WM_PAINT: the frame comes from this timer instead.
        if (wparam == kFrameTimer && controller != nullptr) {
            KillTimer(window, kFrameTimer);
            DrawFrame(controller);
        }
        return 0;
    case WM_SETFOCUS:
        Line("view_focus").Write();
        return 0;
    case WM_KILLFOCUS:
        Line("view_focus_lost").Write();
        return 0;
    case WM_SIZE: {
        // For WM_SIZE the low and high words of lparam are the new client width and height.
        RECT r{0, 0, LOWORD(lparam), HIWORD(lparam)};
        Line("view_size").Rect("size", r).Write();
        return 0;
    }
    case kRunEntry:
        if (controller != nullptr && controller->entry != nullptr) {
            TrovalezaEngine_* engine = controller->engine;
            // The argv pointers refer to the engine's stored strings, which stay alive for the
            // whole entry call.
            std::vector<const char*> argv;
            for (const std::string& argument : engine->arguments) {
                argv.push_back(argument.c_str());
            }
            controller->entry(static_cast<int>(argv.size()), argv.data(), &engine->registry,
                              &controller->view);
        }
        return 0;
    case kInjectDpiChange: {
        // WM_DPICHANGED carries a pointer: only a sender in the same process can give one.
        RECT requested;
        if (DpiChangeRequest(requested)) {
            const HWND root = GetAncestor(window, GA_ROOT);
            // MAKEWPARAM(144, 144) carries the new X and Y DPI. lparam points at a rectangle on
            // this stack, which is valid only because SendMessageW is synchronous.
            SendMessageW(root, WM_DPICHANGED, MAKEWPARAM(144, 144),
                         reinterpret_cast<LPARAM>(&requested));
            Line("dpi_changed").Rect("requested", requested).Window(root).Write();
        }
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

void RegisterViewClass() {
    // Registers once per process. The RegisterClassW result is not checked, and the flag is set
    // either way.
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ViewProc;
    windowClass.hInstance = ThisModule();
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kViewClass;
    RegisterClassW(&windowClass);
    registered = true;
}

} // namespace

TrovalezaEngineRef trovaleza_engine_create(const TrovalezaEngineProject* project) {
    // A null project, or a struct_size smaller than this build's struct, yields null. Null path
    // strings are stored as empty.
    if (project == nullptr || project->struct_size < sizeof(TrovalezaEngineProject)) {
        return nullptr;
    }
    auto* engine = new TrovalezaEngine_();
    engine->assets = project->assets_path ? project->assets_path : "";
    engine->icuData = project->icu_data_path ? project->icu_data_path : "";
    engine->appLibrary = project->app_library_path ? project->app_library_path : "";
    for (int i = 0; i < project->entry_argc; ++i) {
        engine->arguments.push_back(project->entry_argv[i]);
    }
    std::vector<std::string> hex;
    for (const std::string& argument : engine->arguments) {
        hex.push_back(HexOf(argument));
    }
    const std::string folder = ExecutableFolder();
    // The log records whether all three paths lie under the executable's folder, via InFolder, and
    // whether entry_point was null. Arguments are hex-encoded so non-ASCII bytes survive the log
    // line.
    Line("engine_create")
        .Text("assets", engine->assets)
        .Text("icu_data", engine->icuData)
        .Text("app_library", engine->appLibrary)
        .Flag("paths_in_exe_folder", InFolder(engine->assets, folder) &&
                                         InFolder(engine->icuData, folder) &&
                                         InFolder(engine->appLibrary, folder))
        .Flag("entry_point_null", project->entry_point == nullptr)
        .Texts("arguments_hex", hex)
        .Write();
    return engine;
}

bool trovaleza_engine_destroy(TrovalezaEngineRef engine) {
    // Refuses while a view controller is attached. In that case trovaleza_view_controller_destroy
    // deletes the engine itself.
    if (engine == nullptr || engine->controller != nullptr) {
        return false;
    }
    delete engine;
    return true;
}

TrovalezaMessengerRef trovaleza_engine_get_messenger(TrovalezaEngineRef engine) {
    return engine == nullptr ? nullptr : &engine->messenger;
}

TrovalezaViewControllerRef trovaleza_view_controller_create(int width, int height,
                                                            TrovalezaEngineRef engine) {
    if (engine == nullptr) {
        return nullptr;
    }
    // The app library by its full path, as the engine resolved it.
    const std::wstring appPath = WideOf(engine->appLibrary.c_str());
    // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH makes the app library's own folder the place
    // its dependencies are searched from.
    const HMODULE app = LoadLibraryExW(appPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto entry = app == nullptr
                           ? nullptr
                           : reinterpret_cast<TrovalezaAppEntryFn>(reinterpret_cast<void*>(
                                 GetProcAddress(app, TROVALEZA_APP_ENTRY_SYMBOL)));
    // When the library or its entry symbol is missing, the engine is deleted here and null is
    // returned. The caller's engine pointer is then no longer usable.
    if (entry == nullptr) {
        Line("app_library_missing").Text("path", engine->appLibrary).Write();
        if (app != nullptr) {
            FreeLibrary(app);
        }
        delete engine;
        std::fprintf(stderr, "Failed to create view controller.\n");
        std::fflush(stderr);
        return nullptr;
    }

    RegisterViewClass();
    auto* controller = new TrovalezaViewController_();
    controller->engine = engine;
    controller->app = app;
    controller->entry = entry;
    engine->controller = controller;
    // The holder has no WS_VISIBLE, so it starts hidden. The view is a visible child inside it,
    // sized like the holder.
    controller->holder = CreateWindowExW(0, kViewClass, L"", WS_POPUP, 0, 0, width, height, nullptr,
                                         nullptr, ThisModule(), nullptr);
    controller->view.window =
        CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                        controller->holder, nullptr, ThisModule(), nullptr);
    // Only from here on does ViewProc see the controller, for the timer, run-entry and DPI
    // messages.
    SetWindowLongPtrW(controller->view.window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(controller));
    Line("controller_create").Number("width", width).Number("height", height).Write();
    // The app's entry runs from the event loop, once the host has finished setting up.
    PostMessageW(controller->view.window, kRunEntry, 0, 0);
    return controller;
}

// The windows go first and the library is freed next. The engine is then unlinked and deleted,
// because the controller owns its engine.
void trovaleza_view_controller_destroy(TrovalezaViewControllerRef controller) {
    if (controller == nullptr) {
        return;
    }
    Line("controller_destroyed").Write();
    DestroyWindow(controller->view.window);
    DestroyWindow(controller->holder);
    FreeLibrary(controller->app);
    controller->engine->controller = nullptr;
    delete controller->engine;
    delete controller;
}

TrovalezaEngineRef trovaleza_view_controller_get_engine(TrovalezaViewControllerRef controller) {
    return controller == nullptr ? nullptr : controller->engine;
}

TrovalezaViewRef trovaleza_view_controller_get_view(TrovalezaViewControllerRef controller) {
    return controller == nullptr ? nullptr : &controller->view;
}

void* trovaleza_view_get_native_window(TrovalezaViewRef view) {
    return view == nullptr ? nullptr : view->window;
}

// InvalidateRect asks for a WM_PAINT when the view is shown. The 20 ms timer runs DrawFrame even
// when hidden. Repeated calls re-arm the same timer id, so they yield one frame.
void trovaleza_view_controller_force_redraw(TrovalezaViewControllerRef controller) {
    if (controller == nullptr) {
        return;
    }
    InvalidateRect(controller->view.window, nullptr, FALSE);
    SetTimer(controller->view.window, kFrameTimer, 20, nullptr);
}

bool trovaleza_view_controller_offer_window_message(TrovalezaViewControllerRef controller, void*,
                                                    unsigned int message, uintptr_t, intptr_t,
                                                    intptr_t*) {
    // Only these two message values are logged. Returning false leaves every message for the host
    // to handle.
    if (controller != nullptr && (message == WM_FONTCHANGE || message == 0x0320)) {
        Line("offered").Number("message", message).Write();
    }
    return false;
}

TrovalezaPluginRegistrarRef trovaleza_engine_get_registrar(TrovalezaEngineRef engine,
                                                           const char* plugin_name) {
    if (engine == nullptr || plugin_name == nullptr) {
        return nullptr;
    }
    // Every request is logged, even a repeated name. operator[] creates an empty slot the first
    // time, which is filled once, so the same name always returns the same registrar.
    Line("registrar").Text("name", plugin_name).Write();
    auto& registrar = engine->registrars[plugin_name];
    if (!registrar) {
        registrar = std::make_unique<TrovalezaPluginRegistrar_>();
        registrar->name = plugin_name;
        registrar->engine = engine;
    }
    return registrar.get();
}

const char* trovaleza_registrar_get_name(TrovalezaPluginRegistrarRef registrar) {
    return registrar == nullptr ? nullptr : registrar->name.c_str();
}

void* trovaleza_registrar_get_registry(TrovalezaPluginRegistrarRef registrar) {
    return registrar == nullptr ? nullptr : &registrar->engine->registry;
}

TrovalezaViewRef trovaleza_registrar_get_view(TrovalezaPluginRegistrarRef registrar) {
    // Null until a view controller exists, and again after it is destroyed.
    if (registrar == nullptr || registrar->engine->controller == nullptr) {
        return nullptr;
    }
    return &registrar->engine->controller->view;
}

TrovalezaMessengerRef trovaleza_registrar_get_messenger(TrovalezaPluginRegistrarRef registrar) {
    return registrar == nullptr ? nullptr : &registrar->engine->messenger;
}

void trovaleza_engine_set_next_frame_callback(TrovalezaEngineRef engine,
                                              TrovalezaNextFrameCallback callback,
                                              void* user_data) {
    if (engine == nullptr) {
        return;
    }
    // Replaces any pending callback. A null callback cancels the pending one.
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

void trovaleza_engine_reload_system_fonts(TrovalezaEngineRef engine) {
    if (engine != nullptr) {
        Line("reload_fonts").Write();
    }
}

unsigned int trovaleza_monitor_get_dpi(void* monitor) {
    UINT dpiX = 96;
    UINT dpiY = 96;
    // Falls back to 96 when the lookup fails. Only the X value is logged and returned.
    if (FAILED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY))) {
        dpiX = 96;
    }
    Line("monitor_dpi").Number("dpi", dpiX).Write();
    return dpiX;
}

void trovaleza_engine_resync_output_streams(void) {
    Line("resync_output_streams").Write();
}

// The messenger is not exercised by the host: inert answers.
bool trovaleza_messenger_send(TrovalezaMessengerRef, const char*, const uint8_t*, size_t) {
    return false;
}
bool trovaleza_messenger_send_with_reply(TrovalezaMessengerRef, const char*, const uint8_t*, size_t,
                                         TrovalezaReplyCallback, void*) {
    return false;
}
void trovaleza_messenger_send_response(TrovalezaMessengerRef, TrovalezaMessageResponseRef,
                                       const uint8_t*, size_t) {}
void trovaleza_messenger_set_callback(TrovalezaMessengerRef, const char*, TrovalezaMessageCallback,
                                      void*) {}
void trovaleza_messenger_lock(TrovalezaMessengerRef) {}
void trovaleza_messenger_unlock(TrovalezaMessengerRef) {}
// No reference counting: the same pointer comes back, and release does nothing.
TrovalezaMessengerRef trovaleza_messenger_add_ref(TrovalezaMessengerRef messenger) {
    return messenger;
}
void trovaleza_messenger_release(TrovalezaMessengerRef) {}
bool trovaleza_messenger_is_available(TrovalezaMessengerRef messenger) {
    return messenger != nullptr;
}
