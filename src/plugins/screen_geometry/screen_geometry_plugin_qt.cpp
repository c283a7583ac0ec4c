/*
 * Reports the screens and the cursor position as Qt sees them, and registers that reporter. Each
 * coroutine reads Qt's screen list or cursor directly and returns without suspending.
 */
#include "plugins/screen_geometry/screen_geometry_plugin_qt.h"

#include "plugins/registrar.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace trovaleza {

DisplayInfo QtScreenGeometryPlugin::describe(const QScreen& screen) {
    // The available geometry leaves out panels and task bars, so its origin can differ from the
    // screen's top-left corner.
    const QRect visible = screen.availableGeometry();
    DisplayInfo info;
    info.size = screen.geometry().size();
    info.visibleSize = visible.size();
    info.visibleOrigin = visible.topLeft();
    info.scaleFactor = screen.devicePixelRatio();
    return info;
}

QCoro::Task<DisplayInfo> QtScreenGeometryPlugin::primaryDisplay() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the caller gets a default-constructed DisplayInfo.
    co_return screen ? describe(*screen) : DisplayInfo{};
}

QCoro::Task<QList<DisplayInfo>> QtScreenGeometryPlugin::allDisplays() {
    QList<DisplayInfo> displays;
    // Gives one entry per screen, in Qt's list order, and an empty list when Qt knows no screen.
    for (const QScreen* screen : QGuiApplication::screens())
        displays << describe(*screen);
    co_return displays;
}

QCoro::Task<QPoint> QtScreenGeometryPlugin::cursorScreenPoint() {
    // A point in the virtual desktop's global coordinates, which can lie on any screen.
    co_return QCursor::pos();
}

void registerScreenGeometryPlugin(PluginRegistry& registry) {
    registry.add<ScreenGeometryPlugin>(QString::fromLatin1(ScreenGeometryPlugin::registryName),
                                       std::make_shared<QtScreenGeometryPlugin>());
}

void registerScreenGeometryPlugin(TrovalezaPluginRegistrarRef registrar) {
    registerScreenGeometryPlugin(registryOf(registrar));
}

} // namespace trovaleza
