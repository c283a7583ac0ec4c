/*
 * Three fakes stand in for the window-manager, screen-geometry and launcher plug-in interfaces,
 * and each override is a QCoro task that returns as soon as it has logged its call and set its
 * answer. FakeWindowManager appends one string per set-up call to `calls`, in the order the calls
 * arrive. Its queries answer from public flags and from the last size given to setSize. Closing is
 * kept out of that log and counted in `closes`. requestClose plays the user's close, checking
 * preventClose and the handler installed through setCloseRequestedHandler. FakeScreenGeometry
 * answers from fields the test sets, and FakeLauncher logs every open request and returns
 * `succeeds`.
 */
#pragma once

// Stand-ins for the window-management, screen-geometry and launcher plug-ins: they record every
// call in order and answer what the test set.

#include "platform/launcher_plugin.h"
#include "platform/screen_geometry_plugin.h"
#include "platform/window_manager_plugin.h"

#include <QStringList>

#include <functional>

namespace trovaleza::test {

class FakeWindowManager : public WindowManagerPlugin {
public:
    // "ensureInitialized", "waitUntilReadyToShow", "isFullScreen", "setSize 1280x800",
    // "setPosition 320,140", "setTitle <t>", "show", ...
    QStringList calls;
    // These are the answers to the is... queries. leaveFullScreen, unmaximize and restore only
    // log, so these flags keep whatever value the test gave them.
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    // Holds the last size passed to setSize, which getSize returns. It stays an empty QSize until
    // setSize is called.
    QSize size;

    QCoro::Task<> ensureInitialized() override {
        co_return record(QStringLiteral("ensureInitialized"));
    }
    QCoro::Task<> waitUntilReadyToShow() override {
        co_return record(QStringLiteral("waitUntilReadyToShow"));
    }
    QCoro::Task<bool> isFullScreen() override {
        // The query is logged before the flag is returned, so `calls` shows that the code under
        // test asked.
        record(QStringLiteral("isFullScreen"));
        co_return fullScreen;
    }
    QCoro::Task<> leaveFullScreen() override {
        co_return record(QStringLiteral("leaveFullScreen"));
    }
    QCoro::Task<bool> isMaximized() override {
        record(QStringLiteral("isMaximized"));
        co_return maximized;
    }
    QCoro::Task<> unmaximize() override { co_return record(QStringLiteral("unmaximize")); }
    QCoro::Task<bool> isMinimized() override {
        record(QStringLiteral("isMinimized"));
        co_return minimized;
    }
    QCoro::Task<> restore() override { co_return record(QStringLiteral("restore")); }
    QCoro::Task<> setSize(QSize s) override {
        size = s;
        // For example, setSize(QSize(1280, 800)) stores the size and logs "setSize 1280x800".
        co_return record(QStringLiteral("setSize %1x%2").arg(s.width()).arg(s.height()));
    }
    QCoro::Task<QSize> getSize() override {
        record(QStringLiteral("getSize"));
        co_return size;
    }
    QCoro::Task<> setPosition(QPoint p) override {
        co_return record(QStringLiteral("setPosition %1,%2").arg(p.x()).arg(p.y()));
    }
    QCoro::Task<> setMinimumSize(QSize s) override {
        co_return record(QStringLiteral("setMinimumSize %1x%2").arg(s.width()).arg(s.height()));
    }
    QCoro::Task<> setAlwaysOnTop(bool on) override {
        // Logs the literal word true or false, as in "setAlwaysOnTop true".
        co_return record(QStringLiteral("setAlwaysOnTop %1").arg(on ? "true" : "false"));
    }
    QCoro::Task<> setTitle(QString title) override {
        // Uses concatenation rather than arg, so the title is logged exactly as given, including
        // any %1 in it.
        co_return record(QStringLiteral("setTitle ") + title);
    }
    QCoro::Task<> show() override { co_return record(QStringLiteral("show")); }
    QCoro::Task<> maximize() override { co_return record(QStringLiteral("maximize")); }
    QCoro::Task<> focus() override { co_return record(QStringLiteral("focus")); }

    // Closing, kept apart from the set-up calls above.
    bool preventClose = false;
    // The app installs this through setCloseRequestedHandler. When preventClose is set, the close
    // goes on only if it returns true.
    std::function<bool()> onCloseRequested;
    // Counts closes from close() and from each requestClose that is let through. Neither
    // setPreventClose nor the handler is logged in `calls`.
    int closes = 0;
    QCoro::Task<> setPreventClose(bool prevent) override {
        preventClose = prevent;
        co_return;
    }
    void setCloseRequestedHandler(std::function<bool()> handler) override {
        onCloseRequested = std::move(handler);
    }
    QCoro::Task<> close() override {
        ++closes;
        co_return;
    }
    // The user closes the window: a close goes on at once unless the app holds it back.
    void requestClose() {
        // With preventClose false, the close counts at once. With preventClose true and no
        // handler, it also counts. With both set, it counts only when the handler returns true.
        if (!preventClose || !onCloseRequested || onCloseRequested())
            ++closes;
    }

private:
    // Every logging method goes through here, so `calls` keeps the order in which the code under
    // test made its calls.
    void record(const QString& call) { calls << call; }
};

class FakeScreenGeometry : public ScreenGeometryPlugin {
public:
    // By default there is one 1920x1080 primary display, and its other DisplayInfo fields keep
    // their defaults.
    DisplayInfo primary{.size = QSize(1920, 1080)};
    // This list is filled from `primary`, which is declared above it, and QList stores values.
    // Changing `primary` later leaves this list as it was.
    QList<DisplayInfo> displays{primary};
    QPoint cursor;

    QCoro::Task<DisplayInfo> primaryDisplay() override { co_return primary; }
    QCoro::Task<QList<DisplayInfo>> allDisplays() override { co_return displays; }
    QCoro::Task<QPoint> cursorScreenPoint() override { co_return cursor; }
};

class FakeLauncher : public LauncherPlugin {
public:
    QList<QUrl> opened;
    // All three open methods return this value. When it is false, they still log the request.
    bool succeeds = true;

    QCoro::Task<bool> openUrl(QUrl url) override {
        opened << url;
        co_return succeeds;
    }
    QCoro::Task<bool> openFile(QString path) override {
        // Files and folders are logged as file URLs, so one list keeps every request in order.
        opened << QUrl::fromLocalFile(path);
        co_return succeeds;
    }
    QCoro::Task<bool> openFolder(QString path) override {
        opened << QUrl::fromLocalFile(path);
        co_return succeeds;
    }
};

} // namespace trovaleza::test
