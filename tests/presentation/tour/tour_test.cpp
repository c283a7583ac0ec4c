// A poet's first session with the whole program, offscreen in temporary user folders: the
// first-run dialog, the dashboard, the library with the copied templates, the example booklet in
// the editor, typing and undoing on an inner page, the settings and back, and the cover-sheet
// preview. A picture of every step goes to build/screenshots/tour_*.png.

#include "app_root.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "platform/plugin_registry.h"
#include "plugins/printing/printing_plugin_cups.h"
#include "presentation/dialogs/welcome_storage_dialog.h"
#include "presentation/pages/editor/editor_cordel_page.h"
#include "presentation/pages/home/home_screen.h"
#include "presentation/pages/library/project_card.h"
#include "presentation/pages/library/projects_page.h"
#include "presentation/pages/preview/cordel_pdf_preview_page.h"
#include "presentation/pages/settings/settings_page.h"
#include "presentation/screen_stack.h"
#include "presentation/store_provider.h"
#include "presentation/support/fake_file_chooser.h"
#include "presentation/support/fake_platform_plugins.h"
#include "presentation/support/widget_support.h"
#include "presentation/widgets/page_views/page_items.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/visualizador_paginado.h"
#include "support/temp_user_folders.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

// The example booklet in the source tree. The test copies it into the storage folder instead of
// opening it in place.
const QString kExample =
    QStringLiteral(TROVALEZA_SOURCE_DIR "/assets/example/Trovaleza_ontem_hoje_e_sempre.crd");

// Returns the first visible top-level widget of type T, or nullptr. Hidden widgets of that type
// are skipped, so a dismissed dialog is not found again.
template <class T> T* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Pending events are processed first so the picture shows the effects of the last step. Each file
// name gets the tour_ prefix.
void shot(QWidget* widget, const char* name) {
    QApplication::processEvents();
    test::saveScreenshot(widget, QStringLiteral("tour_") + QString::fromLatin1(name));
}

// Builds the real app over fake window, screen and launcher plug-ins and a fake file chooser,
// inside a 1280x800 host widget.
class Tour : public ::testing::Test {
protected:
    // Declared first, so it is destroyed last. The temporary folders therefore outlive everything
    // the app creates in them.
    test::TempUserFolders folders;
    PluginRegistry registry;
    QWidget view;
    test::FakeFileChooser* files = nullptr;
    std::unique_ptr<AppRoot> root;

    void SetUp() override {
        registry.add<WindowManagerPlugin>(QString::fromLatin1(kWindowManagerPluginName),
                                          std::make_shared<test::FakeWindowManager>());
        registry.add<ScreenGeometryPlugin>(QString::fromLatin1(kScreenGeometryPluginName),
                                           std::make_shared<test::FakeScreenGeometry>());
        registry.add<LauncherPlugin>(QString::fromLatin1(kLauncherPluginName),
                                     std::make_shared<test::FakeLauncher>());
        // The real rasterizer; no print server is needed for the preview.
        registry.add<PrintingPlugin>(QString::fromLatin1(PrintingPlugin::registryName),
                                     std::make_shared<CupsPrintingPlugin>(nullptr));
        // A fixed size makes the layouts and screenshots the same on every run.
        view.resize(1280, 800);
        view.show();
        auto chooser = std::make_unique<test::FakeFileChooser>();
        // A raw pointer is taken before the unique_ptr moves into the options. The test then
        // answers file prompts through it while AppRoot holds the chooser.
        files = chooser.get();
        root = std::make_unique<AppRoot>(AppRoot::Options{.arguments = {},
                                                          .plugins = registry,
                                                          .view = &view,
                                                          .files = std::move(chooser),
                                                          .now = nullptr,
                                                          .assets = test::sourceAssets()});
        root->start();
        // Waits until the app exists and has a screen on its stack, because the helpers below
        // dereference app() and the top screen without checks.
        ASSERT_TRUE(test::waitUntil([&] { return root->app() && root->app()->screens().top(); }));
    }

    TrovalezaApp& app() { return *root->app(); }
    // Returns nullptr whenever something other than the home screen, such as the splash or the
    // preview, is on top of the stack.
    HomeScreen* home() { return qobject_cast<HomeScreen*>(app().screens().top()); }
    EditorCordelBloc& editor() { return app().stores().editorBloc(); }
    // Returns null unless the editor store is in the loaded state, which is why several waits
    // check it before reading the booklet.
    std::shared_ptr<const EditorCarregado> loaded() { return editor().stateAs<EditorCarregado>(); }
};

TEST_F(Tour, FromTheWelcomeToTheCoverPreview) {
    // Splash, then the home screen on the dashboard with the first-run dialog over it.
    ASSERT_TRUE(test::waitUntil([&] { return home() != nullptr; }, 10000));
    WelcomeStorageDialog* welcome = nullptr;
    // The assignment inside the predicate keeps the dialog found on the last poll for the steps
    // below.
    ASSERT_TRUE(test::waitUntil([&] { return (welcome = shownDialog<WelcomeStorageDialog>()); }));
    shot(&view, "01_home_behind_welcome");
    shot(welcome, "02_welcome");
    welcome->confirmarButton()->click();
    ASSERT_TRUE(test::waitUntil(
        [&] { return app().stores().settingsBloc().state()->settings.storagePathDefinido; }));
    const QString storage = app().stores().settingsBloc().state()->settings.storagePath;
    // The appearance of Novo_Cordel.crd in the chosen folder is taken as the sign that the
    // first-run setup has written its files.
    ASSERT_TRUE(test::waitUntil(
        [&] { return QFileInfo::exists(storage + QStringLiteral("/Novo_Cordel.crd")); }));
    QTest::qWait(700); // the home screen's fade
    EXPECT_EQ(home()->currentIndex(), HomeScreen::kDashboardTab);
    shot(&view, "03_dashboard");

    // The library lists the templates copied into the storage folder.
    home()->onTabTapped(HomeScreen::kProjectsTab);
    ASSERT_TRUE(
        test::waitUntil([&] { return !home()->projectsPage()->visibleCards().empty(); }, 10000));
    QTest::qWait(200);
    shot(&view, "04_library");

    // "Abrir" on the dashboard with the example booklet chosen.
    const QString booklet = storage + QStringLiteral("/Trovaleza_ontem_hoje_e_sempre.crd");
    // Removed first, because QFile::copy does not overwrite an existing file.
    QFile::remove(booklet);
    ASSERT_TRUE(QFile::copy(kExample, booklet));
    // A copy keeps the source's permissions, which may be read-only. Owner read and write let the
    // editor write to the copy.
    QFile(booklet).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The fake chooser returns this path to the next file prompt, which abrirArquivoCordel raises.
    files->answer(booklet);
    home()->abrirArquivoCordel();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            auto s = loaded();
            return s && s->cordel->path == booklet &&
                   home()->currentIndex() == HomeScreen::kEditorTab;
        },
        10000));
    EditorCordelPage* page = home()->editorPage();
    QTest::qWait(300);
    shot(&view, "05_editor_cover");

    // Typing at the end of the first inner page, then undoing it.
    page->carousel()->jumpToPage(1);
    QTest::qWait(100);
    auto* pageView = qobject_cast<pageviews::PageView*>(page->carousel()->pageView(1));
    ASSERT_NE(pageView, nullptr);
    pageviews::PageTextField* body = pageView->field(QStringLiteral("pagina_body"));
    ASSERT_NE(body, nullptr);
    // Kept so the undo can be checked to restore exactly this text.
    const QString before = loaded()->cordel->paginas->at(0)->texto;
    // The page view and then the body field take focus. The keys are sent to the view's viewport
    // so they reach the focused field through the view's own event handling.
    pageView->setFocus();
    body->setFocus(Qt::MouseFocusReason);
    QTextCursor cursor = body->textCursor();
    cursor.movePosition(QTextCursor::End);
    body->setTextCursor(cursor);
    QTest::keyClicks(pageView->viewport(), QStringLiteral(" Viva o verso"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return loaded()->cordel->paginas->at(0)->texto.endsWith(QStringLiteral("o verso")); },
        5000))
        << loaded()->cordel->paginas->at(0)->texto.toStdString();
    shot(&view, "06_editor_typed");
    // Undo is run with the canvas focused rather than the text field. The wait then requires the
    // page text to equal `before` exactly.
    page->canvas()->setFocus();
    page->executarDesfazer();
    ASSERT_TRUE(test::waitUntil([&] { return loaded()->cordel->paginas->at(0)->texto == before; }))
        << loaded()->cordel->paginas->at(0)->texto.toStdString();
    QTest::qWait(100);
    shot(&view, "07_editor_undone");

    // Typing again; the settings and back keep it.
    body = pageView->field(QStringLiteral("pagina_body"));
    ASSERT_NE(body, nullptr);
    body->setFocus(Qt::MouseFocusReason);
    cursor = body->textCursor();
    cursor.movePosition(QTextCursor::End);
    body->setTextCursor(cursor);
    QTest::keyClicks(pageView->viewport(), QStringLiteral(" Cantoria"));
    ASSERT_TRUE(test::waitUntil([&] {
        return loaded()->cordel->paginas->at(0)->texto.endsWith(QStringLiteral("Cantoria"));
    }));
    // Tab 3 is the settings and tab 4 the about page. The screenshots and the settingsPage check
    // below depend on that order.
    home()->onTabTapped(3);
    QTest::qWait(200);
    // The settings open at their top, whatever had the focus on the editor.
    for (auto* area : home()->settingsPage()->findChildren<QScrollArea*>())
        EXPECT_EQ(area->verticalScrollBar()->value(), 0)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "none");
    shot(&view, "08_settings");
    home()->onTabTapped(4);
    QTest::qWait(200);
    shot(&view, "08b_about");
    home()->onTabTapped(HomeScreen::kEditorTab);
    QTest::qWait(200);
    EXPECT_TRUE(loaded()->cordel->paginas->at(0)->texto.endsWith(QStringLiteral("Cantoria")));
    // Coming back from the settings must leave the carousel on the inner page it was showing.
    EXPECT_EQ(page->carousel()->currentIndex(), 1);
    shot(&view, "09_editor_back");

    // The cover-sheet preview of the booklet being edited, rasterized for real.
    auto* preview = new CordelPdfPreviewPage(app().context(), *loaded()->cordel, TipoEnum::capa,
                                             std::nullopt, std::nullopt);
    app().screens().push(preview);
    // Allows up to a minute, because the cover is rasterized for real.
    ASSERT_TRUE(test::waitUntil([&] { return !preview->isLoading(); }, 60000));
    // The streamed message is evaluated only when the check fails, that is, only when errorText
    // holds a value, so the dereference is reached only then.
    EXPECT_FALSE(preview->errorText()) << preview->errorText()->toStdString();
    EXPECT_GT(preview->pageCount(), 0);
    QTest::qWait(300);
    shot(&view, "10_cover_preview");
    app().screens().pop();
    // Deferred deletions are flushed while waiting, as the program's own loop would do, until the
    // home screen is back on top.
    ASSERT_TRUE(test::waitWithDeletes([&] { return home() != nullptr; }));
    shot(&view, "11_editor_after_preview");

    // "Salvar Como" through the file dialog, another booklet, then the saved one again: the
    // typed verse is in the file.
    const QString saved = storage + QStringLiteral("/cantoria.crd");
    files->answer(saved);
    page->salvarComoCrd();
    ASSERT_TRUE(test::waitUntil(
        [&] { return loaded() && loaded()->cordel->path == saved && QFileInfo::exists(saved); },
        10000));
    QTest::qWait(300);
    shot(&view, "12_saved_as");
    // Answers the next file prompt with `path`, opens it through the editor page, and reports
    // whether the store loaded that path within ten seconds.
    const auto openInEditor = [&](const QString& path) {
        files->answer(path);
        page->abrirCrd();
        return test::waitUntil([&] { return loaded() && loaded()->cordel->path == path; }, 10000);
    };
    // Another booklet is opened first, so reopening `saved` reads it back from the file instead of
    // keeping the edited state.
    ASSERT_TRUE(openInEditor(storage + QStringLiteral("/Novo_Cordel.crd")));
    ASSERT_TRUE(openInEditor(saved));
    EXPECT_TRUE(loaded()->cordel->paginas->at(0)->texto.endsWith(QStringLiteral("Cantoria")));
    QTest::qWait(300);
    shot(&view, "13_reopened");

    // Papiro mode and back, three stanzas a page: the verse stays in the booklet.
    page->entrarModoPapiro(loaded()->cordel);
    ASSERT_TRUE(test::waitUntil([&] { return page->isPapiroMode(); }));
    QTest::qWait(300);
    shot(&view, "14_papiro");
    page->retornarModoConvencional(loaded()->cordel);
    QDialog* estrofes = nullptr;
    // The dialog is matched by its class name string. If several visible dialogs match, the last
    // one found is kept.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w);
                d && d->isVisible() &&
                w->metaObject()->className() == QByteArray("trovaleza::EstrofesPorPaginaDialog"))
                estrofes = d;
        return estrofes != nullptr;
    }));
    shot(estrofes, "15_estrofes_dialog");
    // Clicks every button labelled Confirmar in the dialog, which accepts it with its preset
    // choice.
    for (auto* button : estrofes->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Confirmar"))
            button->click();
    ASSERT_TRUE(test::waitUntil([&] { return !page->isPapiroMode(); }, 10000));
    // Every page is searched, because the stanzas are spread over pages again on leaving papiro
    // mode and the verse may move.
    bool kept = false;
    for (const auto& pagina : *loaded()->cordel->paginas)
        kept = kept || pagina->texto.contains(QStringLiteral("Cantoria"));
    EXPECT_TRUE(kept);
    QTest::qWait(300);
    shot(&view, "16_after_papiro");
}

} // namespace
