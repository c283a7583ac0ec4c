/*
 * Drives the feed generator page inside a test window, with a fake file chooser answering its
 * folder and save dialogs, and checks what the page lists, copies, saves and reports. Each test
 * writes package files into a temporary folder, opens the page on that folder or on none, and
 * waits for the asynchronous scan to settle before reading items, visible texts and the snack bar.
 * A test-access class swaps the page's scan coroutine, so a test can hold scans open or make them
 * throw. Separate tests check the preview dialog and the monospaced font it picks.
 */
#include "presentation/pages/feed_generator/feed_generator_page.h"

#include "core/log/log.h"

#include "presentation/pages/feed_generator/feed_preview_dialog.h"
#include "presentation/pages/library/package_fixtures.h"
#include "presentation/pages/library/screen_test_support.h"
#include "support/test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <QCoro/QCoroTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>

namespace trovaleza {

// Reaches into the page's private scan function; scans started after the swap run the replacement,
// while one already running keeps the old one.
class FeedGeneratorPageTestAccess {
public:
    static void setScan(FeedGeneratorPage& page, FeedGeneratorPage::Scan scan) {
        page.m_scan = std::move(scan);
    }
};

} // namespace trovaleza

using namespace trovaleza;
using namespace trovaleza::test;

namespace {

using Service = CordelRemoteSourceService;

class FeedGeneratorPageTest : public ::testing::Test {
protected:
    // A temporary folder that failed to be created would make every package write fail, so the
    // test stops here instead.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        applyTheme();
        window.resize(720, 900);
    }

    // The page is parented to the window, which deletes it. Members are destroyed in reverse
    // order, so the window and its page go before the fake chooser and the folder they use.
    FeedGeneratorPage& open(std::optional<QString> initialFolder) {
        page = new FeedGeneratorPage(std::move(initialFolder), files, &window);
        window.setCentralWidget(page);
        window.show();
        return *page;
    }

    // One package has every field and the other has an empty author and no genre, so the list
    // shows both the real labels and the fallback texts.
    void addTwoPackages() {
        writePackage(folder.filePath("a_peleja.crd"),
                     {.titulo = "A Peleja", .autor = "João da Silva", .genero = "Peleja"});
        writePackage(folder.filePath("b_romance.crd"), {.titulo = "O Romance", .autor = ""});
    }

    QLineEdit* edit(const char* name) { return page->findChild<QLineEdit*>(name); }

    QTemporaryDir folder;
    FakeFileChooser files;
    TestWindow window;
    FeedGeneratorPage* page = nullptr;
};

TEST_F(FeedGeneratorPageTest, ListsTheInitialFolderAtOnceAndCopiesTheFeedText) {
    addTwoPackages();
    open(folder.path());
    // Even an initial folder is scanned asynchronously, so items are read only once scanning has
    // stopped.
    ASSERT_TRUE(waitUntil([&] { return !page->isScanning(); }));

    ASSERT_EQ(page->items().size(), 2);
    // The first item is the a_peleja file, and its URL is the page's base address followed by the
    // file name.
    EXPECT_EQ(page->items()[0].url, "https://example.com/cordeis/a_peleja.crd");
    const QStringList shown = visibleTexts(page);
    // The section header carries the item count in parentheses.
    EXPECT_TRUE(shown.contains("3. Cordéis Identificados (2)"));
    // Each listed package is shown with its position number.
    EXPECT_TRUE(shown.contains("1"));
    EXPECT_TRUE(shown.contains("2"));
    EXPECT_TRUE(shown.contains("Autor: João da Silva • Gênero: Peleja"));
    EXPECT_TRUE(shown.contains("Autor: Autor Desconhecido • Gênero: Não informado"));
    EXPECT_TRUE(shown.contains("URL: https://example.com/cordeis/a_peleja.crd"));
    EXPECT_FALSE(shown.contains("Nenhum cordel carregado. Selecione uma pasta acima."));
    EXPECT_TRUE(buttonWithText(page, "Salvar feed.json")->isVisibleTo(page));
    EXPECT_TRUE(toolButtonWithTip(page, "Ver JSON")->isVisibleTo(page));

    saveScreenshot(&window, "feed_generator_items");
    buttonWithText(page, "Copiar JSON")->click();
    // The clipboard must hold exactly the service's JSON for the current items with the page's
    // default name and description.
    EXPECT_EQ(QApplication::clipboard()->text(),
              Service::generateFeedJson(page->items(), "Cordéis de Domínio Público",
                                        "Acervo de literatura de cordel"));
    EXPECT_EQ(snackText(window), "JSON copiado com 2 cordel(is)!");

    // An empty collection name takes the service's default name.
    edit("CampoNome")->setText("  ");
    // The feed text is rebuilt from the current fields on request, so no wait is needed after the
    // edit; a blank name counts as empty.
    EXPECT_NE(page->feedText().indexOf("\"nome\": \"Minha Coleção de Cordéis\""), -1);
}

TEST_F(FeedGeneratorPageTest, WithoutFolderOrPackagesThereIsNothingToExport) {
    // With no initial folder no scan starts, so the page is idle at once and shows the empty-state
    // text.
    open(std::nullopt);
    EXPECT_FALSE(page->isScanning());
    EXPECT_EQ(edit("CampoPasta")->text(), "");
    EXPECT_FALSE(buttonWithText(page, "Salvar feed.json")->isVisibleTo(page));
    EXPECT_FALSE(toolButtonWithTip(page, "Copiar JSON")->isVisibleTo(page));
    EXPECT_TRUE(visibleTexts(page).contains("Nenhum cordel carregado. Selecione uma pasta acima."));

    // Enter in the folder field scans the typed folder: an empty one.
    edit("CampoPasta")->setText(folder.path());
    // Return in the folder field starts a scan of whatever text it holds.
    QTest::keyClick(edit("CampoPasta"), Qt::Key_Return);
    // The empty-folder result is reported only in the snack bar, so that is what the test waits
    // for.
    ASSERT_TRUE(waitUntil([&] { return snackText(window) != ""; }));
    EXPECT_EQ(snackText(window), "Nenhum arquivo .crd encontrado nesta pasta.");
    EXPECT_TRUE(visibleTexts(page).contains("3. Cordéis Identificados (0)"));
    EXPECT_FALSE(buttonWithText(page, "Pré-visualizar")->isVisibleTo(page));
}

TEST_F(FeedGeneratorPageTest, SelectingAFolderScansItAndACancelledDialogChangesNothing) {
    addTwoPackages();
    open(std::nullopt);
    // Answers are queued and each dialog request consumes one; nullopt plays a cancelled dialog.
    files.answer(std::nullopt);
    buttonWithText(page, "Selecionar")->click();
    // An empty queue shows the dialog was asked; the folder field must stay unchanged after a
    // cancel.
    ASSERT_TRUE(waitUntil([&] { return files.answers.empty(); }));
    EXPECT_EQ(edit("CampoPasta")->text(), "");
    // The fake records each request as its kind followed by the dialog title.
    EXPECT_EQ(files.requests, QStringList{"folder Selecione a pasta com os arquivos .crd"});

    files.answer(folder.path());
    buttonWithText(page, "Selecionar")->click();
    ASSERT_TRUE(waitUntil([&] { return page->items().size() == 2; }));
    EXPECT_EQ(edit("CampoPasta")->text(), folder.path());
}

TEST_F(FeedGeneratorPageTest, SavesUnderAJsonNameAndReportsAFailedWrite) {
    addTwoPackages();
    open(folder.path());
    ASSERT_TRUE(waitUntil([&] { return page->items().size() == 2; }));
    QTemporaryDir out;

    struct Case {
        QString chosen;
        QString written;
    };
    // ".json" is appended unless the chosen name already ends with it in any letter case, so
    // "feed.json.txt" becomes "feed.json.txt.json".
    const Case cases[] = {
        {"meu_feed", "meu_feed.json"},
        {"FEED.JSON", "FEED.JSON"},
        {"feed.Json", "feed.Json"},
        {"feed.json.txt", "feed.json.txt.json"},
    };
    for (const Case& c : cases) {
        files.answer(out.filePath(c.chosen));
        buttonWithText(page, "Salvar feed.json")->click();
        ASSERT_TRUE(waitUntil([&] { return files.answers.empty(); }));
        const QString path = out.filePath(c.written);
        // Writing happens after the dialog answers, so the file may appear a little later than the
        // queue empties.
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); })) << c.written.toStdString();
        EXPECT_EQ(QString::fromUtf8(readFile(path)), page->feedText());
        EXPECT_EQ(snackText(window), "Arquivo salvo com sucesso em: " + path);
    }
    // The save dialog is offered "feed.json" as the default name with a json filter.
    EXPECT_EQ(files.requests.last(), "save Salvar Arquivo de Feed JSON feed.json [json]");

    // A folder that does not exist: the failure is shown, not swallowed.
    files.answer(out.filePath("nao/existe/feed"));
    // The tool button in the preview area saves through the same path as the main save button.
    toolButtonWithTip(page, "Salvar Arquivo JSON")->click();
    ASSERT_TRUE(
        waitUntil([&] { return snackText(window).startsWith("Erro ao salvar arquivo: "); }));
    EXPECT_TRUE(snackIsError(window));
    // The ".json" suffix is still added, but no file is written in the missing folder.
    EXPECT_FALSE(QFile::exists(out.filePath("nao/existe/feed.json")));

    // A cancelled dialog writes nothing and says nothing.
    hideSnack(window);
    files.answer(std::nullopt);
    toolButtonWithTip(page, "Salvar Arquivo JSON")->click();
    ASSERT_TRUE(waitUntil([&] { return files.answers.empty(); }));
    // A short pause gives any late message time to appear before asserting there is none.
    QTest::qWait(20);
    EXPECT_EQ(snackText(window), "");
}

TEST_F(FeedGeneratorPageTest, TheScanStartedLastWinsWhateverOrderScansFinishIn) {
    addTwoPackages();
    open(std::nullopt);
    // Every scan waits until the test lets it finish.
    std::map<QString, std::shared_ptr<bool>> release;
    FeedGeneratorPageTestAccess::setScan(
        *page, [&release](QString folder, QString base) -> QCoro::Task<QList<RemoteCordelItem>> {
            auto go = std::make_shared<bool>(false);
            release[base] = go;
            // Polls every 2 ms until the test sets the flag, then runs the real folder scan.
            while (!*go)
                co_await QCoro::sleepFor(std::chrono::milliseconds(2));
            co_return Service::scanFolder(folder, base);
        });
    // Editing the folder text starts no scan here: the assertion below sees exactly three, one per
    // base change.
    edit("CampoPasta")->setText(folder.path());
    QLineEdit* base = edit("CampoUrlBase");
    base->setText("https://a.example/");
    base->setText("https://b.example/");
    base->setText("https://c.example/");
    // Each scan registers its flag before its first suspension, so all three exist as soon as
    // setText returns.
    ASSERT_EQ(release.size(), 3u);
    EXPECT_TRUE(page->isScanning());

    *release["https://c.example/"] = true;
    ASSERT_TRUE(waitUntil([&] { return page->items().size() == 2; }));
    *release["https://a.example/"] = true;
    *release["https://b.example/"] = true;
    ASSERT_TRUE(waitUntil([&] { return !page->isScanning(); }));
    // Extra time for any stale result to land before checking every URL uses the newest base.
    QTest::qWait(20);
    for (const RemoteCordelItem& item : page->items())
        EXPECT_TRUE(item.url.startsWith("https://c.example/")) << item.url.toStdString();
}

TEST_F(FeedGeneratorPageTest, AFailedScanKeepsTheListAndSaysWhy) {
    addTwoPackages();
    open(folder.path());
    ASSERT_TRUE(waitUntil([&] { return page->items().size() == 2; }));
    // Our own error tells its sentence; a library's text goes to the log only.
    const struct {
        std::function<void()> fail;
        const char* shown;
        const char* logged;
    } cases[] = {
        {[] { throw Error(QStringLiteral("O disco está indisponível.")); },
         "Erro ao escanear pasta: O disco está indisponível.", "O disco está indisponível."},
        {[] { throw std::runtime_error("device unavailable"); },
         "Erro ao escanear pasta: Ocorreu um erro inesperado.", "[device unavailable]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        FeedGeneratorPageTestAccess::setScan(
            *page, [fail = c.fail](QString, QString) -> QCoro::Task<QList<RemoteCordelItem>> {
                fail();
                // Unreachable, but it makes the lambda a coroutine, so the throw happens inside
                // the scan task.
                co_return {};
            });
        // Log capture covers only this case, so one case's log lines cannot satisfy the next.
        const log::Capture logged;
        QTest::keyClick(edit("CampoPasta"), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !page->isScanning(); }));
        EXPECT_EQ(snackText(window), c.shown);
        EXPECT_TRUE(logged.contains(QString::fromUtf8(c.logged)))
            << logged.lines().join('\n').toStdString();
        // A failed scan leaves the two items from the earlier successful scan in place.
        EXPECT_EQ(page->items().size(), 2);
    }
}

// Monospaced as a reader sees it: "i" as wide as "M" (some such faces say they are not
// fixed-pitch).
bool equalAdvances(const QFont& font) {
    // A tolerance of 0.01 absorbs fractional advance rounding between the two glyphs.
    const QFontMetricsF metrics(font);
    return qAbs(metrics.horizontalAdvance('i') - metrics.horizontalAdvance('M')) < 0.01;
}

// A proportional request is replaced by a face whose glyphs have equal advances at the same point
// size; an already monospaced font comes back unchanged.
TEST(FeedPreviewFont, APreferredProportionalFaceGivesWayToAMonospacedOne) {
    const QFont proportional(QStringLiteral("DejaVu Sans"), 11);
    ASSERT_FALSE(equalAdvances(proportional));
    const QFont picked = monospacedFont(proportional);
    EXPECT_TRUE(equalAdvances(picked)) << QFontInfo(picked).family().toStdString();
    EXPECT_EQ(picked.pointSize(), 11);

    const QFont mono(QStringLiteral("DejaVu Sans Mono"), 9);
    EXPECT_EQ(monospacedFont(mono), mono);
}

TEST_F(FeedGeneratorPageTest, PreviewShowsTheFeedAndCopiesIt) {
    addTwoPackages();
    open(folder.path());
    ASSERT_TRUE(waitUntil([&] { return page->items().size() == 2; }));
    // Clearing first ensures the clipboard text checked at the end comes from the dialog's copy
    // button.
    QApplication::clipboard()->clear();
    buttonWithText(page, "Pré-visualizar")->click();
    auto* dialog = dialogTitled(&window, "Pré-visualização do JSON");
    ASSERT_NE(dialog, nullptr);
    auto* text = dialog->findChild<QPlainTextEdit*>("FeedText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), page->feedText());
    EXPECT_TRUE(text->isReadOnly());
    // The text area has a fixed 600 by 400 size.
    EXPECT_EQ(text->size(), QSize(600, 400));
    EXPECT_TRUE(equalAdvances(text->font())) << QFontInfo(text->font()).family().toStdString();
    saveScreenshot(dialog, "feed_generator_preview");

    buttonWithText(dialog, "Copiar")->click();
    ASSERT_TRUE(waitUntil([&] { return snackText(window) != ""; }));
    EXPECT_EQ(snackText(window), "JSON copiado para a área de transferência!");
    EXPECT_EQ(QApplication::clipboard()->text(), page->feedText());
}

} // namespace
