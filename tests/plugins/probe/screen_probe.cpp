// Prints what the screen-geometry plug-in reports, one line per display, then the pointer, so a
// test can start it on an offscreen platform configured with several displays.
#include "plugins/screen_geometry/screen_geometry_plugin_qt.h"

#include <QCursor>
#include <QGuiApplication>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace {
QCoro::Task<> probe(trovaleza::QtScreenGeometryPlugin& screens, int* code) {
    const auto print = [](const char* kind, const trovaleza::DisplayInfo& d) {
        std::printf("%s %dx%d visible %dx%d at %d,%d\n", kind, d.size.width(), d.size.height(),
                    d.visibleSize.value_or(QSize()).width(),
                    d.visibleSize.value_or(QSize()).height(),
                    d.visibleOrigin.value_or(QPoint()).x(), d.visibleOrigin.value_or(QPoint()).y());
    };
    for (const trovaleza::DisplayInfo& display : co_await screens.allDisplays())
        print("display", display);
    print("primary", co_await screens.primaryDisplay());
    const QPoint pointer = co_await screens.cursorScreenPoint();
    std::printf("pointer %d,%d\n", pointer.x(), pointer.y());
    *code = 0;
    QCoreApplication::quit();
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    QCursor::setPos(2500, 300);
    trovaleza::QtScreenGeometryPlugin screens;
    int code = 1;
    auto task = probe(screens, &code);
    if (code != 0)
        QGuiApplication::exec();
    return code;
}
