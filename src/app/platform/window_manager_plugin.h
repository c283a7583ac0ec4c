#pragma once

#include "platform/plugin_names.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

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

    // While closing is prevented and a handler is set with setCloseRequestedHandler, a close of
    // the window (its close button, the desktop's close) first asks the handler: true lets the
    // close go on at once; false leaves the window open, and the app may ask the user and then
    // close() it. Signals that end the program are not closes.
    virtual QCoro::Task<> setPreventClose(bool prevent) = 0;
    virtual void setCloseRequestedHandler(std::function<bool()> handler) = 0;
    // Closes the window for good, ending the program, whether closing is prevented or not.
    virtual QCoro::Task<> close() = 0;
};

} // namespace trovaleza
