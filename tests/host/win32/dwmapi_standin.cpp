// Test double of the desktop window manager's dwmapi.dll, loaded in place of wine's own through
// WINEDLLOVERRIDES=dwmapi=n: records every attribute the host sets.
#include "standin_log.h"

#include <windows.h>

extern "C" HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value,
                                                DWORD size) {
    long long number = -1;
    if (value != nullptr && size == sizeof(DWORD)) {
        number = *static_cast<const DWORD*>(value);
    }
    trovaleza::win32::standin::Line("dwm_set_attribute")
        .Number("attribute", attribute)
        .Number("size", size)
        .Number("value", number)
        .Flag("visible", IsWindowVisible(window) != FALSE)
        .Write();
    return S_OK;
}
