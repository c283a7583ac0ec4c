// The program's start: the initial file, the window's set-up and centring, the locale, the
// splash leading to the home screen and the stores made only when a screen reads them.

#include "app_root.h"
#include "data/services/zip/zip_archive.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "platform/plugin_registry.h"
#include "presentation/pages/home/home_screen.h"
#include "presentation/pages/splash/splash_page.h"
#include "presentation/screen_stack.h"
#include "presentation/snack_bar.h"
#include "presentation/store_provider.h"
#include "presentation/support/fake_file_chooser.h"
#include "presentation/support/fake_platform_plugins.h"
#include "presentation/support/widget_support.h"
#include "support/bloc_test_support.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

TEST(InitialFile, FirstQualifyingArgumentWins) {
    QTemporaryDir dir;
    const QString d = dir.path();
    for (const char* name : {"a.crd", "b.json", "c.CRD"})
        ASSERT_TRUE(test::writeFile(d + QLatin1Char('/') + QString::fromLatin1(name), "x"));
    QDir(d).mkdir(QStringLiteral("pasta.crd"));
    const struct {
        QStringList arguments;
        std::optional<QString> expected;
    } cases[] = {
        {{QStringLiteral("x.txt"), d + QStringLiteral("/a.crd")}, d + QStringLiteral("/a.crd")},
        {{QStringLiteral(" \"") + d + QStringLiteral("/a.crd\" ")}, d + QStringLiteral("/a.crd")},
        {{d + QStringLiteral("/a\".crd")}, d + QStringLiteral("/a.crd")},
        {{d + QStringLiteral("/c.CRD")}, std::nullopt},
        {{d + QStringLiteral("/sumiu.crd"), d + QStringLiteral("/b.json")},
         d + QStringLiteral("/b.json")},
        {{d + QStringLiteral("/pasta.crd")}, std::nullopt},
        {{}, std::nullopt},
        {{QString()}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(chooseInitialFile(c.arguments), c.expected);
    }
}

TEST(WindowCentring, OnTheDisplayUnderThePointerWithinItsVisibleArea) {
    const DisplayInfo left{
        .size = QSize(1920, 1080), .visibleSize = QSize(1920, 1040), .visibleOrigin = QPoint(0, 0)};
    const DisplayInfo right{.size = QSize(1920, 1080),
                            .visibleSize = QSize(1920, 1040),
                            .visibleOrigin = QPoint(1920, 40)};
    const DisplayInfo bare{.size = QSize(1600, 1000)};
    const QSize window(1280, 800);
    const struct {
        DisplayInfo primary;
        QList<DisplayInfo> displays;
        QPoint cursor;
        QPoint expected;
    } cases[] = {
        {left, {left, right}, QPoint(100, 100), QPoint(320, 120)},
        {left, {left, right}, QPoint(2500, 500), QPoint(2240, 160)},
        // Right edge outside the first display, left edge inside the second.
        {left, {left, right}, QPoint(1920, 500), QPoint(2240, 160)},
        {left, {left, right}, QPoint(-10, -10), QPoint(320, 120)},
        // No visible size or origin: the full size at (0,0).
        {bare, {bare}, QPoint(5, 5), QPoint(160, 100)},
        {bare, {}, QPoint(5, 5), QPoint(160, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor.x());
        EXPECT_EQ(centredWindowPosition(c.primary, c.displays, c.cursor, window), c.expected);
    }
}

TEST(WindowSetUp, StepsRunInOrderThenTheReadyStepsWithOrWithoutMaximising) {
    const QStringList setUp = {
        QStringLiteral("setSize 1280x800"),       QStringLiteral("getSize"),
        QStringLiteral("setPosition 320,140"),    QStringLiteral("setMinimumSize 800x600"),
        QStringLiteral("setAlwaysOnTop false"),   QStringLiteral("setTitle Trovaleza - Editor"),
        QStringLiteral("setMinimumSize 800x600"), QStringLiteral("show")};
    for (const bool maximize : {true, false}) {
        auto window = std::make_shared<test::FakeWindowManager>();
        window->fullScreen = window->maximized = window->minimized = maximize;
        auto geometry = std::make_shared<test::FakeScreenGeometry>();
        setUpWindow(window, geometry, maximize);
        ASSERT_TRUE(
            test::waitUntil([&] { return window->calls.contains(QStringLiteral("focus")); }));
        QStringList expected = {QStringLiteral("waitUntilReadyToShow"),
                                QStringLiteral("isFullScreen")};
        if (maximize)
            expected << QStringLiteral("leaveFullScreen");
        expected << QStringLiteral("isMaximized");
        if (maximize)
            expected << QStringLiteral("unmaximize");
        expected << QStringLiteral("isMinimized");
        if (maximize)
            expected << QStringLiteral("restore");
        expected << setUp;
        if (maximize)
            expected << QStringLiteral("maximize");
        expected << QStringLiteral("focus");
        EXPECT_EQ(window->calls, expected) << window->calls.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Locale, PortugueseForTheProgramAndQtsOwnButtons) {
    const auto translator = AppRoot::installLocale();
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    // Every module with texts on screen, and the file types Qt's catalogue leaves in English.
    EXPECT_EQ(QCoreApplication::translate("QMediaPlayer", "Attempting to play invalid Qt resource"),
              QStringLiteral("Tentando reproduzir um recurso Qt inválido"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"),
              QStringLiteral("Pasta"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File"),
              QStringLiteral("Arquivo %1"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Nothing like this"),
              QStringLiteral("Nothing like this"));
}

class StartTest : public ::testing::Test {
protected:
    test::TempUserFolders folders;
    PluginRegistry registry;
    std::shared_ptr<test::FakeWindowManager> window = std::make_shared<test::FakeWindowManager>();
    QWidget view;

    void SetUp() override {
        registry.add<WindowManagerPlugin>(QString::fromLatin1(kWindowManagerPluginName), window);
        registry.add<ScreenGeometryPlugin>(QString::fromLatin1(kScreenGeometryPluginName),
                                           std::make_shared<test::FakeScreenGeometry>());
        view.resize(1280, 800);
        view.show();
    }

    AppRoot* start(QStringList arguments) {
        auto* root =
            new AppRoot(AppRoot::Options{.arguments = std::move(arguments),
                                         .plugins = registry,
                                         .view = &view,
                                         .files = std::make_unique<test::FakeFileChooser>(),
                                         .now = nullptr,
                                         .assets = test::sourceAssets()});
        root->start();
        EXPECT_TRUE(test::waitUntil([&] { return root->app() && root->app()->screens().top(); }));
        return root;
    }
};

TEST_F(StartTest, SplashWithoutStoresThenHomeOnTheDashboardWithTheFirstEventsHandled) {
    QElapsedTimer clock;
    clock.start();
    AppRoot* root = start({});
    TrovalezaApp* app = root->app();
    auto* splash = qobject_cast<SplashPage*>(app->screens().top());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(view.findChild<TrovalezaApp*>(), app);
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));
    EXPECT_EQ(splash->animation()->duration(), 1200);
    EXPECT_EQ(splash->animation()->easingCurve().type(), QEasingCurve::OutCubic);
    EXPECT_EQ(splash->delay()->interval(), 2200);
    // The shipped defaults start maximised, after sizing and centring.
    ASSERT_TRUE(test::waitUntil([&] { return window->calls.contains(QStringLiteral("focus")); }));
    EXPECT_LT(window->calls.indexOf(QStringLiteral("setPosition 320,140")),
              window->calls.indexOf(QStringLiteral("maximize")));
    EXPECT_EQ(window->calls.first(), QStringLiteral("ensureInitialized"));

    QTest::qWait(1300);
    EXPECT_EQ(app->screens().top(), splash);
    EXPECT_FALSE(app->stores().hasSettingsBloc());
    EXPECT_FALSE(app->stores().hasEditorBloc());
    test::saveScreenshot(&view, QStringLiteral("splash"));

    ASSERT_TRUE(test::waitUntil(
        [&] { return qobject_cast<HomeScreen*>(app->screens().top()) != nullptr; }));
    EXPECT_GE(clock.elapsed(), 2200);
    auto* home = qobject_cast<HomeScreen*>(app->screens().top());
    EXPECT_EQ(home->currentIndex(), HomeScreen::kDashboardTab);
    EXPECT_EQ(app->screens().depth(), 1);
    EXPECT_NE(home->graphicsEffect(), nullptr); // fading in
    ASSERT_TRUE(app->stores().hasSettingsBloc());
    ASSERT_TRUE(app->stores().hasEditorBloc());
    EXPECT_FALSE(app->stores().hasTtsBloc());
    ASSERT_TRUE(test::waitUntil([&] { return !app->stores().settingsBloc().state()->isLoading; }));
    ASSERT_TRUE(test::waitUntil(
        [&] { return app->stores().editorBloc().stateAs<EditorCarregado>() != nullptr; }));
    EXPECT_FALSE(app->stores().editorBloc().stateAs<EditorCarregado>()->cordel->path);
    EXPECT_TRUE(test::waitUntil([&] { return home->graphicsEffect() == nullptr; }));
}

TEST_F(StartTest, ABookletOnTheCommandLineOpensOnTheEditorTabWithoutSplash) {
    const QString file = folders.root() + QStringLiteral("/livro.crd");
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(TROVALEZA_SOURCE_DIR "/assets/templates/Novo_Cordel.crd"), file));
    AppRoot* root = start({QStringLiteral("--algo"), QLatin1Char('"') + file + QLatin1Char('"')});
    TrovalezaApp* app = root->app();
    EXPECT_EQ(app->initialFile(), file);
    auto* home = qobject_cast<HomeScreen*>(app->screens().top());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->currentIndex(), HomeScreen::kEditorTab);
    ASSERT_TRUE(test::waitUntil([&] {
        auto s = app->stores().editorBloc().stateAs<EditorCarregado>();
        return s && s->cordel->path == file;
    }));
}

TEST_F(StartTest, ARefusedBookletOnTheCommandLineShowsTheEmptyBookletAndTheReason) {
    const QString file = folders.root() + QStringLiteral("/capa.crd");
    test::writeFile(file, zip::buildArchive({{.name = QStringLiteral("projeto.json"),
                                              .data = R"({"Capa": [1], "Paginas": []})"}}));
    AppRoot* root = start({file});
    TrovalezaApp* app = root->app();
    auto* home = qobject_cast<HomeScreen*>(app->screens().top());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(test::waitUntil(
        [&] { return app->stores().editorBloc().stateAs<EditorErro>() != nullptr; }));
    EXPECT_EQ(home->currentIndex(), HomeScreen::kEditorTab);
    SnackBar* bar = SnackBar::current(home);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(),
              QStringLiteral("Não foi possível abrir o cordel: O arquivo projeto.json do pacote "
                             "está corrompido: valor de tipo inválido na chave \"Capa\": "
                             "esperado objeto."));
    test::saveScreenshot(&view, QStringLiteral("open_refused_at_start"));
}

} // namespace
