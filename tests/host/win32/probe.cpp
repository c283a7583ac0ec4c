// Drives a running trovaleza.exe from outside, the way the system and a user would, and writes
// what it saw as JSON lines into the same log as the test doubles, so their order is one.
//   probe session [refocus] : wait for the shown window, report its rectangles, send
//                    WM_FONTCHANGE and the colorisation change, resize it, with "refocus"
//                    activate a window of its own and then the host's again (wine then spends
//                    about two seconds on the host's destruction), then post WM_CLOSE.
//   probe watch N  : for N seconds, report whether a window titled "trovaleza" ever became
//                    visible.
#include "standin_log.h"

#include <windows.h>

#include <cwchar>
#include <string>

using trovaleza::win32::standin::Line;

namespace {

constexpr wchar_t kTitle[] = L"trovaleza";

HWND FindHostWindow() {
    return FindWindowW(nullptr, kTitle);
}

HWND WaitForVisibleWindow(DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    while (GetTickCount64() < end) {
        const HWND window = FindHostWindow();
        if (window != nullptr && IsWindowVisible(window)) {
            return window;
        }
        Sleep(10);
    }
    return nullptr;
}

void PumpFor(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    MSG message;
    while (GetTickCount64() < end) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

// Saves what the screen shows of the window as a 32-bit top-down BMP, for a person to look at.
void SaveScreenshot(HWND window, const wchar_t* path) {
    RECT r{};
    GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    GdiFlush();

    const DWORD pixels = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
    file.bfSize = file.bfOffBits + pixels;
    const HANDLE out =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(out, &file, sizeof(file), &written, nullptr);
        WriteFile(out, &info.bmiHeader, sizeof(info.bmiHeader), &written, nullptr);
        WriteFile(out, bits, pixels, &written, nullptr);
        CloseHandle(out);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// The child's rectangle in the parent's client coordinates.
RECT ChildRectangle(HWND parent, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int Session(bool refocus) {
    const HWND window = WaitForVisibleWindow(20000);
    if (window == nullptr) {
        Line("probe_no_window").Write();
        return 2;
    }
    RECT client{};
    GetClientRect(window, &client);
    Line("probe_found").Window(window).Rect("client", client).Write();
    wchar_t shot[MAX_PATH];
    const DWORD shotLength = GetEnvironmentVariableW(L"TROVALEZA_PROBE_SCREENSHOT", shot, MAX_PATH);
    if (shotLength > 0 && shotLength < MAX_PATH) {
        PumpFor(200); // let the view paint its first picture
        SaveScreenshot(window, shot);
    }

    // Logged before sending: the host's answers are logged while the message is handled.
    Line("probe_sending").Number("message", WM_FONTCHANGE).Write();
    SendMessageW(window, WM_FONTCHANGE, 0, 0);
    Line("probe_sending").Number("message", 0x0320).Write();
    SendMessageW(window, 0x0320, 0, 0);

    SetWindowPos(window, nullptr, 40, 30, 1111, 777, SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(window, &client);
    const HWND child = GetWindow(window, GW_CHILD);
    Line("probe_resized")
        .Window(window)
        .Rect("client", client)
        .Flag("has_child", child != nullptr)
        .Rect("child", child != nullptr ? ChildRectangle(window, child) : RECT{})
        .Write();

    HWND other = nullptr;
    if (refocus) {
        // Away and back: on reactivation the host gives the keyboard focus to its content.
        other = CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetForegroundWindow(other);
        PumpFor(300);
        Line("probe_activated_other")
            .Flag("host_foreground", GetForegroundWindow() == window)
            .Write();
        SetForegroundWindow(window);
        PumpFor(300);
        Line("probe_reactivated").Flag("host_foreground", GetForegroundWindow() == window).Write();
    }

    PostMessageW(window, WM_CLOSE, 0, 0);
    Line("probe_closed").Write();
    // The probe's own window goes only after the host's: destroyed first, it would make the two
    // wait on each other's activation messages.
    const ULONGLONG end = GetTickCount64() + 10000;
    while (IsWindow(window) && GetTickCount64() < end) {
        PumpFor(10);
    }
    if (other != nullptr) {
        DestroyWindow(other);
    }
    return 0;
}

int Watch(DWORD seconds) {
    bool found = false;
    bool visible = false;
    const ULONGLONG end = GetTickCount64() + seconds * 1000ULL;
    while (GetTickCount64() < end) {
        const HWND window = FindHostWindow();
        if (window != nullptr) {
            found = true;
            visible = visible || IsWindowVisible(window);
        }
        Sleep(2);
    }
    Line("probe_watch").Flag("found", found).Flag("visible", visible).Write();
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // Physical pixels, like the host, whatever the system DPI.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    if (argc >= 2 && std::wcscmp(argv[1], L"session") == 0) {
        return Session(argc >= 3 && std::wcscmp(argv[2], L"refocus") == 0);
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"watch") == 0) {
        return Watch(static_cast<DWORD>(_wtoi(argv[2])));
    }
    std::fputs("usage: probe session [refocus] | probe watch <seconds>\n", stderr);
    return 64;
}
