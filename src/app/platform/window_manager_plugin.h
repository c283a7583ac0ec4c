#pragma once

#include "platform/plugin_names.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

namespace trovaleza {

// The host's main window as the app sizes, places, titles and shows it. Sizes and positions are
// logical pixels; the position is the window frame's top-left corner on the desktop.
class WindowManagerPlugin {
public:
    static constexpr const char* registryName = kWindowManagerPluginName;

    virtual ~WindowManagerPlugin() = default;

    virtual QCoro::Task<> ensureInitialized() = 0;
    // Finishes once the window exists and can be shown.
    virtual QCoro::Task<> waitUntilReadyToShow() = 0;

    virtual QCoro::Task<bool> isFullScreen() = 0;
    virtual QCoro::Task<> leaveFullScreen() = 0;
    virtual QCoro::Task<bool> isMaximized() = 0;
    virtual QCoro::Task<> unmaximize() = 0;
    virtual QCoro::Task<bool> isMinimized() = 0;
    virtual QCoro::Task<> restore() = 0;

    virtual QCoro::Task<> setSize(QSize size) = 0;
    virtual QCoro::Task<QSize> getSize() = 0;
    virtual QCoro::Task<> setPosition(QPoint position) = 0;
    virtual QCoro::Task<> setMinimumSize(QSize size) = 0;
    virtual QCoro::Task<> setAlwaysOnTop(bool onTop) = 0;
    virtual QCoro::Task<> setTitle(QString title) = 0;

    virtual QCoro::Task<> show() = 0;
    virtual QCoro::Task<> maximize() = 0;
    virtual QCoro::Task<> focus() = 0;
};

} // namespace trovaleza
