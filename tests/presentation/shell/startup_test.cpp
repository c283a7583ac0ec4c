// The program's start: the initial file, the window's set-up and centring, the locale, the
// splash leading to the home screen and the stores made only when a screen reads them.

#include "app_root.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/zip/zip_archive.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "platform/plugin_registry.h"
#include "presentation/dialogs/files/sair_sem_salvar_dialog.h"
#include "presentation/dialogs/welcome_storage_dialog.h"
#include "presentation/pages/editor/editor_cordel_page.h"
#include "presentation/pages/home/home_screen.h"
#include "presentation/pages/splash/splash_page.h"
#include "presentation/screen_stack.h"
#include "presentation/snack_bar.h"
#include "presentation/store_provider.h"
#include "presentation/support/fake_file_chooser.h"
#include "presentation/support/fake_platform_plugins.h"
#include "presentation/support/widget_support.h"
#include "presentation/widgets/page_views/page_items.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/visualizador_paginado.h"
#include "support/bloc_test_support.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTranslator>
#include <QVariantAnimation>

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

// Each case feeds chooseInitialFile a list of command-line arguments and names the one file it
// should return. The files are written into a fresh temporary folder beforehand, so only each
// argument's spelling, extension and whether it names an existing file decide the outcome.
TEST(InitialFile, FirstQualifyingArgumentWins) {
    QTemporaryDir dir;
    const QString d = dir.path();
    for (const char* name : {"a.crd", "b.json", "c.CRD"})
        ASSERT_TRUE(test::writeFile(d + QLatin1Char('/') + QString::fromLatin1(name), "x"));
    // A directory whose name ends in ".crd". It lets a case show that an argument naming a folder
    // is refused even though its extension matches.
    QDir(d).mkdir(QStringLiteral("pasta.crd"));
    // Traced case by case: "x.txt" is skipped and a.crd is taken. Surrounding spaces and quotes
    // are stripped. A stray quote inside the path is dropped, so `a".crd` becomes a.crd. "c.CRD"
    // exists but is refused, so the extension match is case-sensitive. The missing sumiu.crd is
    // skipped for the later b.json. The folder, an empty list and a single empty string all give
    // nothing.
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
    // SCOPED_TRACE prints the arguments joined by '|' on a failure, so a failing case can be told
    // apart from the others in the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(chooseInitialFile(c.arguments), c.expected);
    }
}

// The window is centred inside the visible area of the display under the pointer. For the left
// display: x = (1920-1280)/2 = 320 and y = (1040-800)/2 = 120. The right display's visible origin
// (1920,40) shifts these to (2240,160).
TEST(WindowCentring, OnTheDisplayUnderThePointerWithinItsVisibleArea) {
    const DisplayInfo left{
        .size = QSize(1920, 1080), .visibleSize = QSize(1920, 1040), .visibleOrigin = QPoint(0, 0)};
    const DisplayInfo right{.size = QSize(1920, 1080),
                            .visibleSize = QSize(1920, 1040),
                            .visibleOrigin = QPoint(1920, 40)};
    // A display given only its full size, with no visible size or origin.
    const DisplayInfo bare{.size = QSize(1600, 1000)};
    // Every case centres this 1280x800 window.
    const QSize window(1280, 800);
    // When the pointer is on no listed display, as at (-10,-10), or the list is empty, the primary
    // display is used. For the bare 1600x1000 display that gives ((1600-1280)/2, (1000-800)/2) =
    // (160,100).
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
    // The cursor's x is enough to tell these cases apart in a failure report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor.x());
        // The primary display, the display list, the pointer and the window size are the only
        // inputs, so the position is computed with no real screen.
        EXPECT_EQ(centredWindowPosition(c.primary, c.displays, c.cursor, window), c.expected);
    }
}

// The fake window manager records each call it receives as a string. The whole log is compared in
// order, so an extra, missing or reordered call fails the test.
TEST(WindowSetUp, StepsRunInOrderThenTheReadyStepsWithOrWithoutMaximising) {
    // The fixed set-up sequence, expected between the state-clearing calls and the final maximise
    // and focus. "setMinimumSize 800x600" is expected twice, and its position in the log is part
    // of what is checked.
    const QStringList setUp = {
        QStringLiteral("setSize 1280x800"),       QStringLiteral("getSize"),
        QStringLiteral("setPosition 320,140"),    QStringLiteral("setMinimumSize 800x600"),
        QStringLiteral("setAlwaysOnTop false"),   QStringLiteral("setTitle Trovaleza - Editor"),
        QStringLiteral("setMinimumSize 800x600"), QStringLiteral("show")};
    // Both runs start with the fake reporting full screen, maximised and minimised exactly when
    // `maximize` is true.
    for (const bool maximize : {true, false}) {
        auto window = std::make_shared<test::FakeWindowManager>();
        // With every state flag set, the set-up must first leave full screen, unmaximise and
        // restore. With none set, only the three queries appear in the log.
        window->fullScreen = window->maximized = window->minimized = maximize;
        auto geometry = std::make_shared<test::FakeScreenGeometry>();
        // setUpWindow finishes asynchronously, so the test waits for "focus", the last expected
        // call, before reading the log.
        setUpWindow(window, geometry, maximize);
        ASSERT_TRUE(
            test::waitUntil([&] { return window->calls.contains(QStringLiteral("focus")); }));
        // The expected log is built in order: wait until ready, then each state is queried and
        // undone when set, then the fixed set-up, then "maximize" only when asked, and "focus"
        // last.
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
        // On a failure the full recorded log is printed, one call per line.
        EXPECT_EQ(window->calls, expected) << window->calls.join(QLatin1Char('\n')).toStdString();
    }
}

// installLocale must return a translator and make pt_BR the default locale. The test then checks
// that a Qt standard button and several Qt modules' texts come out translated.
TEST(Locale, PortugueseForTheProgramAndQtsOwnButtons) {
    const auto translator = AppRoot::installLocale();
    // A null translator means no catalogue was installed, so every later check would be
    // meaningless.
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
    // A source text with no entry in any catalogue comes back unchanged.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Nothing like this"),
              QStringLiteral("Nothing like this"));
}

// Each test starts a full program against fake window and screen-geometry plugins and fake user
// folders. The program renders into a 1280x800 widget owned by the fixture.
class StartTest : public ::testing::Test {
protected:
    // Temporary folders that the started program uses for its configuration and files, as the
    // tests' config.json writes show.
    test::TempUserFolders folders;
    PluginRegistry registry;
    // Kept by the fixture after being registered, so tests can read the calls it recorded and
    // drive close requests.
    std::shared_ptr<test::FakeWindowManager> window = std::make_shared<test::FakeWindowManager>();
    QWidget view;

    // The plugins must be registered before start() runs, because the program's window set-up
    // talks to them.
    void SetUp() override {
        registry.add<WindowManagerPlugin>(QString::fromLatin1(kWindowManagerPluginName), window);
        registry.add<ScreenGeometryPlugin>(QString::fromLatin1(kScreenGeometryPluginName),
                                           std::make_shared<test::FakeScreenGeometry>());
        // The program is shown in this widget at the same 1280x800 size used for the window, so
        // screenshots and pixel grabs have a fixed size.
        view.resize(1280, 800);
        view.show();
    }

    // Answers the file dialogs of the program started next.
    test::FakeFileChooser* files = nullptr;

    // `files` is set before the chooser's ownership moves into the options, so the test keeps a
    // pointer to the live fake. start() returns once the program's app exists and has a top
    // screen, which is either the splash or the home screen.
    AppRoot* start(QStringList arguments) {
        auto chooser = std::make_unique<test::FakeFileChooser>();
        files = chooser.get();
        auto* root =
            new AppRoot(AppRoot::Options{.arguments = std::move(arguments),
                                         .plugins = registry,
                                         .view = &view,
                                         .files = std::move(chooser),
                                         .now = nullptr,
                                         .assets = test::sourceAssets()});
        root->start();
        EXPECT_TRUE(test::waitUntil([&] { return root->app() && root->app()->screens().top(); }));
        return root;
    }

    // Whether the editor holds the booklet of `path`.
    static bool holds(EditorCordelBloc& editor, const QString& path) {
        // stateAs yields null when the editor's state is not EditorCarregado, so both a loading
        // state and a wrong path count as not holding the file.
        auto s = editor.stateAs<EditorCarregado>();
        return s && s->cordel->path == path;
    }

    // Starts the program with a copy of the shipped new-booklet package as `livro.crd` and waits
    // until the editor holds it.
    EditorCordelBloc& startEditingACopy(QString& livro) {
        // The copy sits in the temporary folders, so saves and edits never touch the template in
        // the source tree.
        livro = folders.root() + QStringLiteral("/livro.crd");
        EXPECT_TRUE(QFile::copy(
            QStringLiteral(TROVALEZA_SOURCE_DIR "/assets/templates/Novo_Cordel.crd"), livro));
        // Makes the copy readable and writable by its owner, so the program's saves to it are not
        // refused by permissions carried over by the copy.
        QFile::setPermissions(livro, QFile::ReadOwner | QFile::WriteOwner);
        // The path is the only argument, so the program opens it directly on start.
        EditorCordelBloc& editor = start({livro})->app()->stores().editorBloc();
        EXPECT_TRUE(test::waitUntil([&] { return holds(editor, livro); }));
        return editor;
    }
};

// Starting with no arguments shows the splash first. The stores are created only once the home
// screen reads them. The home screen then opens on the dashboard, fades in, and loads settings and
// an unsaved new booklet.
TEST_F(StartTest, SplashWithoutStoresThenHomeOnTheDashboardWithTheFirstEventsHandled) {
    QElapsedTimer clock;
    // Timed from before start() to check that the splash keeps the screen for at least its delay.
    clock.start();
    AppRoot* root = start({});
    TrovalezaApp* app = root->app();
    auto* splash = qobject_cast<SplashPage*>(app->screens().top());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(view.findChild<TrovalezaApp*>(), app);
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_BR"));
    // The splash's animation lasts 1200 ms and its delay is 2200 ms. The wait below falls between
    // the two.
    EXPECT_EQ(splash->animation()->duration(), 1200);
    EXPECT_EQ(splash->animation()->easingCurve().type(), QEasingCurve::OutCubic);
    EXPECT_EQ(splash->delay()->interval(), 2200);
    // The shipped defaults start maximised, after sizing and centring.
    ASSERT_TRUE(test::waitUntil([&] { return window->calls.contains(QStringLiteral("focus")); }));
    EXPECT_LT(window->calls.indexOf(QStringLiteral("setPosition 320,140")),
              window->calls.indexOf(QStringLiteral("maximize")));
    EXPECT_EQ(window->calls.first(), QStringLiteral("ensureInitialized"));

    // After 1300 ms the animation has ended but the 2200 ms delay has not. The splash is still on
    // top and no screen has asked for the settings or editor stores yet.
    QTest::qWait(1300);
    EXPECT_EQ(app->screens().top(), splash);
    EXPECT_FALSE(app->stores().hasSettingsBloc());
    EXPECT_FALSE(app->stores().hasEditorBloc());
    test::saveScreenshot(&view, QStringLiteral("splash"));

    ASSERT_TRUE(test::waitUntil(
        [&] { return qobject_cast<HomeScreen*>(app->screens().top()) != nullptr; }));
    // The splash's timer is a coarse one, which may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 2200 - 2200 / 20);
    auto* home = qobject_cast<HomeScreen*>(app->screens().top());
    EXPECT_EQ(home->currentIndex(), HomeScreen::kDashboardTab);
    // The home screen replaces the splash rather than being pushed above it.
    EXPECT_EQ(app->screens().depth(), 1);
    // A graphics effect means the home screen's fade-in is still running. The final wait below
    // expects it to be removed when the fade ends.
    EXPECT_NE(home->graphicsEffect(), nullptr); // fading in
    ASSERT_TRUE(app->stores().hasSettingsBloc());
    ASSERT_TRUE(app->stores().hasEditorBloc());
    // No screen shown so far reads the speech store, so it is never created.
    EXPECT_FALSE(app->stores().hasTtsBloc());
    ASSERT_TRUE(test::waitUntil([&] { return !app->stores().settingsBloc().state()->isLoading; }));
    ASSERT_TRUE(test::waitUntil(
        [&] { return app->stores().editorBloc().stateAs<EditorCarregado>() != nullptr; }));
    // A loaded booklet with no path is a new, never-saved booklet.
    EXPECT_FALSE(app->stores().editorBloc().stateAs<EditorCarregado>()->cordel->path);
    EXPECT_TRUE(test::waitUntil([&] { return home->graphicsEffect() == nullptr; }));
}

// A .crd argument skips the splash. The home screen is already on top when start() returns, on the
// editor tab.
TEST_F(StartTest, ABookletOnTheCommandLineOpensOnTheEditorTabWithoutSplash) {
    const QString file = folders.root() + QStringLiteral("/livro.crd");
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(TROVALEZA_SOURCE_DIR "/assets/templates/Novo_Cordel.crd"), file));
    // "--algo" is skipped, and the quotes around the path are stripped before it is chosen.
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

// The editor's "Nova Pág" tile: the last tile of the thumbnail strip.
QWidget* novaPagTile(QWidget& root) {
    // Picks the visible widget named "thumb_N" with the largest N. mid(6) skips the six characters
    // of "thumb_". Names whose rest is not a number fail toInt and are ignored. The function
    // returns null until such a tile is shown.
    QWidget* last = nullptr;
    int lastIndex = -1;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        bool ok = false;
        const int index = name.startsWith(QLatin1String("thumb_")) ? name.mid(6).toInt(&ok) : -1;
        if (ok && widget->isVisible() && index > lastIndex) {
            lastIndex = index;
            last = widget;
        }
    }
    return last;
}

// The cover's title field, once the cover is on screen.
pageviews::PageTextField* coverTitle(EditorCordelPage* page) {
    // Each step guards against null, so this keeps returning null while the page, its carousel or
    // the first page view is missing or hidden. That makes it suitable as a waitUntil condition.
    VisualizadorPaginado* carousel = page ? page->carousel() : nullptr;
    auto* view = carousel ? qobject_cast<pageviews::PageView*>(carousel->pageView(0)) : nullptr;
    return view && view->isVisible() ? view->field(QStringLiteral("capa_titulo")) : nullptr;
}

// Types `texto` (ASCII) at the end of the cover's title, key by key, as the poet does.
void typeIntoCoverTitle(EditorCordelPage* page, const QString& texto) {
    pageviews::PageTextField* title = nullptr;
    // Waits up to 15 s for the cover's title field to appear.
    ASSERT_TRUE(test::waitUntil([&] { return (title = coverTitle(page)) != nullptr; }, 15000));
    auto* view = qobject_cast<pageviews::PageView*>(page->carousel()->pageView(0));
    // The page view is focused before the title field. The key clicks below go to the view's
    // viewport, and the typed text is expected to land in the title.
    view->setFocus();
    title->setFocus(Qt::MouseFocusReason);
    QTextCursor cursor = title->textCursor();
    // Moving the cursor to the end makes the typed text append to the existing title rather than
    // go wherever the cursor was.
    cursor.movePosition(QTextCursor::End);
    title->setTextCursor(cursor);
    // keyClicks sends one key per character, which is why `texto` must be ASCII.
    QTest::keyClicks(view->viewport(), texto);
    ASSERT_TRUE(title->toPlainText().endsWith(texto)) << title->toPlainText().toStdString();
}

// A package whose projeto.json holds an array where an object is expected ("Capa": [1]) is
// refused. The editor falls back to a new, unsaved booklet, and the reason is shown only after the
// first-start storage dialog closes. The editor still accepts edits afterwards.
TEST_F(StartTest, ARefusedBookletOnTheCommandLineShowsTheReasonOverANewBookletThatTakesEdits) {
    const QString file = folders.root() + QStringLiteral("/capa.crd");
    test::writeFile(file, zip::buildArchive({{.name = QStringLiteral("projeto.json"),
                                              .data = R"({"Capa": [1], "Paginas": []})"}}));
    AppRoot* root = start({file});
    TrovalezaApp* app = root->app();
    auto* home = qobject_cast<HomeScreen*>(app->screens().top());
    ASSERT_NE(home, nullptr);
    EditorCordelBloc& editor = app->stores().editorBloc();
    // A new booklet, as "Novo Cordel" makes: no file, nothing unsaved.
    ASSERT_TRUE(test::waitUntil([&] {
        auto s = editor.stateAs<EditorCarregado>();
        return s && !s->cordel->path;
    }));
    EXPECT_FALSE(editor.temEdicoesNaoSalvas());
    EXPECT_EQ(home->currentIndex(), HomeScreen::kEditorTab);
    // At the very first start the storage dialog is open: the reason waits until it closes,
    // instead of fading under its veil.
    WelcomeStorageDialog* welcome = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        welcome = view.findChild<WelcomeStorageDialog*>();
        return welcome && welcome->isVisible();
    }));
    // While the storage dialog is open, no snack bar may appear, even after a short wait.
    QTest::qWait(300);
    EXPECT_EQ(SnackBar::current(home), nullptr);
    test::saveScreenshot(&view, QStringLiteral("open_refused_at_first_start"));
    // Confirming the storage dialog is what lets the queued refusal message show.
    welcome->confirmarButton()->click();
    SnackBar* bar = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (bar = SnackBar::current(home)) != nullptr; }));
    welcome = view.findChild<WelcomeStorageDialog*>();
    EXPECT_TRUE(!welcome || !welcome->isVisible());
    // The message names the file inside the package, the key and the type expected.
    EXPECT_EQ(bar->text(),
              QStringLiteral("Não foi possível abrir o cordel: O arquivo projeto.json do pacote "
                             "está corrompido: valor de tipo inválido na chave \"Capa\": "
                             "esperado objeto."));
    test::saveScreenshot(&view, QStringLiteral("open_refused_at_start"));

    // The editor takes edits: "Nova Pág" adds a page, and letters typed reach the title.
    auto* page = view.findChild<EditorCordelPage*>();
    ASSERT_NE(page, nullptr);
    // The page count before clicking "Nova Pág". One click must add exactly one page.
    const qsizetype antes = editor.stateAs<EditorCarregado>()->cordel->paginas->size();
    QWidget* tile = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (tile = novaPagTile(view)) != nullptr; }, 15000));
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    ASSERT_TRUE(test::waitUntil(
        [&] { return editor.stateAs<EditorCarregado>()->cordel->paginas->size() == antes + 1; }));
    // The cover is page 0. The carousel is moved there so its title field becomes visible.
    page->carousel()->jumpToPage(0);
    typeIntoCoverTitle(page, QStringLiteral(" Vivo"));
    EXPECT_TRUE(editor.stateAs<EditorCarregado>()->cordel->capa->titulo.endsWith(
        QStringLiteral(" Vivo")));
    // The new booklet starts with nothing unsaved, so this shows the edits above were recorded.
    EXPECT_TRUE(editor.temEdicoesNaoSalvas());
    // The refused file never joins the recent list.
    ASSERT_TRUE(test::waitForIdle(app->stores().settingsBloc()));
    EXPECT_FALSE(app->stores().settingsBloc().state()->settings.recentes.contains(file));
}

// The question on closing the window, answered by clicking `answer`; null when none came.
SairSemSalvarDialog* closeAndAsk(test::FakeWindowManager& window, QWidget& view) {
    // The program must have asked to intercept closing. Without this, requestClose would close at
    // once and no question could be tested.
    EXPECT_TRUE(window.preventClose);
    window.requestClose();
    SairSemSalvarDialog* dialog = nullptr;
    // The wait's result is ignored because getting no dialog is a valid outcome. It is reported as
    // null after up to 5 s.
    test::waitUntil(
        [&] {
            dialog = view.findChild<SairSemSalvarDialog*>();
            return dialog && dialog->isVisible();
        },
        5000);
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Clicks the first push button whose text matches exactly, and records a test failure when none
// does.
void click(QWidget* dialog, const QString& text) {
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button->click();
    ADD_FAILURE() << "no button " << text.toStdString();
}

// Autosave is off, so edits stay unsaved until an explicit save. The test counts window closes
// through `window->closes` after each answer in the exit dialog.
TEST_F(StartTest, ClosingWithEditsNoSaveHasWrittenAsksFirstAndEachAnswerDoesWhatItSays) {
    // The configuration is written before start so the program reads it at start. It turns
    // autosave off.
    ASSERT_TRUE(test::writeFile(folders.configHome() + QStringLiteral("/trovaleza/config.json"),
                                "{\"StoragePathDefinido\": true, \"AutosaveEnabled\": false}"));
    QString livro;
    EditorCordelBloc& editor = startEditingACopy(livro);
    ASSERT_TRUE(holds(editor, livro));
    auto* page = view.findChild<EditorCordelPage*>();
    ASSERT_NE(page, nullptr);
    const auto paginas = [&] { return editor.stateAs<EditorCarregado>()->cordel->paginas->size(); };
    const qsizetype antes = paginas();

    // Nothing changed: the window closes at once.
    EXPECT_EQ(closeAndAsk(*window, view), nullptr);
    EXPECT_EQ(window->closes, 1);

    // An edit, then "Salvar" fails: the package's place is taken by a folder.
    editor.add(AdicionarPagina{});
    ASSERT_TRUE(test::waitUntil([&] { return paginas() == antes + 1; }));
    // Replacing the package with a folder that has a child makes the save to that path fail.
    ASSERT_TRUE(QFile::remove(livro));
    ASSERT_TRUE(QDir().mkpath(livro + QStringLiteral("/ocupado")));
    page->salvarCrd();
    ASSERT_TRUE(test::waitUntil([&] {
        SnackBar* bar = SnackBar::current(page);
        return bar && bar->text().startsWith(QStringLiteral("Erro ao salvar o projeto: "));
    }, 15000));
    // The test waits for the editor to go idle, so the failed save is fully handled before
    // closing.
    ASSERT_TRUE(test::waitUntil([&] { return editor.isIdle(); }));

    SairSemSalvarDialog* dialog = closeAndAsk(*window, view);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sair sem salvar?"));
    test::saveScreenshot(&view, QStringLiteral("quit_after_failed_save"));
    // "Cancelar" keeps the window open: the count stays at 1.
    click(dialog, QStringLiteral("Cancelar"));
    QTest::qWait(100);
    EXPECT_EQ(window->closes, 1); // still open

    dialog = closeAndAsk(*window, view);
    ASSERT_NE(dialog, nullptr);
    // "Sair sem salvar" closes the window without writing anything, which makes 2 closes.
    click(dialog, QStringLiteral("Sair sem salvar"));
    ASSERT_TRUE(test::waitUntil([&] { return window->closes == 2; }));

    // "Salvar Como…" cancelled in the file dialog: nothing saved, the window stays.
    dialog = closeAndAsk(*window, view);
    ASSERT_NE(dialog, nullptr);
    // A cancel answer is queued for the save dialog that "Salvar Como…" opens.
    files->answer(std::nullopt);
    click(dialog, QStringLiteral("Salvar Como…"));
    // The thumbnail first, then the file dialog, answered "cancel".
    ASSERT_TRUE(test::waitUntil([&] { return files->answers.empty(); }, 15000));
    QTest::qWait(300);
    EXPECT_EQ(window->closes, 2);

    // "Salvar Como…" to a new file: written, then the window closes.
    const QString copia = folders.root() + QStringLiteral("/copia.crd");
    dialog = closeAndAsk(*window, view);
    ASSERT_NE(dialog, nullptr);
    // This time the save dialog answers with a new path. The program writes there and then closes,
    // making 3 closes.
    files->answer(copia);
    click(dialog, QStringLiteral("Salvar Como…"));
    ASSERT_TRUE(test::waitUntil([&] { return window->closes == 3; }, 15000));
    CordelRepository repository(test::sourceAssets());
    // Reopening the written copy shows it holds the added page.
    EXPECT_EQ(repository.abrirArquivoCrd(copia).paginas->size(), antes + 1);

    // After a good save nothing is asked; with autosave off, the next edit asks again.
    EXPECT_EQ(closeAndAsk(*window, view), nullptr);
    EXPECT_EQ(window->closes, 4);
    // With autosave off, a new edit makes the next close ask again. "Cancelar" leaves the count at
    // 4.
    editor.add(AdicionarPagina{});
    ASSERT_TRUE(test::waitUntil([&] { return paginas() == antes + 2; }));
    dialog = closeAndAsk(*window, view);
    ASSERT_NE(dialog, nullptr);
    click(dialog, QStringLiteral("Cancelar"));
    QTest::qWait(100);
    EXPECT_EQ(window->closes, 4);
}

// With autosave on, closing writes the typed title into the package before the window closes,
// without a question. When that write fails, the exit question appears with the reason. "Salvar
// Como…" then opens in the library's folder.
TEST_F(StartTest, ClosingWithAutosaveOnWritesWhatWasTypedThenClosesAndAFailedWriteAsks) {
    const QString acervo = folders.root() + QStringLiteral("/acervo");
    // The storage path points at this folder. It is the start folder expected later for "Salvar
    // Como…".
    ASSERT_TRUE(QDir().mkpath(acervo));
    // Autosave on, its tick far away: only the close writes.
    ASSERT_TRUE(test::writeFile(
        folders.configHome() + QStringLiteral("/trovaleza/config.json"),
        QStringLiteral("{\"StoragePath\": \"%1\", \"StoragePathDefinido\": true, "
                       "\"AutosaveEnabled\": true, \"AutosaveIntervalSeconds\": 3600}")
            .arg(acervo)
            .toUtf8()));
    QString livro;
    EditorCordelBloc& editor = startEditingACopy(livro);
    ASSERT_TRUE(holds(editor, livro));
    auto* page = view.findChild<EditorCordelPage*>();
    ASSERT_NE(page, nullptr);
    CordelRepository repository(test::sourceAssets());
    // The title as saved in the copied template, so the typed text can be checked as an exact
    // suffix.
    const QString tituloAntes = repository.abrirArquivoCrd(livro).capa->titulo;

    // Letters typed into the cover's title, then the window's X: no question, the letters are
    // in the package, then the window closes.
    typeIntoCoverTitle(page, QStringLiteral(" ao luar"));
    // No dialog may appear. The close count reaching 1 comes later, after the write.
    EXPECT_EQ(closeAndAsk(*window, view), nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return window->closes == 1; }, 15000));
    EXPECT_EQ(repository.abrirArquivoCrd(livro).capa->titulo,
              tituloAntes + QStringLiteral(" ao luar"));
    // The write on close also clears the unsaved state.
    EXPECT_FALSE(editor.temEdicoesNaoSalvas());

    // The package's place taken by a folder: the write fails, and the poet is asked why.
    ASSERT_TRUE(QFile::remove(livro));
    ASSERT_TRUE(QDir().mkpath(livro + QStringLiteral("/ocupado")));
    typeIntoCoverTitle(page, QStringLiteral(" e sol"));
    window->requestClose();
    SairSemSalvarDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            dialog = view.findChild<SairSemSalvarDialog*>();
            return dialog && dialog->isVisible();
        },
        15000));
    // The window did not close while the question is open.
    EXPECT_EQ(window->closes, 1);
    // The label named "SairSemSalvarMotivo" carries the reason for asking, here that the last save
    // failed.
    auto* motivo = dialog->findChild<QLabel*>(QStringLiteral("SairSemSalvarMotivo"));
    ASSERT_NE(motivo, nullptr);
    EXPECT_TRUE(motivo->text().startsWith(QStringLiteral("O último salvamento falhou")))
        << motivo->text().toStdString();
    test::saveScreenshot(dialog, QStringLiteral("quit_after_failed_exit_save"));

    // "Salvar Como…" starts in the library's folder, not in the folder that refused the save.
    const QString copia = acervo + QStringLiteral("/copia.crd");
    // Clears the start folders recorded earlier, so only this save request's folder is compared.
    files->startFolders.clear();
    files->answer(copia);
    click(dialog, QStringLiteral("Salvar Como…"));
    ASSERT_TRUE(test::waitUntil([&] { return window->closes == 2; }, 15000));
    EXPECT_EQ(files->startFolders, QStringList{acervo});
    // The copy holds both typed pieces, since the failed write lost nothing from the editor.
    EXPECT_EQ(repository.abrirArquivoCrd(copia).capa->titulo,
              tituloAntes + QStringLiteral(" ao luar e sol"));
}

// A refused open shows a message and keeps the loaded booklet. Once the message times out, the
// editor must look exactly as before, down to every pixel.
TEST_F(StartTest, ARefusedOpenLeavesNothingOfItsMessageOrProgressOnTheEditor) {
    // Besides turning autosave off, the configuration keeps the window unmaximised.
    ASSERT_TRUE(test::writeFile(folders.configHome() + QStringLiteral("/trovaleza/config.json"),
                                "{\"StoragePathDefinido\": true, \"AutosaveEnabled\": false, "
                                "\"IniciarMaximizado\": false}"));
    const QString ruim = folders.root() + QStringLiteral("/ruim.crd");
    // Plain text under a .crd name, which is not a valid package.
    test::writeFile(ruim, "isto não é um pacote");
    QString livro;
    EditorCordelBloc& editor = startEditingACopy(livro);
    ASSERT_TRUE(holds(editor, livro));
    auto* page = view.findChild<EditorCordelPage*>();
    ASSERT_NE(page, nullptr);
    // Gives the editor time to settle before the baseline picture is grabbed.
    QTest::qWait(500);
    const QImage antes = view.grab().toImage();

    // The fake chooser answers the open dialog with the bad file.
    files->answer(ruim);
    page->abrirCrd();
    ASSERT_TRUE(test::waitUntil([&] { return SnackBar::current(page) != nullptr; }));
    // After the refusal the editor must still hold the original booklet.
    ASSERT_TRUE(test::waitUntil([&] { return holds(editor, livro); }));
    test::saveScreenshot(&view, QStringLiteral("open_refused_message"));
    // The message goes after its 4 s, and with it everything it showed.
    ASSERT_TRUE(test::waitUntil([&] { return SnackBar::current(page) == nullptr; }, 8000));
    QTest::qWait(300);
    // The editor's progress widget must exist and be hidden once the message has gone.
    auto* progress = page->findChild<QWidget*>(QStringLiteral("EditorProgress"));
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    // Every snack bar in the view must be hidden. A failure prints the bar's height.
    for (auto* bar : view.findChildren<SnackBar*>())
        EXPECT_FALSE(bar->isVisible()) << bar->geometry().height();
    // The raw picture of the window, before a screenshot's re-polish: every pixel as before the
    // open, none left unpainted under the card's margins.
    const QImage depois = view.grab().toImage();
    test::saveScreenshot(&view, QStringLiteral("open_refused_after"));
    ASSERT_EQ(antes.size(), depois.size());
    // Counts the differing pixels and unites them into one bounding rectangle, printed on failure
    // to show where the picture changed.
    int diferentes = 0;
    QRect onde;
    for (int y = 0; y < antes.height(); ++y)
        for (int x = 0; x < antes.width(); ++x)
            if (antes.pixel(x, y) != depois.pixel(x, y)) {
                ++diferentes;
                onde |= QRect(x, y, 1, 1);
            }
    EXPECT_EQ(diferentes, 0) << onde.x() << "," << onde.y() << " " << onde.width() << "x"
                             << onde.height();
}

} // namespace
