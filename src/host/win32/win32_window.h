// Top-level window base of the Windows host: DPI-scaled creation, title-bar theme, child view.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace trovaleza::win32 {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

// Logical pixels to physical ones at a DPI: value × DPI ÷ 96, truncated toward zero.
int ScaleToDpi(int logical, unsigned dpi);

class Win32Window {
public:
    // The DPI of a monitor, as the UI engine reports it.
    using MonitorDpiFn = std::function<unsigned(HMONITOR)>;

    explicit Win32Window(MonitorDpiFn monitorDpi);
    virtual ~Win32Window();

    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden at origin and size in logical pixels, scaled by the DPI of the
    // monitor nearest the origin. False when the window or its content cannot be created.
    bool Create(const std::wstring& title, Point origin, Size size);
    void Destroy();
    void Show();
    void AttachChildView(HWND content);
    RECT ClientRectangle() const;
    void SetQuitWhenClosed(bool quitWhenClosed) { quitWhenClosed_ = quitWhenClosed; }

    HWND Handle() const { return window_; }
    HWND ChildContent() const { return childContent_; }

    // The window class every Win32Window shares while one exists.
    static constexpr wchar_t kWindowClassName[] = L"TROVALEZA_HOST_WINDOW";

    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    static void EnableFrameDpiScaling(HWND window);

    HWND window_ = nullptr;
    HWND childContent_ = nullptr;
    bool quitWhenClosed_ = false;
    MonitorDpiFn monitorDpi_;

    static int liveWindows_;
    static bool classRegistered_;
};

// Dark or light title bar after the user's app colour mode; unreadable setting: no change.
void ApplyTitleBarTheme(HWND window);

} // namespace trovaleza::win32
