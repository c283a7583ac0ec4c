/*
 * Drives ProjectsPage, the library screen, through a ScreenHarness with real settings and editor
 * stores over temporary folders. Each test first writes config.json and any packages, then open()
 * builds the page, shows it and waits for the settings load and the folder scan before asserting.
 * Checks go through visible label texts, the visible cards and the tabs recorded by the page's
 * navigation callback. ProjectsPageTestAccess exposes the page's own search field, tab bar, search
 * box and veil for input and visibility checks. ProjectsDownloadTest adds a loopback HTTP server
 * that serves a feed and packages, for the download flow, its snack-bar reports and its error
 * paths.
 */
#include "presentation/pages/library/projects_page.h"

#include "data/repositories/cordel_repository.h"
#include "presentation/dialogs/metadata_dialog.h"
#include "presentation/kit/icons.h"
#include "presentation/pages/library/library_dialogs.h"
#include "presentation/pages/library/package_fixtures.h"
#include "presentation/pages/library/project_card.h"
#include "presentation/pages/library/screen_harness.h"
#include "support/loopback_http_server.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace trovaleza {

// Hands tests the page's inner widgets so they can type, switch tabs and check visibility without
// searching the widget tree.
class ProjectsPageTestAccess {
public:
    static QLineEdit* search(ProjectsPage& page) { return page.m_search; }
    static QTabBar* tabs(ProjectsPage& page) { return page.m_tabs; }
    static QWidget* searchBox(ProjectsPage& page) { return page.m_searchBox; }
    static QWidget* veil(ProjectsPage& page) { return page.m_veil; }
};

} // namespace trovaleza

using namespace trovaleza;
using namespace trovaleza::test;
using Access = ProjectsPageTestAccess;

namespace {

// File name of the example package that an empty storage folder receives on the Baixados tab.
const char* kExample = "Trovaleza_ontem_hoje_e_sempre.crd";

// Each test gets a fresh harness with its own temporary folders, a page pointer set by open(), and
// the list of tabs the page asked to navigate to.
class ProjectsPageTest : public ::testing::Test {
protected:
    // How long reading a few packages on a worker may take: seconds on a busy machine under the
    // sanitizers. A wait ends as soon as what it waits for is there.
    static constexpr int kReadMs = 60000;

    // `scanMs`: how long the folder's scan may take (a large library takes longer).
    ProjectsPage& open(json::Json config, int scanMs = kReadMs) {
        // config.json has to be on disk before the page exists, because the settings store is made
        // by the screen and loads the file at that point.
        h.writeConfig(std::move(config));
        // The callback only records the requested tab, so tests can assert navigations such as {1}
        // after a card is opened.
        page = new ProjectsPage(h.context, [this](int tab) { navigations << tab; });
        h.show(page);
        EXPECT_TRUE(h.waitLoaded());
        // EXPECT rather than ASSERT, because gtest's ASSERT can only be used in a function
        // returning void. A timeout is recorded as a failure and the test carries on with the
        // page.
        EXPECT_TRUE(waitUntil([&] { return page->projects() && !page->isScanning(); }, scanMs));
        return *page;
    }
    // Points StoragePath at the harness folder. Tests create that folder themselves when they need
    // it.
    ProjectsPage& openOnStorage(int scanMs = kReadMs) {
        return open({{"StoragePath", h.storage.toStdString()}}, scanMs);
    }

    void selectTab(int tab) {
        Access::tabs(*page)->setCurrentIndex(tab);
        // One event-loop pass lets the page react to the tab change before the next check.
        QApplication::processEvents();
    }
    void search(const QString& text) {
        Access::search(*page)->setText(text);
        // Same pass as in selectTab, so the filter reacts to the new text before the next check.
        QApplication::processEvents();
    }
    QStringList titles() {
        // Titles of the visible cards in the page's order, so tests can compare exact sequences
        // such as {"Modelo Clássico", "Modelo Baixado"}.
        QStringList list;
        for (const ProjectCard* card : page->visibleCards())
            list << card->cordel().titulo();
        return list;
    }
    bool shows(const QString& text) { return visibleTexts(page).contains(text); }
    // Waits for the "Recentes" cards to be read.
    bool recentesRead() {
        return waitUntil(
            [&] {
                // Either outcome ends the wait: some cards were read, or the Recentes empty text
                // is showing.
                return !page->visibleCards().empty() || shows("Nenhum cordel aberto recentemente.");
            },
            kReadMs);
    }

    // Own package, a template, and a downloaded template.
    void fillStorage() {
        // Three cases. An own project with a thumbnail at the top level, a template without a
        // thumbnail at the top level, and a template with a thumbnail in the baixados subfolder.
        // The tests below expect Meus Cordéis to show only the first, Modelos both templates, and
        // Baixados the downloaded one.
        writePackage(h.storage + "/peleja.crd", {.titulo = "A Peleja do Sertão",
                                                 .autor = "João da Silva",
                                                 .thumbColor = QColor(0xC6, 0x28, 0x28)});
        writePackage(h.storage + "/modelo_classico.crd",
                     {.titulo = "Modelo Clássico", .autor = "Trovaleza", .isTemplate = true});
        writePackage(h.storage + "/baixados/modelo_baixado.crd",
                     {.titulo = "Modelo Baixado",
                      .autor = "Maria",
                      .isTemplate = true,
                      .thumbColor = QColor(0x28, 0x5C, 0xC6)});
    }

    ScreenHarness h;
    ProjectsPage* page = nullptr;
    QList<int> navigations;
};

// A missing storage path must produce empty texts on every tab, and opening the page must not
// create the folder.
TEST_F(ProjectsPageTest, AMissingStorageFolderShowsNoProjectOnEveryListingTab) {
    open({{"StoragePath", (h.storage + "/nao_existe").toStdString()}});
    // Checks the parent folder, so no part of the path was created.
    EXPECT_FALSE(QDir(h.storage).exists()); // nothing was created
    // Tabs 0, 2 and 3 list the storage folder. Tab 1 is Recentes, which lists the config's recent
    // files and has its own empty text.
    for (int tab : {0, 2, 3}) {
        selectTab(tab);
        EXPECT_TRUE(shows("Nenhum projeto encontrado.")) << tab;
        EXPECT_TRUE(shows("Verifique o caminho de armazenamento nas configurações.")) << tab;
    }
    // With nothing listed the search box is hidden. In the next test it is visible once one card
    // exists.
    EXPECT_FALSE(Access::searchBox(*page)->isVisibleTo(page));
    selectTab(1);
    EXPECT_TRUE(shows("Nenhum cordel aberto recentemente."));
    // Without catalogue sources there is no download button.
    EXPECT_FALSE(toolButtonWithTip(page, "Baixar de Fontes Externas")->isVisibleTo(page));
    EXPECT_TRUE(toolButtonWithTip(page, "Recarregar")->isVisibleTo(page));
    EXPECT_TRUE(toolButtonWithTip(page, "Novo Cordel")->isVisibleTo(page));
}

TEST_F(ProjectsPageTest, AnEmptyStorageFolderGetsTheExampleOnBaixados) {
    QDir().mkpath(h.storage);
    openOnStorage();
    EXPECT_TRUE(shows("Nenhum cordel autoral criado."));
    selectTab(ProjectsPage::Modelos);
    EXPECT_TRUE(shows("Nenhum modelo salvo."));
    selectTab(ProjectsPage::Baixados);
    ASSERT_EQ(page->visibleCards().size(), 1u);
    EXPECT_EQ(QFileInfo(page->visibleCards()[0]->cordel().path()).fileName(), kExample);
    EXPECT_TRUE(Access::searchBox(*page)->isVisibleTo(page));
    // The search field's glass is the program's own line icon, not the system theme's.
    const QList<QAction*> inField = Access::search(*page)->actions();
    ASSERT_FALSE(inField.isEmpty());
    EXPECT_EQ(inField.first()->icon().pixmap(16, 16).toImage(),
              icons::get("search", theme::scheme().onSurfaceVariant).pixmap(16, 16).toImage());
}

// The search is case-insensitive and checks both fields: "SILVA" matches the author João da Silva,
// and "baixado" matches the title Modelo Baixado. The search text stays in place when the tab
// changes.
TEST_F(ProjectsPageTest, SubTabsFilterCardsAndTheSearchMatchesTitleOrAuthor) {
    fillStorage();
    openOnStorage();
    EXPECT_EQ(titles(), QStringList{"A Peleja do Sertão"});
    selectTab(ProjectsPage::Modelos);
    EXPECT_EQ(titles(), (QStringList{"Modelo Clássico", "Modelo Baixado"}));
    for (const ProjectCard* card : page->visibleCards())
        EXPECT_NE(card->findChild<QLabel*>("TemplateBadge"), nullptr);
    selectTab(ProjectsPage::Baixados);
    EXPECT_TRUE(titles().contains("Modelo Baixado"));
    EXPECT_FALSE(titles().contains("A Peleja do Sertão"));
    saveScreenshot(&h.window, "library_cards");

    selectTab(ProjectsPage::MeusCordeis);
    search("SILVA");
    EXPECT_EQ(titles(), QStringList{"A Peleja do Sertão"});
    // Set on Meus Cordéis and checked on Modelos, which shows that the search applies across tab
    // switches.
    search("baixado");
    selectTab(ProjectsPage::Modelos);
    EXPECT_EQ(titles(), QStringList{"Modelo Baixado"});

    // A term that matches nothing replaces the no-project texts with the no-match texts on every
    // listing tab.
    search("xyz");
    for (int tab : {0, 2, 3}) {
        selectTab(tab);
        EXPECT_TRUE(shows("Nenhum projeto correspondente encontrado.")) << tab;
        EXPECT_TRUE(shows("Tente buscar por outro termo.")) << tab;
    }
}

// These expectations fit a 16 px gap and the fewest columns of at most 220 px each. 456 = 2×220 +
// 16 still fits two columns, while 457 gives (457−16)/2 = 220.5 per column and so needs three.
TEST_F(ProjectsPageTest, GridColumnsAreAtMost220WideWithCellsOfAspect065) {
    EXPECT_EQ(ProjectGridGeometry::columns(700), 4);
    EXPECT_EQ(ProjectGridGeometry::columns(220), 1);
    EXPECT_EQ(ProjectGridGeometry::columns(456), 2);
    EXPECT_EQ(ProjectGridGeometry::columns(457), 3);
    const std::vector<QRect> cells = ProjectGridGeometry::cells(700, 5);
    ASSERT_EQ(cells.size(), 5u);
    // Four cells of 163 plus three 16 px gaps fill 700 (652 + 48). The height 251 is 163/0.65 ≈
    // 250.8, rounded.
    EXPECT_EQ(cells[0], QRect(0, 0, 163, 251));
    EXPECT_EQ(cells[1].x(), 179);
    // The fourth cell starts at 3×179 = 537 and ends at 537 + 163 − 1 = 699, the grid's last
    // pixel.
    EXPECT_EQ(cells[3].right(), 699);
    // The fifth cell wraps to a second row at y = 251 + 16 = 267.
    EXPECT_EQ(cells[4].topLeft(), QPoint(0, 267));

    // The page's grid follows the same rule.
    fillStorage();
    openOnStorage();
    selectTab(ProjectsPage::Modelos);
    // A window in which the grid is 700 px wide.
    QApplication::processEvents();
    // Changes the window width by the grid's excess over 700. The ASSERT below confirms that the
    // grid took exactly that width.
    h.window.resize(h.window.width() - (page->grid()->width() - 700), h.window.height());
    QApplication::processEvents();
    ASSERT_EQ(page->grid()->width(), 700);
    ASSERT_EQ(page->visibleCards().size(), 2u);
    // The second template card sits exactly where cells[1] of the static geometry puts it.
    EXPECT_EQ(page->visibleCards()[1]->geometry(), QRect(179, 0, 163, 251));
}

// The file names are zero-padded, so they sort as 0000_quebrada, then c0000 to c0999, then
// zz_sem_figura. That puts the broken card at index 0, the first real thumbnail at index 1, and
// the card without a thumbnail last.
TEST_F(ProjectsPageTest, AThousandPackagesComeInWithoutHoldingTheWindowAndDecodeWhatIsInView) {
    constexpr int kCount = 1000;
    for (int i = 0; i < kCount; ++i)
        writePackage(h.storage + QStringLiteral("/c%1.crd").arg(i, 4, 10, QLatin1Char('0')),
                     {.titulo = QStringLiteral("Cordel %1").arg(i, 4, 10, QLatin1Char('0')),
                      .thumbColor = QColor::fromHsv(i % 360, 160, 200)});
    // The only package without a thumbnail entry. Its name sorts after all the others.
    writePackage(h.storage + QStringLiteral("/zz_sem_figura.crd"), {.titulo = "Sem Figura"});
    {
        // Unreadable thumbnail bytes: the card falls back to the icon.
        std::vector<zip::MemoryEntry> entries{
            {.name = "projeto.json", .data = json::dumpCompact(CordelModel::vazio().toJson())},
            {.name = "thumb.png", .data = "não é png"}};
        // Built by hand because packageBytes always writes a valid PNG, whereas here the thumbnail
        // entry holds plain text.
        writeFile(h.storage + QStringLiteral("/0000_quebrada.crd"), zip::buildArchive(entries));
    }

    // The longest time between two turns of the event loop while the library comes in.
    QElapsedTimer sinceTurn;
    // A zero-interval timer fires once per event-loop turn. Each firing stores the longest gap
    // since the previous one, which measures how long the window was held.
    qint64 longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTurn.restart()); });
    sinceTurn.start();
    turns.start();
    // Twice the usual allowance for the scan, given a thousand packages.
    openOnStorage(120000);
    ASSERT_TRUE(waitUntil(
        [&] { return page->allCardsShown() && page->visibleCards().size() == kCount + 2u; },
        120000));
    const auto cards = page->visibleCards();
    // cards[1] is c0000, the first card with a readable thumbnail, at the top of the view.
    ASSERT_TRUE(waitUntil([&] { return cards[1]->showsThumbnail(); }, 20000));
    turns.stop();
    // Fails if the event loop went a full second without turning while the library loaded.
    EXPECT_LT(longest, 1000) << "ms without an event-loop turn";

    // The listing holds no thumbnail bytes: each card reads its own when it comes into view.
    for (const CordelMetadata& card : *page->projects())
        ASSERT_FALSE(card.thumbnail()) << card.path().toStdString();
    // The broken thumbnail leaves the card neither showing nor wanting a picture.
    EXPECT_FALSE(cards[0]->showsThumbnail()); // the broken one
    EXPECT_FALSE(cards[0]->wantsThumbnail());
    EXPECT_FALSE(cards.back()->wantsThumbnail()); // none in the package
    // Decoded at the card's size, and only for what is in view or near it.
    EXPECT_FALSE(cards[kCount - 1]->showsThumbnail());
    const QPixmap shown = cards[1]->findChild<QLabel*>(QStringLiteral("Thumbnail"))->pixmap();
    const QSize area = cards[1]->thumbnailArea();
    // The picture is scaled to fit the card's area while keeping its shape. One side fills the
    // area exactly, and the width never exceeds it.
    EXPECT_TRUE(shown.width() == area.width() || shown.height() == area.height());
    EXPECT_LE(shown.width(), area.width());
    test::saveScreenshot(&h.window, QStringLiteral("library_thousand"));

    // Scrolling down brings the thumbnails of the cards that come into view.
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // The scroll range follows the grid's height one layout pass late: scroll again until at the
    // end.
    QScrollBar* bar = scroll->verticalScrollBar();
    // Setting the value on every poll follows the scroll bar's maximum as it grows with late
    // layout passes, until the last card is in view.
    EXPECT_TRUE(waitUntil(
        [&] {
            bar->setValue(bar->maximum());
            return cards[kCount - 1]->showsThumbnail();
        },
        20000));
    // A card in the middle is far from both ends, so it stays undecoded.
    EXPECT_FALSE(cards[kCount / 2]->showsThumbnail());
    // The pictures of the cards left far above are let go, and come back when scrolled to.
    EXPECT_FALSE(cards[1]->showsThumbnail());
    // The card released its picture but still wants one. Scrolling back to the top decodes it
    // again.
    EXPECT_TRUE(cards[1]->wantsThumbnail());
    bar->setValue(0);
    EXPECT_TRUE(waitUntil([&] { return cards[1]->showsThumbnail(); }, 20000));
}

// Recentes keeps the config's order and silently skips a path that does not exist and a file that
// is not a zip.
TEST_F(ProjectsPageTest, RecentesShowsReadablePackagesInOrderAndSkipsDeletedOnes) {
    fillStorage();
    const QString gone = h.storage + "/apagado.crd";
    // Falls back to an empty path if the write fails, so the recent list always holds four
    // entries.
    const QString notZip =
        writeFile(h.storage + "/quebrado.crd", "nada") ? h.storage + "/quebrado.crd" : "";
    open({{"StoragePath", h.storage.toStdString()},
          {"Recentes", json::Json::array({(h.storage + "/modelo_classico.crd").toStdString(),
                                          gone.toStdString(), notZip.toStdString(),
                                          (h.storage + "/peleja.crd").toStdString()})}});
    selectTab(ProjectsPage::Recentes);
    ASSERT_TRUE(recentesRead());
    EXPECT_EQ(titles(), (QStringList{"Modelo Clássico", "A Peleja do Sertão"}));
    // The search also filters Recentes and uses the same no-match text.
    search("zzz");
    EXPECT_TRUE(
        waitUntil([&] { return shows("Nenhum projeto correspondente encontrado."); }, kReadMs));

    // Every recent file gone: the empty text.
    QFile::remove(h.storage + "/modelo_classico.crd");
    QFile::remove(h.storage + "/peleja.crd");
    search("");
    EXPECT_TRUE(waitUntil([&] { return shows("Nenhum cordel aberto recentemente."); }, kReadMs));
}

// Clicking a template opens it as a new booklet. It has no path and the template flag is cleared,
// but it keeps the template's title.
TEST_F(ProjectsPageTest, OpeningATemplateCardStartsAnUnsavedBookletOnTheEditorTab) {
    fillStorage();
    openOnStorage();
    selectTab(ProjectsPage::Modelos);
    const ProjectCard* card = page->visibleCards()[0];
    // visibleCards() returns const pointers, while QTest::mouseClick needs a non-const widget. The
    // point (40, 40) lies inside the card.
    QTest::mouseClick(const_cast<ProjectCard*>(card), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(navigations, QList<int>{1});
    ASSERT_TRUE(waitUntil([&] { return h.editor().stateAs<EditorCarregado>() != nullptr; }));
    const CordelPtr cordel = h.editor().stateAs<EditorCarregado>()->cordel;
    EXPECT_FALSE(cordel->path.has_value()); // a new, unsaved booklet
    EXPECT_FALSE(cordel->isTemplate);
    EXPECT_EQ(cordel->capa->titulo, "Modelo Clássico");
    // Opening never adds a recent file here: the editor does.
    EXPECT_FALSE(h.readConfig().contains("Recentes") && !h.readConfig()["Recentes"].empty());
}

// Card 0 on Meus Cordéis is the peleja package. Its information button opens a details dialog
// without navigating, and the dialog's button then opens the package at its path.
TEST_F(ProjectsPageTest, TheDetailsDialogListsTheCardAndOpensIt) {
    fillStorage();
    openOnStorage();
    const ProjectCard* card = page->visibleCards()[0];
    card->infoButton()->click();
    QDialog* dialog = dialogTitled(&h.window, "Detalhes do Cordel");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(navigations.isEmpty()); // the information button does not open the package
    const QStringList texts = visibleTexts(dialog);
    // Each caption and each value is its own label, so they are looked up separately.
    for (const char* text : {"Título: ", "A Peleja do Sertão", "Autor: ", "João da Silva",
                             "Tipo: ", "Projeto", "Caminho: "})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(texts.contains(h.storage + "/peleja.crd"));
    saveScreenshot(dialog, "library_details_dialog");

    buttonWithText(dialog, "Abrir no Editor")->click();
    EXPECT_TRUE(waitUntil([&] { return navigations == QList<int>{1}; }));
    ASSERT_TRUE(waitUntil([&] { return h.editor().stateAs<EditorCarregado>() != nullptr; }));
    EXPECT_EQ(h.editor().stateAs<EditorCarregado>()->cordel->path, h.storage + "/peleja.crd");
}

// Default font and margins go into the config. The dialog's title and the comma-separated authors
// "Ana, Bia" come out as docTitulo and the list {"Ana", "Bia"}.
TEST_F(ProjectsPageTest, NovoCordelStartsABookletFromTheMetadataDialog) {
    QDir().mkpath(h.storage);
    open({{"StoragePath", h.storage.toStdString()},
          {"DefaultFonteMiolo", "Oswald"},
          {"DefaultPageMarginLeftPercent", 12.5},
          {"DefaultPageMarginTopPercent", 7.0}});
    toolButtonWithTip(page, "Novo Cordel")->click();
    auto* dialog = qobject_cast<MetadataDialog*>(dialogTitled(page, "Novo Cordel - Metadados"));
    ASSERT_NE(dialog, nullptr);
    dialog->tituloField()->setText("Peleja Nova");
    dialog->autoresField()->setText("Ana, Bia");
    dialog->confirmarButton()->click();
    ASSERT_TRUE(waitUntil([&] { return navigations == QList<int>{1}; }));
    ASSERT_TRUE(waitUntil([&] { return h.editor().stateAs<EditorCarregado>() != nullptr; }));
    const CordelPtr cordel = h.editor().stateAs<EditorCarregado>()->cordel;
    EXPECT_EQ(cordel->docTitulo, "Peleja Nova");
    EXPECT_EQ(cordel->docAutores, (QStringList{"Ana", "Bia"}));
    // The font and margins travel with the event; over the shipped blank package the editor
    // keeps the package's own.

    // Cancelled: nothing happens.
    toolButtonWithTip(page, "Novo Cordel")->click();
    dialog = qobject_cast<MetadataDialog*>(dialogTitled(page, "Novo Cordel - Metadados"));
    ASSERT_NE(dialog, nullptr);
    dialog->cancelarButton()->click();
    // A short wait lets any queued reaction to the cancel run. The list still holds only the first
    // navigation.
    QTest::qWait(20);
    EXPECT_EQ(navigations, QList<int>{1});
}

// A new refresh counter value lists the folder again and selects the initial tab at once. The new
// package shows up only after the listing finishes.
TEST_F(ProjectsPageTest, ARaisedCounterListsAgainAndSelectsTheInitialTab) {
    fillStorage();
    openOnStorage();
    selectTab(ProjectsPage::Baixados);
    writePackage(h.storage + "/novo.crd", {.titulo = "Novo Achado"});
    page->setInitialTab(0);
    page->setRefreshCounter(1);
    // The tab switch is immediate, while the rescan finishes later.
    EXPECT_EQ(page->currentTab(), 0);
    ASSERT_TRUE(waitUntil([&] { return titles().contains("Novo Achado"); }));

    // The same counter again changes nothing; a new initial tab alone is selected.
    page->setRefreshCounter(1);
    EXPECT_FALSE(page->isScanning());
    page->setInitialTab(2);
    EXPECT_EQ(page->currentTab(), 2);
}

// The server answers 404 to everything except the feed and /pkg/novo.crd, including the feed's own
// antigo.crd. So "Cordel Antigo" can only count as present when presentPackage() has already
// written it.
class ProjectsDownloadTest : public ProjectsPageTest {
protected:
    // A feed listing one new and one present package; "/falha.json" answers 404.
    LoopbackHttpServer server{[this](const LoopbackHttpServer::Request& r) {
        if (r.target == "/feed.json") {
            const QString base = server.url().toString();
            // The feed's package URLs point back at this server through its base URL.
            const QString feed = QStringLiteral(R"({"nome": "Acervo", "cordeis": [
                {"titulo": "Cordel Novo", "url": "%1/pkg/novo.crd"},
                {"titulo": "Cordel Antigo", "url": "%1/pkg/antigo.crd"}]})")
                                     .arg(base);
            return LoopbackHttpServer::Response{.body = feed.toUtf8()};
        }
        if (r.target == "/pkg/novo.crd")
            return LoopbackHttpServer::Response{
                .body = packageBytes({.titulo = "Cordel Novo", .autor = "Zé"}),
                .contentType = "application/octet-stream"};
        return LoopbackHttpServer::Response{.status = 404, .body = "nao"};
    }};

    json::Json config(const QStringList& feeds) {
        json::Json list = json::Json::array();
        for (const QString& feed : feeds)
            list.push_back((server.url().toString() + feed).toStdString());
        return {{"StoragePath", h.storage.toStdString()}, {"FontesCordelsRemotas", list}};
    }
    void presentPackage() {
        // Placed in baixados, where downloads land, so the feed's second entry is counted as
        // already present instead of being fetched.
        writePackage(h.storage + "/baixados/antigo.crd", {.titulo = "Cordel Antigo"});
    }
};

// While a run is going, the page reports syncing and shows the veil, and Recarregar stays enabled.
// The snack bar then reports the counts, the page switches to Baixados and the new package is
// listed.
TEST_F(ProjectsDownloadTest, ReportsDownloadedAndPresentPackagesThenShowsBaixados) {
    presentPackage();
    open(config({"/feed.json"}));
    QAbstractButton* download = toolButtonWithTip(page, "Baixar de Fontes Externas");
    ASSERT_TRUE(download->isVisibleTo(page));
    download->click();
    EXPECT_TRUE(page->isSyncing());
    EXPECT_TRUE(Access::veil(*page)->isVisible());
    EXPECT_TRUE(toolButtonWithTip(page, "Recarregar")->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !page->isSyncing(); }, 10000));
    EXPECT_EQ(snackText(h.window), "Download concluído: 1 baixado(s), 1 já existente(s).");
    EXPECT_EQ(page->currentTab(), ProjectsPage::Baixados);
    EXPECT_FALSE(Access::veil(*page)->isVisible());
    EXPECT_TRUE(QFile::exists(h.storage + "/baixados/novo.crd"));
    EXPECT_TRUE(waitUntil([&] { return titles().contains("Cordel Novo"); }));
    EXPECT_EQ(page->syncStatus(), "Sincronização concluída!");
}

// The warning's reason is read on the bar, below the counts.
TEST_F(ProjectsDownloadTest, AFeedThatCannotBeReadAddsOneWarningAndShowsWhy) {
    presentPackage();
    // The second feed answers 404. It adds "(1 aviso(s))" and a reason line to the summary, and
    // the bar keeps its normal colour.
    open(config({"/feed.json", "/falha.json"}));
    toolButtonWithTip(page, "Baixar de Fontes Externas")->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isSyncing(); }, 10000));
    const QString falha = server.url("/falha.json");
    EXPECT_EQ(snackText(h.window),
              "Download concluído: 1 baixado(s), 1 já existente(s). (1 aviso(s))\nErro na fonte " +
                  falha + ": Falha ao obter feed (" + falha + "): Código 404");
    EXPECT_FALSE(snackIsError(h.window));
    // One reason is all there is: no button to list them.
    EXPECT_EQ(SnackBar::current(&h.window)->findChild<QPushButton*>("SnackBarAction"), nullptr);
}

// Every source failed: the bar says plainly that nothing came, in red, with the first reason
// painted on it and a button that lists every reason.
TEST_F(ProjectsDownloadTest, ARunThatGetsNothingSaysSoAndListsEveryReason) {
    // Both paths fall through to the server's 404, so no feed can be read and no package is
    // fetched.
    open(config({"/falha.json", "/pkg/sumido.json"}));
    toolButtonWithTip(page, "Baixar de Fontes Externas")->click();
    ASSERT_TRUE(waitUntil([&] { return !page->isSyncing(); }, 10000));
    const QString first = "Erro na fonte " + server.url("/falha.json") + ": Falha ao obter feed (" +
                          server.url("/falha.json") + "): Código 404";
    const QString second = "Erro na fonte " + server.url("/pkg/sumido.json") +
                           ": Falha ao obter feed (" + server.url("/pkg/sumido.json") +
                           "): Código 404";
    EXPECT_EQ(snackText(h.window), "Nenhum cordel pôde ser baixado.\n" + first);
    EXPECT_TRUE(snackIsError(h.window));
    SnackBar* bar = SnackBar::current(&h.window);
    ASSERT_NE(bar, nullptr);
    // A run that gets nothing keeps its bar up for at least ten seconds.
    EXPECT_GE(bar->durationMs(), 10000); // time to read a reason
    saveScreenshot(&h.window, "library_download_nothing");
    // The reason's line is painted: white text on the red bar below the summary's line.
    const QImage shown = bar->grab().toImage();
    auto* label = bar->findChild<QLabel*>();
    // The reason is the label's second line, so the lower half of the label is scanned.
    const QRect reasonLine(label->geometry().left(), label->geometry().center().y(),
                           label->width(), label->height() / 2);
    int ink = 0;
    for (int y = reasonLine.top(); y <= reasonLine.bottom(); ++y)
        for (int x = reasonLine.left(); x <= reasonLine.right(); ++x)
            ink += qGray(shown.pixel(x * shown.width() / bar->width(),
                                     y * shown.height() / bar->height())) > 200;
    EXPECT_GT(ink, 50) << "no text painted where the reason should be";

    // The button's text carries the number of warnings, here two.
    QAbstractButton* all = buttonWithText(bar, "Ver os 2 avisos");
    ASSERT_NE(all, nullptr);
    all->click();
    QDialog* dialog = dialogTitled(&h.window, "Avisos do Download");
    ASSERT_NE(dialog, nullptr);
    QStringList listed;
    for (const QLabel* line : dialog->findChildren<QLabel*>("Aviso"))
        listed << line->text();
    // Each warning is its own "Aviso" label, with a bullet, in the order the feeds were
    // configured.
    EXPECT_EQ(listed, QStringList({"\u2022 " + first, "\u2022 " + second}));
    // Two reasons fit without a scroll bar once the dialog is laid out.
    EXPECT_TRUE(waitUntil([&] {
        return !dialog->findChild<QScrollArea*>()->verticalScrollBar()->isVisible();
    }));
    saveScreenshot(dialog, "library_download_warnings");
    buttonWithText(dialog, "Fechar")->click();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    QTest::qWait(20); // the dialog's wait ends on the next event-loop pass
}

TEST_F(ProjectsDownloadTest, ASecondPressDuringARunStartsNothing) {
    open(config({"/feed.json"}));
    server.setHeld(true);
    QAbstractButton* download = toolButtonWithTip(page, "Baixar de Fontes Externas");
    download->click();
    // The held server has received the feed request but answers nothing yet, so the run is still
    // going.
    ASSERT_TRUE(waitUntil([&] { return server.waiting() == 1; }));
    download->click(); // the title bar stays usable, but a second run does not start
    QTest::qWait(100);
    EXPECT_EQ(server.waiting(), 1);
    server.setHeld(false);
    ASSERT_TRUE(waitUntil([&] { return !page->isSyncing(); }, 10000));
    // The second click added no requests. The feed, novo.crd and antigo.crd (404 here, since
    // nothing was placed in baixados) make three.
    EXPECT_EQ(server.requests().size(), 3); // one feed, two packages
}

TEST_F(ProjectsDownloadTest, ADownloadFolderThatCannotBeMadeShowsTheErrorDialog) {
    // The storage path is a file, so the baixados folder cannot be created beneath it.
    writeFile(h.storage, "um arquivo, não uma pasta");
    open(config({"/feed.json"}));
    toolButtonWithTip(page, "Baixar de Fontes Externas")->click();
    QDialog* dialog = dialogTitled(&h.window, "Erro ao Baixar Fontes", 10000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(page->isSyncing());
    const QString message = dialog->findChild<QLabel*>("MensagemErro")->text();
    EXPECT_FALSE(message.isEmpty());
    // The dialog shows a readable message rather than a raw exception prefix.
    EXPECT_FALSE(message.contains("Exception: "));
    buttonWithText(dialog, "OK")->click();
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    QTest::qWait(20); // the dialog's wait ends on the next event-loop pass
}

TEST_F(ProjectsDownloadTest, WithoutStorageFolderTheDownloadSaysSo) {
    open(config({"/feed.json"}));
    // Clears the storage path through the settings store after the page is open, so the page
    // itself has to notice the change.
    h.settings().add(UpdateSettings{.settings = h.current().copyWith({.storagePath = QString()})});
    ASSERT_TRUE(waitUntil([&] { return h.current().storagePath.isEmpty(); }));
    toolButtonWithTip(page, "Baixar de Fontes Externas")->click();
    EXPECT_EQ(snackText(h.window), "Diretório de armazenamento não configurado.");
    EXPECT_FALSE(page->isSyncing());
    // The check happens before any feed is fetched, so the server received no requests.
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
