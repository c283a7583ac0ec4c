// The home screen: tabs, the dashboard's and the library's requests, opening files, the
// new-booklet flow, the first-run dialog and the developer-mode key sequence.

#include "core/log/log.h"
#include "data/services/zip/zip_archive.h"
#include "logic/bloc/fake_cordel_repository.h"
#include "presentation/dialogs/metadata_dialog.h"
#include "presentation/dialogs/welcome_storage_dialog.h"
#include "presentation/kit/theme.h"
#include "presentation/pages/about/sobre_page.h"
#include "presentation/pages/dashboard/dashboard_page.h"
#include "presentation/pages/editor/editor_cordel_page.h"
#include "presentation/pages/home/home_screen.h"
#include "presentation/pages/library/projects_page.h"
#include "presentation/pages/settings/settings_page.h"
#include "presentation/snack_bar.h"
#include "presentation/support/shell_fixture.h"
#include "presentation/widgets/cordel_bottom_nav.h"
#include "support/bloc_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace trovaleza;
using test::ShellFixture;

namespace {

// Returns the first visible top-level widget of type `T` whose title matches exactly, or null when
// none does yet.
template <class T> T* findDialog(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible() && d->windowTitle() == title)
            return d;
    }
    return nullptr;
}

// Each test gets a fresh `ShellFixture`, and `TearDown` rejects every visible dialog so none stays
// open into the next test.
class HomeScreenTest : public ::testing::Test {
protected:
    ShellFixture fx;

    // A home screen on the stack, shown, with the settings loaded.
    HomeScreen* makeHome(int initialIndex = HomeScreen::kDashboardTab) {
        // `initialIndex` picks the tab selected when the home screen is built.
        auto* home = new HomeScreen(fx.context(), initialIndex);
        fx.screens.push(home);
        fx.screens.resize(1280, 800);
        fx.screens.show();
        // Waits for the settings store to go idle so the loaded config is in place before any
        // assertion.
        EXPECT_TRUE(test::waitForIdle(fx.settings()));
        return home;
    }

    // An existing package to open.
    QString package(const QString& name) {
        const QString path = fx.folders.root() + QLatin1Char('/') + name;
        // Copies the shipped blank-booklet template into the fixture folder under `name`.
        QFile::copy(QStringLiteral(TROVALEZA_SOURCE_DIR "/assets/templates/Novo_Cordel.crd"), path);
        return path;
    }

    static void closeDialogs() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->reject();
    }
    void TearDown() override { closeDialogs(); }

    // Defines the storage folder as "<root>/s" with the defined flag set, which keeps the
    // first-run dialog from appearing.
    void definedStorage() {
        fx.writeSettings(SettingsModel{.storagePath = fx.folders.root() + QStringLiteral("/s"),
                                       .storagePathDefinido = true});
    }

    // Each pair is a key and whether it came from the keypad, and the keypad modifier is what
    // tells numpad 9 from top-row 9.
    static void type(QWidget* target, const QList<HomeScreen::LogicalKey>& keys) {
        for (const auto& [key, keypad] : keys)
            QTest::keyClick(target, Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
    }
};

TEST_F(HomeScreenTest, TabsFollowTheBarAndTheLibraryCounterRisesOnEverySelection) {
    definedStorage();
    HomeScreen* home = makeHome();
    EXPECT_EQ(home->bottomNav()->item(0)->text(), QStringLiteral("Início"));
    EXPECT_EQ(home->bottomNav()->item(4)->text(), QStringLiteral("Sobre"));
    EXPECT_EQ(home->editorPage(), nullptr); // made when first selected
    // Clicking the already-selected library tab still counts, so two clicks give a refresh counter
    // of 2.
    home->bottomNav()->item(1)->click();
    home->bottomNav()->item(1)->click();
    EXPECT_EQ(home->currentIndex(), 1);
    EXPECT_EQ(home->projectsPage()->refreshCounter(), 2);
    home->bottomNav()->item(2)->click();
    EXPECT_TRUE(home->editorPage()->isActive());
    EXPECT_EQ(home->bottomNav()->currentIndex(), 2);
}

TEST_F(HomeScreenTest, DashboardTemplatesRequestStaysForLaterLibraryVisits) {
    definedStorage();
    HomeScreen* home = makeHome();
    log::Capture log;
    // The dashboard's templates entry is found by its object name "Modelos".
    auto* modelos = home->dashboard()->findChild<QWidget*>(QStringLiteral("Modelos"));
    ASSERT_NE(modelos, nullptr);
    QTest::mouseClick(modelos, Qt::LeftButton);
    EXPECT_EQ(home->currentIndex(), 1);
    EXPECT_EQ(home->projectsPage()->initialTab(), 2);
    // The library made by this request opens on "Modelos" with one listing.
    EXPECT_EQ(home->projectsPage()->currentTab(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return home->projectsPage()->projects().has_value(); }));
    // Each "Escaneando projetos em" log line is one listing of the storage folder, so one line
    // means the library listed once.
    EXPECT_EQ(log.lines().filter(QStringLiteral("Escaneando projetos em")).size(), 1);
    home->bottomNav()->item(0)->click();
    home->bottomNav()->item(1)->click();
    // Leaving the library and coming back keeps the initial tab the dashboard asked for.
    EXPECT_EQ(home->projectsPage()->initialTab(), 2);
}

// Only the tab shown is made at start: the others, the library with its listing of the storage
// folder among them, are made when first selected, show their content then, and are kept.
TEST_F(HomeScreenTest, TabsAreMadeWhenFirstSelectedAndTheLibraryListsOncePerSelection) {
    definedStorage();
    // One booklet of the poet's own.
    ASSERT_TRUE(QDir().mkpath(fx.folders.root() + QStringLiteral("/s")));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(TROVALEZA_SOURCE_DIR "/assets/example/Trovaleza_ontem_hoje_e_sempre.crd"),
        fx.folders.root() + QStringLiteral("/s/Meu_Cordel.crd")));
    log::Capture log;
    HomeScreen* home = makeHome();
    // Gives any eager creation time to happen, so the null pages and zero listings below are
    // meaningful.
    QTest::qWait(100);
    const auto listings = [&] {
        return log.lines().filter(QStringLiteral("Escaneando projetos em")).size();
    };
    EXPECT_TRUE(home->dashboard()->isVisible());
    EXPECT_EQ(home->projectsPage(), nullptr);
    EXPECT_EQ(home->editorPage(), nullptr);
    EXPECT_EQ(home->settingsPage(), nullptr);
    EXPECT_EQ(home->sobrePage(), nullptr);
    EXPECT_EQ(listings(), 0);

    const auto click = [&](int tab) {
        QTest::mouseClick(home->bottomNav()->item(tab), Qt::LeftButton);
        EXPECT_EQ(home->currentIndex(), tab);
    };
    click(HomeScreen::kProjectsTab);
    ProjectsPage* library = home->projectsPage();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->isVisible());
    // The first listing reads a real package and may take up to 10 seconds before cards show.
    ASSERT_TRUE(test::waitUntil([&] { return !library->visibleCards().empty(); }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(listings(), 1);
    EXPECT_EQ(library->refreshCounter(), 1);
    EXPECT_EQ(library->currentTab(), ProjectsPage::MeusCordeis);
    test::saveScreenshot(&fx.screens, QStringLiteral("home_library_first_selected"));

    // Selected again: one listing more, on the same screen.
    click(HomeScreen::kProjectsTab);
    // The second selection lists again: the count reaches 2 and the scan finishes.
    ASSERT_TRUE(test::waitUntil([&] { return listings() == 2 && !library->isScanning(); }));

    click(HomeScreen::kEditorTab);
    ASSERT_NE(home->editorPage(), nullptr);
    EXPECT_TRUE(home->editorPage()->isVisible());
    EXPECT_TRUE(home->editorPage()->isActive());
    QTest::qWait(200);
    test::saveScreenshot(&fx.screens, QStringLiteral("home_editor_first_selected"));
    click(3);
    ASSERT_NE(home->settingsPage(), nullptr);
    EXPECT_TRUE(home->settingsPage()->isVisible());
    // Leaving the editor for another tab makes it inactive.
    EXPECT_FALSE(home->editorPage()->isActive());
    QTest::qWait(100);
    // At its top, whatever had the focus on the editor.
    for (auto* area : home->settingsPage()->findChildren<QScrollArea*>())
        EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    test::saveScreenshot(&fx.screens, QStringLiteral("home_settings_first_selected"));
    click(4);
    ASSERT_NE(home->sobrePage(), nullptr);
    EXPECT_TRUE(home->sobrePage()->isVisible());
    QTest::qWait(100);
    test::saveScreenshot(&fx.screens, QStringLiteral("home_about_first_selected"));

    click(HomeScreen::kProjectsTab);
    EXPECT_EQ(home->projectsPage(), library);
    ASSERT_TRUE(test::waitUntil([&] { return listings() == 3 && !library->isScanning(); }));
    click(HomeScreen::kDashboardTab);
    EXPECT_TRUE(home->dashboard()->isVisible());
    QTest::qWait(200);
    // Returning to the dashboard adds no listing, even after 200 ms.
    EXPECT_EQ(listings(), 3);
}

TEST_F(HomeScreenTest, LibraryNavigationValueOneMeansTheEditor) {
    definedStorage();
    HomeScreen* home = makeHome();
    // The library's navigation value 1 means the editor tab (2), while 0, 3 and 4 map to the same
    // index. The 1 case runs first, so `editorPage()` exists when the later cases read it.
    const struct { int value, tab; } cases[] = {{1, 2}, {0, 0}, {3, 3}, {4, 4}};
    for (const auto& c : cases) {
        home->onProjectsNavigate(c.value);
        EXPECT_EQ(home->currentIndex(), c.tab) << c.value;
        EXPECT_EQ(home->editorPage()->isActive(), c.tab == 2);
    }
}

TEST_F(HomeScreenTest, MissingRecentFileShowsRedMessageAndStaysOnTheDashboard) {
    definedStorage();
    HomeScreen* home = makeHome();
    // A recent path that does not exist on disk.
    home->abrirRecente(fx.folders.root() + QStringLiteral("/sumiu.crd"));
    SnackBar* bar = SnackBar::current(home);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Arquivo não encontrado no caminho especificado."));
    // The missing-file message stays for 4000 ms.
    EXPECT_EQ(bar->durationMs(), 4000);
    EXPECT_EQ(home->currentIndex(), 0);
}

TEST_F(HomeScreenTest, OpeningAFileLoadsItAddsItToRecentsAndSelectsTheEditor) {
    definedStorage();
    HomeScreen* home = makeHome();
    const QString file = package(QStringLiteral("meu.crd"));
    // Queues the path the fake file dialog returns to the next open request.
    fx.files.answer(file);
    home->abrirArquivoCordel();
    ASSERT_TRUE(test::waitUntil([&] { return home->currentIndex() == HomeScreen::kEditorTab; }));
    // The fake records each request as kind, title and accepted extensions.
    EXPECT_EQ(fx.files.requests, QStringList{QStringLiteral("open Abrir cordel [crd,tmp,bak]")});
    // From the library's folder, where the poet's booklets are kept.
    EXPECT_EQ(fx.files.startFolders, QStringList{fx.folders.root() + QStringLiteral("/s")});
    ASSERT_TRUE(test::waitUntil([&] {
        auto s = fx.editor().stateAs<EditorCarregado>();
        return s && s->cordel->path == file;
    }));
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    // The opened file becomes the first recent entry.
    EXPECT_EQ(fx.settings().state()->settings.recentes.value(0), file);
    // The dashboard follows the store without leaving the tab.
    EXPECT_EQ(home->dashboard()->listedRecentes().value(0), file);
}

TEST_F(HomeScreenTest, OpenFileCancelledMissingOrFailingChangesNothingButReportsTheFailure) {
    definedStorage();
    HomeScreen* home = makeHome();
    // Three queued answers, used in order: a cancel, a missing path and a portal failure.
    fx.files.answer(std::nullopt);
    fx.files.answer(fx.folders.root() + QStringLiteral("/nao_existe.crd"));
    fx.files.fail(QStringLiteral("sem portal"));
    for (int i = 0; i < 3; ++i) {
        auto task = home->abrirArquivoCordel();
        // Each call must have asked the file dialog before the next one, so every answer goes to
        // its own attempt.
        ASSERT_TRUE(test::waitUntil([&] { return fx.files.requests.size() == i + 1; }));
        QTest::qWait(20);
    }
    EXPECT_EQ(home->currentIndex(), 0);
    SnackBar* bar = SnackBar::current(home);
    ASSERT_NE(bar, nullptr);
    // Only the failure leaves a message here; the cancel and the missing path change nothing
    // visible.
    EXPECT_EQ(bar->text(), QStringLiteral("Erro ao abrir arquivo: sem portal"));
    EXPECT_TRUE(fx.settings().state()->settings.recentes.isEmpty());
}

// A package whose projeto.json carries `json`.
QString hostilePackage(const QString& folder, const QString& name, const QByteArray& json) {
    const QString path = folder + QLatin1Char('/') + name;
    test::writeFile(path,
                    zip::buildArchive({{.name = QStringLiteral("projeto.json"), .data = json}}));
    return path;
}

TEST_F(HomeScreenTest, RefusedOpenShowsTheReasonInRedAndKeepsTheOpenBookletAndItsHistory) {
    definedStorage();
    HomeScreen* home = makeHome();
    const QString livro = package(QStringLiteral("livro.crd"));
    home->abrirRecente(livro);
    ASSERT_TRUE(test::waitUntil([&] {
        auto s = fx.editor().stateAs<EditorCarregado>();
        return s && s->cordel->path == livro;
    }));
    // Adding a page gives undo history, which must outlive every refused open below.
    fx.editor().add(AdicionarPagina{}); // an unsaved edit
    ASSERT_TRUE(test::waitForIdle(fx.editor()));
    // Kept to check by pointer that the refused opens leave the same booklet loaded.
    const CordelPtr aberto = fx.editor().stateAs<EditorCarregado>()->cordel;
    ASSERT_TRUE(fx.editor().canUndo());

    const QString root = fx.folders.root();
    // An empty `reason` means only the prefix and a non-trivial explanation are checked.
    const struct Case {
        const char* name;
        QString file;
        bool viaDialog;
        QString reason;
    } cases[] = {
        {"cover of the wrong type, from Abrir",
         hostilePackage(root, QStringLiteral("capa.crd"), R"({"Capa": 5, "Paginas": []})"), true,
         QStringLiteral("O arquivo projeto.json do pacote está corrompido: valor de tipo "
                        "inválido na chave \"Capa\": esperado objeto.")},
        {"a title past its limit, said with one preface only",
         hostilePackage(root, QStringLiteral("longo.crd"),
                        QStringLiteral("{\"Capa\": {\"Titulo\": \"%1\"}, \"Paginas\": []}")
                            .arg(QString(100001, QLatin1Char('a')))
                            .toUtf8()),
         false,
         QStringLiteral("o título da capa tem 100.001 caracteres, e o limite é de 100.000.")},
        {"not a package, from a recent file",
         [&] {
             const QString path = root + QStringLiteral("/texto.crd");
             test::writeFile(path, "isto não é um zip");
             return path;
         }(),
         false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hides the previous message so the wait below sees the one from this case.
        SnackBar::hideCurrent(home);
        if (c.viaDialog) {
            fx.files.answer(c.file);
            home->abrirArquivoCordel();
        } else {
            home->abrirRecente(c.file);
        }
        SnackBar* bar = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (bar = SnackBar::current(home)) != nullptr; }));
        ASSERT_TRUE(test::waitForIdle(fx.editor()));
        const QString prefix = QStringLiteral("Não foi possível abrir o cordel: ");
        EXPECT_TRUE(bar->text().startsWith(prefix)) << bar->text().toStdString();
        if (!c.reason.isEmpty())
            EXPECT_EQ(bar->text(), prefix + c.reason);
        else
            EXPECT_GT(bar->text().size(), prefix.size() + 5);
        EXPECT_EQ(bar->background(), theme::scheme().error);
        auto s = fx.editor().stateAs<EditorCarregado>();
        ASSERT_TRUE(s);
        // The same booklet object is still loaded, not a reloaded copy.
        EXPECT_EQ(s->cordel, aberto);
        EXPECT_TRUE(s->canUndo);
    }
    test::saveScreenshot(&fx.screens, QStringLiteral("open_refused"));
    // Undo removes the page added before the refusals, so the page count ends one lower, which
    // shows the history was kept.
    fx.editor().add(DesfazerEdicao{});
    ASSERT_TRUE(test::waitForIdle(fx.editor()));
    EXPECT_EQ(fx.editor().stateAs<EditorCarregado>()->cordel->paginas->size(),
              aberto->paginas->size() - 1);
}

TEST_F(HomeScreenTest, NewBookletUsesTheDialogsAnswerAndTheDefaultFontAndMargins) {
    // Here the storage path is the fixture root itself.
    SettingsModel settings{.storagePath = fx.folders.root(), .storagePathDefinido = true};
    settings.defaultFonteMiolo = QStringLiteral("Oswald");
    settings.defaultPageMarginLeftPercent = 12;
    settings.defaultPageMarginTopPercent = 7;
    fx.writeSettings(settings);
    // Without a blank package the new booklet takes the font and margins it is given.
    fx.repository = std::make_shared<test::FakeCordelRepository>();
    HomeScreen* home = makeHome();
    // Waits for the editor's first load before asking for a new booklet.
    ASSERT_TRUE(test::waitUntil([&] { return fx.editor().stateAs<EditorCarregado>() != nullptr; }));
    home->novoCordel();
    MetadataDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (dialog = findDialog<MetadataDialog>(QStringLiteral("Novo Cordel - Metadados")));
    }));
    dialog->tituloField()->setText(QStringLiteral("A Peleja"));
    dialog->autoresField()->setText(QStringLiteral("Zé"));
    dialog->confirmarButton()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        auto s = fx.editor().stateAs<EditorCarregado>();
        return s && s->cordel->docTitulo == QStringLiteral("A Peleja");
    }));
    auto s = fx.editor().stateAs<EditorCarregado>();
    EXPECT_EQ(s->cordel->fonteMiolo, QStringLiteral("Oswald"));
    EXPECT_DOUBLE_EQ(s->cordel->pageMarginLeftPercent, 12);
    EXPECT_DOUBLE_EQ(s->cordel->pageMarginTopPercent, 7);
    EXPECT_EQ(home->currentIndex(), HomeScreen::kEditorTab);
}

TEST_F(HomeScreenTest, NewBookletCancelledDoesNothing) {
    definedStorage();
    HomeScreen* home = makeHome();
    home->novoCordel();
    MetadataDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (dialog = findDialog<MetadataDialog>(QStringLiteral("Novo Cordel - Metadados")));
    }));
    dialog->cancelarButton()->click();
    // Gives a cancelled dialog time to act before checking that the tab stayed 0.
    QTest::qWait(30);
    EXPECT_EQ(home->currentIndex(), 0);
}

TEST_F(HomeScreenTest, FirstRunDialogShowsOnceAfterLoadAndConfirmKeepsChangesMadeMeanwhile) {
    // No config.json: the defaults have no storage folder defined.
    auto* home = new HomeScreen(fx.context(), HomeScreen::kDashboardTab);
    fx.screens.push(home);
    fx.screens.resize(1280, 800);
    // Shown before settings load finish, so the dialog must appear only after the load.
    fx.screens.show(); // shown before the load finished
    WelcomeStorageDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        return (dialog =
                    findDialog<WelcomeStorageDialog>(QStringLiteral("Bem-vindo ao Trovaleza!")));
    }));
    EXPECT_TRUE(home->welcomeShown());
    test::saveScreenshot(dialog, QStringLiteral("first_run_dialog"));
    // The folder proposed is "Trovaleza" under the user's Documents location, and some label must
    // show it exactly.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                             QStringLiteral("/Trovaleza");
    EXPECT_TRUE(dialog->findChildren<QLabel*>().size() > 0);
    bool shown = false;
    for (auto* label : dialog->findChildren<QLabel*>())
        shown = shown || label->text() == expected;
    EXPECT_TRUE(shown);

    // A recent file added while the dialog is open survives the confirmation.
    const QString recent = package(QStringLiteral("r.crd"));
    // Added while the dialog is open, to check that confirming does not overwrite it with an older
    // settings snapshot.
    fx.settings().add(AdicionarRecente{.path = recent});
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    dialog->confirmarButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return fx.settings().state()->settings.storagePathDefinido; }));
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    EXPECT_EQ(fx.settings().state()->settings.storagePath, expected);
    EXPECT_EQ(fx.settings().state()->settings.recentes, QStringList{recent});
    // Confirming creates the folder on disk.
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // Saving the defined folder copies the shipped templates into it.
    EXPECT_TRUE(QFileInfo::exists(expected + QStringLiteral("/Novo_Cordel.crd")));

    // Never again for this home screen, whatever the store publishes.
    SettingsModel undefined = fx.settings().state()->settings;
    // Publishing settings with the folder undefined again must not bring the dialog back, because
    // this home screen has already shown it.
    undefined.storagePathDefinido = false;
    fx.settings().add(UpdateSettings{.settings = undefined});
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    QTest::qWait(30);
    EXPECT_EQ(findDialog<WelcomeStorageDialog>(QStringLiteral("Bem-vindo ao Trovaleza!")), nullptr);
}

TEST_F(HomeScreenTest, NoFirstRunDialogWhenTheStorageFolderIsDefined) {
    definedStorage();
    makeHome();
    QTest::qWait(50);
    EXPECT_EQ(findDialog<WelcomeStorageDialog>(QStringLiteral("Bem-vindo ao Trovaleza!")), nullptr);
}

TEST_F(HomeScreenTest, DeveloperSequenceUnlocksAndLocksWithItsMessages) {
    definedStorage();
    HomeScreen* home = makeHome();
    const auto& sequence = HomeScreen::developerSequence();
    // Other keys before do not matter: the last ten key-downs count.
    type(home, {{Qt::Key_A, false}, {Qt::Key_F7, false}, {Qt::Key_9, false}});
    type(home, sequence);
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    EXPECT_TRUE(fx.settings().state()->isDeveloperModeUnlocked);
    SnackBar* bar = SnackBar::current(home);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(),
              QStringLiteral("🎮 Código Quiribel ativado! Modo Desenvolvedor desbloqueado."));
    // The unlock message lasts 3000 ms and is kept as the reference colour for the lock message.
    EXPECT_EQ(bar->durationMs(), 3000);
    test::saveScreenshot(&fx.screens, QStringLiteral("developer_mode_message"));
    const QColor green = bar->background();
    // A match empties the key buffer, so the same sequence typed again is a fresh match.
    EXPECT_TRUE(home->keyBuffer().isEmpty());

    // The same sequence toggles the mode back to locked.
    type(home, sequence);
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    EXPECT_FALSE(fx.settings().state()->isDeveloperModeUnlocked);
    bar = SnackBar::current(home);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("🎮 Modo Desenvolvedor bloqueado."));
    EXPECT_NE(bar->background(), green);
}

TEST_F(HomeScreenTest, DeveloperSequenceIgnoresOtherTabsRepeatsAndTheMainRowNine) {
    definedStorage();
    HomeScreen* home = makeHome();
    const auto& sequence = HomeScreen::developerSequence();
    // Five keys typed on the dashboard are recorded.
    type(home, sequence.mid(0, 5));
    home->onTabTapped(4);
    // On tab 4 nothing is recorded, so the buffer still holds those five.
    type(home, sequence); // not recorded on another tab
    home->onTabTapped(0);
    // A held key: its repeats do not count.
    QTest::keyPress(home, Qt::Key_Home);
    QTest::keyEvent(QTest::Press, home, Qt::Key_Home, Qt::NoModifier, -1);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(home, &repeat);
    EXPECT_EQ(home->keyBuffer().size(), 7);
    // Start over: five keys, then the last five with the top-row 9 instead of numpad 9.
    home->onTabTapped(4);
    home->onTabTapped(0);
    auto wrong = sequence;
    // Index 5 becomes top-row 9 with no keypad flag, so the ten keys do not match.
    wrong[5] = {Qt::Key_9, false};
    type(home, wrong);
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    EXPECT_FALSE(fx.settings().state()->isDeveloperModeUnlocked);
    // The buffer slides on: after this, the sequence split across a tab switch unlocks.
    type(home, sequence.mid(0, 5));
    home->onTabTapped(3);
    type(home, sequence.mid(0, 3));
    home->onTabTapped(0);
    type(home, sequence.mid(5));
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    EXPECT_TRUE(fx.settings().state()->isDeveloperModeUnlocked);
}

TEST_F(HomeScreenTest, DashboardScreenshots) {
    definedStorage();
    HomeScreen* home = makeHome();
    QTest::qWait(50);
    test::saveScreenshot(&fx.screens, QStringLiteral("dashboard_empty"));
    QStringList recentes;
    for (const char* name : {"O_Pavao_Misterioso.crd", "A Chegada de Lampião.crd", "sumido.crd"})
        recentes << package(QString::fromUtf8(name));
    // The last recent file is deleted so the dashboard shows a missing entry.
    QFile::remove(recentes.last());
    SettingsModel s = fx.settings().state()->settings;
    s.recentes = recentes;
    fx.settings().add(UpdateSettings{.settings = s});
    ASSERT_TRUE(test::waitForIdle(fx.settings()));
    QTest::qWait(50);
    test::saveScreenshot(&fx.screens, QStringLiteral("dashboard_recents"));
    // At 700 wide the dashboard switches to its narrow layout.
    fx.screens.resize(700, 800);
    QTest::qWait(50);
    test::saveScreenshot(&fx.screens, QStringLiteral("dashboard_narrow"));
    EXPECT_FALSE(home->dashboard()->isWide());
}

} // namespace
