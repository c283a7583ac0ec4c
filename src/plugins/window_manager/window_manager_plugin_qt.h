#pragma once

#include "platform/plugin_registry.h"
#include "platform/window_manager_plugin.h"
#include "trovaleza_engine.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace trovaleza {

// The host's main window through QWidget. The window is looked up at every call: the host puts
// the engine's view into it after the plug-ins are registered. Without a window every call does
// nothing and every query answers false or an empty size.
class QtWindowManagerPlugin final : public WindowManagerPlugin {
public:
    explicit QtWindowManagerPlugin(std::function<QWidget*()> window);
    ~QtWindowManagerPlugin() override;

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> waitUntilReadyToShow() override;

    QCoro::Task<bool> isFullScreen() override;
    QCoro::Task<> leaveFullScreen() override;
    QCoro::Task<bool> isMaximized() override;
    QCoro::Task<> unmaximize() override;
    QCoro::Task<bool> isMinimized() override;
    QCoro::Task<> restore() override;

    QCoro::Task<> setSize(QSize size) override;
    QCoro::Task<QSize> getSize() override;
    QCoro::Task<> setPosition(QPoint position) override;
    QCoro::Task<> setMinimumSize(QSize size) override;
    QCoro::Task<> setAlwaysOnTop(bool onTop) override;
    QCoro::Task<> setTitle(QString title) override;

    QCoro::Task<> show() override;
    QCoro::Task<> maximize() override;
    QCoro::Task<> focus() override;

    QCoro::Task<> setPreventClose(bool prevent) override;
    void setCloseRequestedHandler(std::function<bool()> handler) override;
    QCoro::Task<> close() override;

private:
    // Holds back the window's close event while closing is prevented.
    class CloseFilter;

    QWidget* window() const;
    void clearState(Qt::WindowState state);

    std::function<QWidget*()> m_window;
    std::function<bool()> m_onCloseRequested;
    QPointer<CloseFilter> m_closeFilter;
    bool m_preventClose = false;
    bool m_closing = false;
};

void registerWindowManagerPlugin(PluginRegistry& registry, std::function<QWidget*()> window);
// The window is the top-level window that holds the engine's view.
void registerWindowManagerPlugin(TrovalezaPluginRegistrarRef registrar);

} // namespace trovaleza
