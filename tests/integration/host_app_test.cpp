// The host's code with the real app library (data/app.so beside this program), offscreen on two
// displays, in temporary user folders.

#include "host/linux/host_window.h"

#include "core/log/log.h"
#include "platform/audio_player_plugin.h"
#include "platform/launcher_plugin.h"
#include "platform/plugin_registry.h"
#include "platform/printing_plugin.h"
#include "platform/screen_geometry_plugin.h"
#include "platform/sharing_plugin.h"
#include "platform/text_to_speech_plugin.h"
#include "platform/window_manager_plugin.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace trovaleza;

namespace {

// The shown screen of the app's screen stack whose class name ends in `name`.
QWidget* shownScreen(QWidget* root, const char* name) {
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (QByteArray(widget->metaObject()->className()).endsWith(name) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void saveScreenshot(QWidget* window, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Starts the host with the real app; `maximized` is the setting "IniciarMaximizado" (absent from
// the user's folders when nullopt: the shipped default, on).
void startsOnSplashThenHome(std::optional<bool> maximized, const QString& shotPrefix) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    test::TempUserFolders folders;
    if (maximized) {
        ASSERT_TRUE(test::writeFile(folders.configHome() + QStringLiteral("/trovaleza/config.json"),
                                    *maximized ? "{\"IniciarMaximizado\": true}"
                                               : "{\"IniciarMaximizado\": false}"));
    }
    log::Capture log;
    // The pointer is on the right-hand display, 1600 x 900 at (1920, 0).
    QCursor::setPos(2500, 400);
    const QRect right(1920, 0, 1600, 900);

    host::HostWindow window({}, host::HostWindow::defaultDataFolder());
    ASSERT_TRUE(window.create());
    TrovalezaEngineRef engine = trovaleza_view_controller_get_engine(window.controller());
    auto& registry = *static_cast<PluginRegistry*>(
        trovaleza_registrar_get_registry(trovaleza_engine_get_registrar(engine, "any")));
    // What the app looks up, by the same names and interfaces.
    EXPECT_NE(registry.get<TextToSpeechPlugin>(), nullptr);
    EXPECT_NE(registry.get<AudioPlaybackPlugin>(), nullptr);
    EXPECT_NE(registry.get<PrintingPlugin>(), nullptr);
    EXPECT_NE(registry.get<ScreenGeometryPlugin>(), nullptr);
    EXPECT_NE(registry.get<SharingPlugin>(), nullptr);
    EXPECT_NE(registry.get<LauncherPlugin>(), nullptr);
    EXPECT_NE(registry.get<WindowManagerPlugin>(), nullptr);
    EXPECT_FALSE(window.isVisible());

    // Shown with the app's first frame: the splash.
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return shownScreen(&window, "SplashPage"); }, 10000));
    EXPECT_EQ(shownScreen(&window, "HomeScreen"), nullptr);

    // The app's set-up through the window-management plug-in.
    ASSERT_TRUE(test::waitUntil(
        [&] { return window.windowTitle() == QStringLiteral("Trovaleza - Editor"); }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return window.minimumSize() == QSize(800, 600); }));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    if (maximized == false) {
        EXPECT_FALSE(window.isMaximized());
        EXPECT_EQ(window.size(), QSize(1280, 800));
        EXPECT_EQ(window.pos(), QPoint(1920 + (1600 - 1280) / 2, (900 - 800) / 2));
    } else {
        // Centred on the right-hand display first, so maximised there.
        ASSERT_TRUE(test::waitUntil([&] { return window.isMaximized(); }));
        EXPECT_TRUE(right.contains(window.geometry().center()))
            << window.geometry().x() << "," << window.geometry().y() << " "
            << window.geometry().width() << "x" << window.geometry().height();
    }
    // The picture fades in over 1.2 s.
    QTest::qWait(1300);
    ASSERT_NE(shownScreen(&window, "SplashPage"), nullptr);
    saveScreenshot(&window, shotPrefix + QStringLiteral("_splash"));

    // 2.2 s later the home screen.
    ASSERT_TRUE(test::waitUntil([&] { return shownScreen(&window, "HomeScreen"); }, 10000));
    EXPECT_EQ(shownScreen(&window, "SplashPage"), nullptr);
    // The home screen fades in over 0.6 s.
    QTest::qWait(800);
    saveScreenshot(&window, shotPrefix + QStringLiteral("_home"));

    // Closing the window takes the app down with it.
    window.close();
    EXPECT_FALSE(window.isVisible());

    // No plug-in was missing on the way.
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("indisponível")) ||
                     line.contains(QStringLiteral("não registrado")))
            << line.toStdString();
    }
}

} // namespace

TEST(HostWithApp, ShippedDefaultMaximisesOnTheDisplayUnderThePointerAfterTheSplash) {
    startsOnSplashThenHome(std::nullopt, QStringLiteral("host_default"));
}

TEST(HostWithApp, WithoutStartMaximisedTheWindowIsCentredAt1280By800) {
    startsOnSplashThenHome(false, QStringLiteral("host_normal"));
}
