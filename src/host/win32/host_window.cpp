#include "host_window.h"

namespace trovaleza::win32 {

HostWindow::HostWindow(const EngineLibrary& engine, const NativePluginLibraries& plugins,
                       EngineProject project)
    : Win32Window([&engine](HMONITOR monitor) { return engine.MonitorDpi(monitor); }),
      engine_(engine), plugins_(plugins), project_(std::move(project)) {}

HostWindow::~HostWindow() {
    // Here, not in the base destructor: there only the base's OnDestroy would run.
    Destroy();
}

bool HostWindow::OnCreate() {
    if (!Win32Window::OnCreate()) {
        return false;
    }
    const RECT client = ClientRectangle();
    controller_ = ViewController::Create(engine_, client.right - client.left,
                                         client.bottom - client.top, project_);
    if (!controller_ || controller_->Engine() == nullptr || controller_->View() == nullptr) {
        return false;
    }
    plugins_.AttachNativePlugins(*controller_);
    AttachChildView(controller_->ViewWindow());

    // A frame is always pending once the callback is set: the window appears with the
    // application's first frame, never empty.
    controller_->SetNextFrameCallback([this] { Show(); });
    controller_->ForceRedraw();
    return true;
}

void HostWindow::OnDestroy() {
    controller_.reset();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (controller_) {
        if (const auto result = controller_->OfferWindowMessage(window, message, wparam, lparam)) {
            return *result;
        }
    }
    if (message == WM_FONTCHANGE && controller_) {
        controller_->ReloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace trovaleza::win32
