/*
 * Base class for a top-level window. On first use, Create registers a window class that all
 * objects share, then makes the window hidden at a size scaled to the DPI of the monitor nearest
 * the origin, applies the title-bar theme and calls the OnCreate hook. WndProc finds the object
 * through the window's user data, which WM_NCCREATE sets from the pointer passed to
 * CreateWindowExW, and sends every later message to the virtual HandleMessage. An attached child
 * view is kept filling the client area. A static count of live objects decides when the class is
 * unregistered.
 */
#include "win32_window.h"

#include "library_loader.h"

#include <dwmapi.h>

#include <string>

namespace trovaleza::win32 {

namespace {

constexpr int kIconResource = 101;
constexpr UINT kDefaultDpi = 96;

// Not in mingw-w64's headers: the colorisation message and the dark-mode attribute.
constexpr UINT kDwmColorizationColorChanged = 0x0320;
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

// Null before WM_NCCREATE has stored the pointer, and null again after Destroy or WM_DESTROY
// clears it, so callers test the result.
Win32Window* WindowObject(HWND window) {
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace

// Shared by every object. The constructor and destructor keep this count, and Destroy unregisters
// the class only when it is zero.
int Win32Window::liveWindows_ = 0;
bool Win32Window::classRegistered_ = false;

int ScaleToDpi(int logical, unsigned dpi) {
    // Widened to long long so that the product cannot overflow int. Example: 1280 at 144 DPI gives
    // 1280 × 144 / 96 = 1920.
    return static_cast<int>(static_cast<long long>(logical) * dpi / kDefaultDpi);
}

Win32Window::Win32Window(MonitorDpiFn monitorDpi) : monitorDpi_(std::move(monitorDpi)) {
    ++liveWindows_;
}

Win32Window::~Win32Window() {
    // The count drops first, so the Destroy below can unregister the class when this object was
    // the last. Called from the destructor, Destroy runs this class's OnDestroy, never a derived
    // override.
    --liveWindows_;
    Destroy();
}

bool Win32Window::Create(const std::wstring& title, Point origin, Size size) {
    // Calling Create again first tears down any earlier window of this object.
    Destroy();

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!classRegistered_) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WndProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
        windowClass.hbrBackground = nullptr;
        windowClass.lpszMenuName = nullptr;
        windowClass.lpszClassName = kWindowClassName;
        RegisterClassW(&windowClass);
        classRegistered_ = true;
    }

    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    // Without a DPI function the 96 default gives a factor of one, so physical pixels equal
    // logical ones.
    const unsigned dpi = monitorDpi_ ? monitorDpi_(monitor) : kDefaultDpi;

    // Without WS_VISIBLE: the window is shown once the engine has drawn its first frame.
    const HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                        ScaleToDpi(origin.x, dpi), ScaleToDpi(origin.y, dpi),
                                        ScaleToDpi(size.width, dpi), ScaleToDpi(size.height, dpi),
                                        nullptr, nullptr, instance, this);
    if (window == nullptr) {
        ReportError(L"Failed to create the main window (error " + std::to_wstring(GetLastError()) +
                    L").");
        return false;
    }

    // On success WndProc has already stored the handle in window_ during WM_NCCREATE, so the theme
    // and OnCreate both see it.
    ApplyTitleBarTheme(window);
    return OnCreate();
}

void Win32Window::Destroy() {
    // The hook runs while window_ still holds the handle, so a derived class can release what
    // depends on it.
    OnDestroy();
    if (window_ != nullptr) {
        const HWND window = window_;
        window_ = nullptr;
        // Everything was torn down above: the destruction messages go to the default procedure.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    // Only when no object is alive. The class is then marked unregistered, so a later Create
    // registers it again.
    if (liveWindows_ == 0 && classRegistered_) {
        UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
        classRegistered_ = false;
    }
}

void Win32Window::Show() {
    if (window_ != nullptr) {
        ShowWindow(window_, SW_SHOWNORMAL);
    }
}

void Win32Window::AttachChildView(HWND content) {
    // Kept even when it cannot be attached yet. WM_SIZE and WM_ACTIVATE act on it whenever it is
    // not null.
    childContent_ = content;
    if (window_ == nullptr || content == nullptr) {
        return;
    }
    // Reparented and sized to the whole client rectangle, whose left and top are zero.
    SetParent(content, window_);
    const RECT client = ClientRectangle();
    MoveWindow(content, client.left, client.top, client.right - client.left,
               client.bottom - client.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::ClientRectangle() const {
    // Zero-filled, so an object without a window gives an empty rectangle.
    RECT client{};
    if (window_ != nullptr) {
        GetClientRect(window_, &client);
    }
    return client;
}

void Win32Window::EnableFrameDpiScaling(HWND window) {
    // Looked up at run time: older systems lack it. System32 only, never the program's folder.
    const HMODULE user32 = LoadLibraryExW(L"User32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (user32 == nullptr) {
        return;
    }
    using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
    const auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr) {
        enable(window);
    }
    // Balances the reference taken by LoadLibraryExW above.
    FreeLibrary(user32);
}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE arrives inside CreateWindowExW, before that call returns. The object pointer
    // comes from its last argument.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* object = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
        EnableFrameDpiScaling(window);
        if (object != nullptr) {
            object->window_ = window;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages that arrive before WM_NCCREATE or after the user data is cleared go to the default
    // procedure.
    if (Win32Window* object = WindowObject(window)) {
        return object->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // The window is going: no later message may reach this object through it.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // Cleared before Destroy. Destroy therefore runs OnDestroy and the class check, but skips
        // DestroyWindow on a window that is already being destroyed.
        window_ = nullptr;
        Destroy();
        if (quitWhenClosed_) {
            // Ends the GetMessageW loop once this window closes.
            PostQuitMessage(0);
        }
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        // lparam points to the rectangle the system suggests for the new DPI. Resizing to it also
        // brings a WM_SIZE, and that refits the child.
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (childContent_ != nullptr) {
            const RECT client = ClientRectangle();
            MoveWindow(childContent_, client.left, client.top, client.right - client.left,
                       client.bottom - client.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (childContent_ != nullptr) {
            // Every WM_ACTIVATE hands keyboard focus to the child view.
            SetFocus(childContent_);
        }
        return 0;
    case kDwmColorizationColorChanged:
        // Reapplied on the colorisation message, so the title bar follows a change in the user's
        // mode.
        ApplyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnCreate() {
    return true;
}

void Win32Window::OnDestroy() {}

void ApplyTitleBarTheme(HWND window) {
    // Read from the current user's personalisation key. A value of zero means apps use dark mode.
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    // When the value is missing or cannot be read, the title bar is left as it is.
    if (status != ERROR_SUCCESS) {
        return;
    }
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace trovaleza::win32
