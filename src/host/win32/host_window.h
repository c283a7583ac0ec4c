// The main window: hosts the UI engine's view and registers the native plug-ins.
#pragma once

#include "engine_client.h"
#include "native_plugins.h"
#include "win32_window.h"

#include <memory>

namespace trovaleza::win32 {

class HostWindow : public Win32Window {
public:
    HostWindow(const EngineLibrary& engine, const NativePluginLibraries& plugins,
               EngineProject project);
    ~HostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    const EngineLibrary& engine_;
    const NativePluginLibraries& plugins_;
    EngineProject project_;
    std::unique_ptr<ViewController> controller_;
};

} // namespace trovaleza::win32
