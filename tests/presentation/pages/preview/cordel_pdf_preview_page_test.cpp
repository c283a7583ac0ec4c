/*
 * Drives the booklet PDF preview page in a test window: a fixture opens the page on a generated
 * booklet, waits for loading and saving, then checks badges, page cards, scrolling, zoom, the
 * protection switch and the error view. Printing goes through a wrapper around the CUPS plug-in
 * that counts PDF openings, can fail them on demand and can hold one page's drawing back through a
 * shared flag. Sharing is recorded in memory with the file bytes. An access class reaches the
 * page's zoom, list and body stack. PreviewPageList is also tested alone with a drawer that makes
 * white images, to check its memory budget.
 */
#include "presentation/pages/preview/cordel_pdf_preview_page.h"

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "platform/sharing_plugin.h"
#include "plugins/printing/printing_plugin_cups.h"
#include "presentation/pages/library/package_fixtures.h"
#include "presentation/pages/library/project_card.h"
#include "presentation/pages/library/screen_test_support.h"
#include "presentation/pages/preview/preview_page_list.h"
#include "presentation/support/shell_fixture.h"
#include "support/booklets.h"
#include "support/pdf_tools.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

namespace trovaleza {

// Reaches private members of the page, so tests can force a zoom value and inspect the page list
// and the body stack without going through the buttons.
class CordelPdfPreviewPageTestAccess {
public:
    // Bypasses the limits the buttons apply, then calls renderZoom so the percent label and the
    // button states match the forced value; used to start just under the upper limit.
    static void setZoom(CordelPdfPreviewPage& page, double zoom) {
        page.m_zoom = zoom;
        page.renderZoom();
    }
    static PreviewPageList* list(CordelPdfPreviewPage& page) { return page.m_list; }
    // Index shown by the page's stacked body; the empty-booklet test expects 2 for a document with
    // no pages.
    static int bodyIndex(CordelPdfPreviewPage& page) { return page.m_body->currentIndex(); }
};

} // namespace trovaleza

using namespace trovaleza;
using namespace trovaleza::test;
using Access = CordelPdfPreviewPageTestAccess;

namespace {

// Records what it is asked to share, with the bytes of each file.
class RecordingSharing : public SharingPlugin {
public:
    // Reads each file's bytes at share time, so the test can compare them with the page's PDF
    // later. Always reports success.
    QCoro::Task<bool> shareFiles(QStringList paths, QString) override {
        for (const QString& path : paths)
            shared.append({path, readFile(path)});
        co_return true;
    }
    QList<std::pair<QString, QByteArray>> shared;
};

// Pages of the real plug-in; the page `heldPage` waits until `held` is cleared.
class HoldingPages : public PdfPages {
public:
    // `held` and `drawn` are shared: a page may finish after the test let go of the plug-in.
    HoldingPages(std::shared_ptr<PdfPages> real, int heldPage, std::shared_ptr<bool> held,
                 std::shared_ptr<QList<int>> drawn)
        : m_real(std::move(real)), m_heldPage(heldPage), m_held(std::move(held)), m_drawn(drawn) {}
    int pageCount() const override { return m_real->pageCount(); }
    QSizeF pageSize(int page) const override { return m_real->pageSize(page); }
    // While the held page is requested and the flag is set, polls every 5 ms, then delegates to
    // the real renderer. A page is appended to `drawn` only after its drawing finished, so the
    // list records completions in order. Pages other than the held one pass straight through.
    QCoro::Task<QImage> renderPage(int page, QSize pixels) override {
        // Local copies of the shared pointers keep the flag and the list alive across the
        // suspensions below.
        const std::shared_ptr<bool> held = m_held;
        const std::shared_ptr<QList<int>> drawn = m_drawn;
        while (page == m_heldPage && *held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        auto drawing = m_real->renderPage(page, pixels);
        QImage picture = co_await drawing;
        *drawn << page;
        co_return picture;
    }

private:
    std::shared_ptr<PdfPages> m_real;
    int m_heldPage;
    std::shared_ptr<bool> m_held;
    // Pages whose drawing completed, in completion order; this is the same list FlakyPrinting
    // exposes as `drawn`.
    std::shared_ptr<QList<int>> m_drawn;
};

// The real plug-in, failing to open the PDF while `failRaster` is set, and holding one page back
// while `held` is set.
class FlakyPrinting : public PrintingPlugin {
public:
    // The sharing plug-in is handed to the wrapped CUPS-based plug-in, and sharePdf below
    // delegates to that plug-in.
    explicit FlakyPrinting(std::shared_ptr<SharingPlugin> sharing) : real(std::move(sharing)) {}
    // No printers are listed and printing throws, so these tests never reach a real printer.
    QCoro::Task<QList<PrinterInfo>> listPrinters() override { co_return {}; }
    QCoro::Task<> printPdf(QString, QString, PrintPageFormat, PdfProducer) override {
        throw Error(QStringLiteral("sem impressora"));
    }
    // Throws, because the preview draws through openPdf and not through PNG rasterizing.
    QCoro::Task<QList<QByteArray>> rasterPdf(QByteArray, double, PageSink) override {
        throw Error(QStringLiteral("a pré-visualização não usa imagens PNG"));
    }
    // Counts every attempt, failed ones included, so the retry test can expect exactly two. When
    // failRaster is set it throws before opening, and the page shows its error view. Otherwise the
    // real pages are wrapped in HoldingPages, which share this object's held flag and drawn list.
    QCoro::Task<std::shared_ptr<PdfPages>> openPdf(QByteArray pdf) override {
        ++rasters;
        if (failRaster)
            throw Error(QStringLiteral("o PDF não pôde ser lido"));
        auto opening = real.openPdf(std::move(pdf));
        std::shared_ptr<PdfPages> pages = co_await opening;
        co_return std::make_shared<HoldingPages>(std::move(pages), heldPage, held, drawn);
    }
    QCoro::Task<> sharePdf(QByteArray pdf, QString name) override {
        auto sharing = real.sharePdf(std::move(pdf), std::move(name));
        co_await sharing;
    }
    CupsPrintingPlugin real;
    bool failRaster = false;
    int rasters = 0;
    // Index of the page to hold back; -1 matches no page, so by default nothing waits.
    int heldPage = -1;
    // Shared with every HoldingPages made, so clearing it here also releases a wait already in
    // progress.
    std::shared_ptr<bool> held = std::make_shared<bool>(false);
    std::shared_ptr<QList<int>> drawn = std::make_shared<QList<int>>();
};

class PreviewTest : public ::testing::Test {
protected:
    // Stores settings with copy protection off, then waits for the shell to finish loading them,
    // so every preview starts with protection off.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(tmp.filePath("work"));
        // A fixed size keeps the PageDown distance, which is 80% of the window height,
        // predictable.
        window.resize(1000, 800);
        // The settings are loaded before an editor can open a preview.
        SettingsModel settings;
        settings.protegerPdfContraCopia = false;
        shell.writeSettings(settings);
        ASSERT_TRUE(waitUntil([&] { return !shell.settings().state()->isLoading; }));
    }

    // Builds a booklet with the given title and page count, a fixed inner font and the temporary
    // work folder. It gets a package path (packageFolder/cordel.crd) only when packageFolder is
    // non-empty, and without that path the page saves no export. The PDF page count depends on the
    // product: in these tests 2 booklet pages give a 4-page ebook, and 8 give 10.
    CordelModel cordel(const QString& titulo, int paginas, const QString& packageFolder) {
        CordelModel c = test::folheto(paginas);
        c.capa = c.capa->copyWith({.titulo = titulo});
        c.fonteMiolo = QStringLiteral("Helvetica");
        c.baseDir = tmp.filePath("work");
        if (!packageFolder.isEmpty()) {
            QDir().mkpath(tmp.filePath(packageFolder));
            c.path = tmp.filePath(packageFolder + "/cordel.crd");
        }
        return c;
    }

    // The shell's context with printing replaced by the flaky wrapper, so every page opened here
    // uses it.
    ShellContext context() {
        ShellContext c = shell.context();
        c.printing = printing;
        return c;
    }

    // The window parents the page, and the page becomes its central widget; `page` keeps a raw
    // pointer for the wait helpers.
    CordelPdfPreviewPage& open(const CordelModel& c, TipoEnum tipo) {
        page = new CordelPdfPreviewPage(context(), c, tipo, std::nullopt, std::nullopt, &window);
        window.setCentralWidget(page);
        window.show();
        return *page;
    }

    // Generation can be slow, hence the long timeout; loading ends before the saved path appears.
    bool waitLoaded() {
        return waitUntil([&] { return !page->isLoading(); }, 30000);
    }
    bool waitSaved() {
        return waitUntil([&] { return page->savedPath().has_value(); }, 30000);
    }

    QTemporaryDir tmp;
    ShellFixture shell;
    std::shared_ptr<RecordingSharing> sharing = std::make_shared<RecordingSharing>();
    std::shared_ptr<FlakyPrinting> printing = std::make_shared<FlakyPrinting>(sharing);
    TestWindow window;
    CordelPdfPreviewPage* page = nullptr;
};

// Runs qpdf --show-encryption and counts any output without qpdf's "File is not encrypted" line as
// encrypted. When `shown` is given it receives the raw report, so a failing check can print it.
bool encrypted(const QString& path, QString* shown = nullptr) {
    const ToolResult r =
        runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), path});
    if (shown)
        *shown = r.out;
    return !r.out.contains(QStringLiteral("File is not encrypted"));
}

} // namespace

// Checks the pure naming functions with no widgets: the export path under the package folder and
// the file name used when sharing.
TEST(PreviewNames, ExportPathAndShareNameFollowTheTitleAndProduct) {
    CordelModel c = CordelModel::vazio();
    c.baseDir = QStringLiteral("/tmp/trabalho");
    c.path = QStringLiteral("/livros/meu/cordel.crd");
    struct Case {
        QString titulo;
        TipoEnum tipo;
        QString path;
        QString share;
    };
    // In the path, "Peleja  do Zé, 2ª parte" loses é, the comma and ª, and its run of spaces
    // becomes one underscore. The share name keeps accents and turns each space into an
    // underscore. Cover and inner pages go under imprimir/ beside the package and the ebook under
    // ebook/. An empty title still leaves a leading underscore. Slashes are dropped from the path
    // but become underscores in the share name, and newline and tab become underscores in both.
    const QList<Case> cases = {
        {"Peleja  do Zé, 2ª parte", TipoEnum::capa,
         "/livros/meu/imprimir/Peleja_do_Z_2_parte_capa.pdf", "Peleja__do_Zé,_2ª_parte_Capa.pdf"},
        {"", TipoEnum::capa, "/livros/meu/imprimir/_capa.pdf", "_Capa.pdf"},
        {"", TipoEnum::conteudo, "/livros/meu/imprimir/_miolo.pdf", "_Conteúdo.pdf"},
        {"", TipoEnum::ebook, "/livros/meu/ebook/_ebook.pdf", "_ebook.pdf"},
        {"A/B\\C\nD\tE", TipoEnum::ebook, "/livros/meu/ebook/ABC_D_E_ebook.pdf",
         "A_B_C_D_E_ebook.pdf"},
    };
    // One model is reused and only the cover title changes; the title is printed when a case
    // fails.
    for (const Case& k : cases) {
        c.capa = c.capa->copyWith({.titulo = k.titulo});
        EXPECT_EQ(CordelPdfPreviewPage::exportPath(c, k.tipo), k.path) << k.titulo.toStdString();
        EXPECT_EQ(CordelPdfPreviewPage::shareNameFor(c, k.tipo), k.share);
    }
    // Nothing is saved without a package file or without a working folder.
    CordelModel unsaved = c;
    unsaved.path.reset();
    EXPECT_FALSE(CordelPdfPreviewPage::exportPath(unsaved, TipoEnum::capa));
    CordelModel noFolder = c;
    noFolder.baseDir.reset();
    EXPECT_FALSE(CordelPdfPreviewPage::exportPath(noFolder, TipoEnum::capa));
}

TEST_F(PreviewTest, SavesTheCoverSheetReplacingAnOlderFileAndOpensItWithTheLauncher) {
    // A folder whose name a shell would read as syntax.
    const QString hostile = QStringLiteral("pasta com & ; $(touch x) 'aspas' \"duplas\"");
    // A file already sits at the exact export path with content no PDF has, so the test can see it
    // overwritten in place.
    const QString older = tmp.filePath(hostile + "/imprimir/Peleja_do_Z_2_parte_capa.pdf");
    QDir().mkpath(QFileInfo(older).absolutePath());
    writeFile(older, "antigo");
    // Captures log lines, so the success message with the full path can be checked.
    log::Capture logs;

    open(cordel(QStringLiteral("Peleja  do Zé, 2ª parte"), 4, hostile), TipoEnum::capa);
    // Taken before waiting, to record the loading state.
    saveScreenshot(&window, QStringLiteral("preview_loading"));
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(waitSaved());
    EXPECT_FALSE(page->errorText());
    EXPECT_EQ(*page->savedPath(), older);
    // The file on disk holds exactly the bytes the page keeps in memory.
    EXPECT_EQ(readFile(older), *page->pdfBytes());
    EXPECT_TRUE(logs.contains(QStringLiteral("PDF salvo com sucesso: ") + older));

    // One page: the singular badge, the page on a white card.
    ASSERT_EQ(page->pageCount(), 1);
    EXPECT_EQ(page->findChild<QLabel*>("PageCountBadge")->text(), QStringLiteral("1 página"));
    EXPECT_EQ(page->findChild<ElidedLabel*>("PreviewTitle")->text(),
              QStringLiteral("Pré-visualizar Impressão: Peleja  do Zé, 2ª parte"));

    // With a saved file, opening goes to the launcher with the file's URL, and nothing is shared.
    QAbstractButton* abrir = toolButtonWithTip(page, "Abrir no leitor de PDF padrão");
    ASSERT_TRUE(abrir && abrir->isEnabled());
    abrir->click();
    ASSERT_TRUE(waitUntil([&] { return !shell.launcher->opened.isEmpty(); }));
    EXPECT_EQ(shell.launcher->opened.first().toLocalFile(), older);
    EXPECT_TRUE(sharing->shared.isEmpty());
    // The folder name was not run as a command; otherwise $(touch x) would have created x in the
    // current directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("x")));

    // No program took the file: the user is told.
    shell.launcher->succeeds = false;
    abrir->click();
    ASSERT_TRUE(waitUntil([&] { return !snackText(window).isEmpty(); }));
    EXPECT_EQ(snackText(window), QStringLiteral("Não foi possível abrir o leitor padrão: nenhum "
                                                "programa abriu o arquivo"));
    EXPECT_TRUE(snackIsError(window));
}

// An ebook from a 2-page booklet, which makes 4 PDF pages here.
TEST_F(PreviewTest, ShowsEveryPageWithItsCaptionOnWhiteCards) {
    open(cordel(QStringLiteral("Quatro"), 2, QStringLiteral("livro")), TipoEnum::ebook);
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(page->pageCount(), 4);
    EXPECT_EQ(page->findChild<QLabel*>("PageCountBadge")->text(), QStringLiteral("4 páginas"));
    EXPECT_TRUE(page->findChild<QLabel*>("PageCountBadge")->isVisible());
    EXPECT_EQ(page->findChild<ElidedLabel*>("PreviewTitle")->text(),
              QStringLiteral("Pré-visualizar Ebook: Quatro"));
    PreviewPageList* list = Access::list(*page);
    ASSERT_EQ(list->captions().size(), 4);
    EXPECT_EQ(list->captions().last()->text(), QStringLiteral("Página 4 de 4"));
    EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Each page is drawn once, at the size its card shows it (650 wide), on white.
    ASSERT_TRUE(waitUntil([&] { return printing->drawn->size() == 4; }));
    // Lets the last finished drawing reach its card before the pictures are inspected.
    QCoreApplication::processEvents();
    EXPECT_EQ(*printing->drawn, (QList<int>{0, 1, 2, 3}));
    for (const PreviewPageCard* card : list->cards()) {
        // The picture is exactly the card's size, so the card paints it without scaling.
        EXPECT_EQ(card->picture().size(), QSize(650, 922));
        EXPECT_EQ(card->picture().size(), card->size());
        EXPECT_EQ(card->picture().pixelColor(0, 0), QColor(Qt::white));
    }
    // Grabs the widget to check the painted result, not only the stored image.
    const QImage card = list->cards().first()->grab().toImage();
    EXPECT_EQ(card.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(list->cards().first()->width(), 650);
    // The cards are 24 apart, caption included.
    const QRect first = list->cards()[0]->geometry();
    const QRect second = list->cards()[1]->geometry();
    const QRect caption = list->captions()[0]->geometry();
    // The +1 is there because QRect::bottom() is top + height - 1; the gap is measured between the
    // edges.
    EXPECT_EQ(caption.top(), first.bottom() + 1 + PreviewPageList::kCaptionGap);
    EXPECT_EQ(second.top(), caption.bottom() + 1 + PreviewPageList::kSpacing);
    // The list takes focus on its own after loading, and the key presses below need that focus.
    EXPECT_TRUE(waitUntil([&] { return list->hasFocus(); }));
    saveScreenshot(&window, QStringLiteral("preview_pages"));

    // Keys scroll the list, animated; the position ends within its extent.
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 1000);
    // Down moves the target 100 px at once while the bar animates toward it. The target is checked
    // at once, and the bar value only after a wait.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->scrollTarget(), 100);
    ASSERT_TRUE(waitUntil([&] { return bar->value() == 100; }));
    QTest::keyClick(list, Qt::Key_PageDown);
    // With the 800 px window, PageDown adds lround(0.8 × 800) = 640, for a target of 740.
    EXPECT_EQ(list->scrollTarget(), 100 + int(std::lround(0.8 * window.height())));
    QTest::keyClick(list, Qt::Key_End);
    ASSERT_TRUE(waitUntil([&] { return bar->value() == bar->maximum(); }));
    QTest::keyClick(list, Qt::Key_Down);
    // At the end a further Down is clamped to the maximum; likewise Up at the top stays at 0.
    EXPECT_EQ(list->scrollTarget(), bar->maximum());
    QTest::keyClick(list, Qt::Key_Home);
    ASSERT_TRUE(waitUntil([&] { return bar->value() == 0; }));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->scrollTarget(), 0);
}

// Holds page index 1, the second page, so the test can see page 0 appear while the later pages
// stay empty and the controls still react.
TEST_F(PreviewTest, TheFirstPageShowsWhileALaterOneIsStillDrawnAndKeysKeepWorking) {
    printing->heldPage = 1;
    *printing->held = true;
    open(cordel(QStringLiteral("Devagar"), 8, QStringLiteral("livro")), TipoEnum::ebook);
    ASSERT_TRUE(waitLoaded());
    PreviewPageList* list = Access::list(*page);
    ASSERT_EQ(list->pageCount(), 10);
    ASSERT_TRUE(waitUntil([&] { return !list->cards()[0]->picture().isNull(); }));
    EXPECT_FALSE(page->errorText());
    EXPECT_TRUE(list->cards()[1]->picture().isNull());
    EXPECT_TRUE(list->cards().last()->picture().isNull());
    // While index 1 is held, no page other than 0 has finished.
    EXPECT_EQ(*printing->drawn, QList<int>{0});
    saveScreenshot(&window, QStringLiteral("preview_first_page"));

    // Scrolling and zoom answer while page 2 is drawn.
    ASSERT_TRUE(waitUntil([&] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_End);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->value() == bar->maximum(); }));
    toolButtonWithTip(page, "Aumentar Zoom")->click();
    // One step up from 100% gives 1.15, and the card widens to 747, since 650 × 1.15 = 747.5.
    EXPECT_NEAR(page->zoom(), 1.15, 1e-9);
    EXPECT_EQ(list->cards()[0]->width(), 747);

    // Released: the pages in view come next, each at the new size.
    *printing->held = false;
    // Once released, the last card is redrawn at the new width. Page 0 still heads the drawn list
    // because it finished first, at the old zoom.
    ASSERT_TRUE(waitUntil([&] { return list->cards().last()->upToDate(); }));
    EXPECT_EQ(list->cards().last()->picture().width(), 747);
    EXPECT_EQ(printing->drawn->first(), 0);
}

// Uses the list alone, with a drawer that fills white images, to check that the held pictures plus
// the one being drawn never exceed 20 MiB across 200 pages.
TEST(PreviewPageListTest, PicturesStayWithinTheBudgetWhateverThePageCount) {
    QWidget window;
    window.resize(900, 700);
    auto* list = new PreviewPageList(650, &window);
    list->resize(900, 700);
    list->setPictureBudget(20ll * 1024 * 1024);
    QList<int> drawn;
    // The pictures held and the one being drawn, at the moment each drawing starts.
    qint64 heldWithNext = 0;
    const QList<QSizeF> sizes(200, QSizeF(420.945, 595.276));
    list->setPages(sizes, [&, list](int page, QSize pixels) -> QCoro::Task<QImage> {
        drawn << page;
        // Measured as each drawing starts: the bytes already held plus the new picture at 4 bytes
        // per pixel, as RGB32 uses.
        heldWithNext = std::max(heldWithNext, list->pictureBytes() + qint64(pixels.width()) *
                                                                         pixels.height() * 4);
        QImage picture(pixels, QImage::Format_RGB32);
        picture.fill(Qt::white);
        co_return picture;
    });
    window.show();
    QScrollBar* bar = list->verticalScrollBar();
    // Scrolls from top to bottom in eleven steps. Each step waits until every card that meets the
    // viewport is up to date, then checks the budget.
    for (int step = 0; step <= 10; ++step) {
        bar->setValue(bar->maximum() * step / 10);
        ASSERT_TRUE(waitUntil([&] {
            // Visible band in content coordinates, taking the bar value as the viewport's offset.
            const QRect view(0, bar->value(), list->viewport()->width(),
                             list->viewport()->height());
            for (const PreviewPageCard* card : list->cards())
                if (card->geometry().intersects(view) && !card->upToDate())
                    return false;
            return true;
        }));
        EXPECT_LE(list->pictureBytes(), 20ll * 1024 * 1024);
    }
    EXPECT_TRUE(list->cards().last()->upToDate());
    EXPECT_LE(heldWithNext, 20ll * 1024 * 1024);
    // At the end, the first page's picture has been dropped to stay within budget.
    EXPECT_TRUE(list->cards().first()->picture().isNull());
    EXPECT_EQ(drawn.first(), 0);
    // Far fewer pictures than pages are drawn: only those shown and their neighbours.
    QString order;
    for (int page : drawn)
        order += QString::number(page) + QLatin1Char(' ');
    // The drawing order is printed when too many pages were drawn, to help diagnose the failure.
    EXPECT_LT(drawn.size(), 150) << order.toStdString();
}

TEST_F(PreviewTest, ZoomStaysWithinItsLimitsAndFollowsCtrlWheel) {
    // The cover of an empty booklet gives one page, which is enough for the zoom checks.
    open(cordel(QStringLiteral("Zoom"), 0, QString()), TipoEnum::capa);
    ASSERT_TRUE(waitLoaded());
    QAbstractButton* menos = toolButtonWithTip(page, "Diminuir Zoom");
    QAbstractButton* mais = toolButtonWithTip(page, "Aumentar Zoom");
    auto* percent = page->findChild<QPushButton*>("ZoomPercent");
    ASSERT_TRUE(menos && mais && percent);
    EXPECT_EQ(percent->text(), QStringLiteral("100%"));

    // Starts just below the 2.5 maximum, so one more step overshoots and is clamped to exactly
    // 2.5, which then disables the plus button.
    Access::setZoom(*page, 2.45);
    EXPECT_TRUE(mais->isEnabled());
    mais->click();
    EXPECT_DOUBLE_EQ(page->zoom(), 2.5);
    EXPECT_EQ(percent->text(), QStringLiteral("250%"));
    EXPECT_FALSE(mais->isEnabled());
    EXPECT_TRUE(menos->isEnabled());
    // The percent button resets the zoom to 100%.
    percent->click();
    EXPECT_DOUBLE_EQ(page->zoom(), 1.0);
    EXPECT_EQ(percent->text(), QStringLiteral("100%"));
    // Five steps down from 1.0 end clamped at the 0.5 floor, which disables the minus button.
    for (int i = 0; i < 5; ++i)
        menos->click();
    EXPECT_DOUBLE_EQ(page->zoom(), 0.5);
    EXPECT_FALSE(menos->isEnabled());
    EXPECT_EQ(percent->text(), QStringLiteral("50%"));
    // Back to 100% before the wheel checks.
    percent->click();

    // One notch up with Ctrl held zooms in by 1/6; without Ctrl the wheel scrolls.
    PreviewPageList* list = Access::list(*page);
    const QPointF at(50, 50);
    // An angle delta of 120 is one standard wheel notch; Ctrl marks it as a zoom gesture.
    QWheelEvent up(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &up);
    EXPECT_NEAR(page->zoom(), 1.0 + 1.0 / 6, 1e-9);
    // 1 + 1/6 ≈ 1.1667, shown rounded as 117%.
    EXPECT_EQ(percent->text(), QStringLiteral("117%"));
    // Ten notches down overshoot and clamp at 0.5.
    QWheelEvent down(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -1200),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &down);
    EXPECT_DOUBLE_EQ(page->zoom(), 0.5);
    QWheelEvent plain(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Without a modifier the event scrolls, so the zoom stays where it was.
    QApplication::sendEvent(list->viewport(), &plain);
    EXPECT_DOUBLE_EQ(page->zoom(), 0.5);
}

// Toggling protection regenerates the PDF and rewrites the same file in place. The stored settings
// file stays byte for byte the same, because the choice belongs to this screen only.
TEST_F(PreviewTest, ProtectionSwitchRegeneratesAndRewritesOneFileLeavingTheSetting) {
    // Snapshot of the settings file, compared with the file at the end.
    const QByteArray config = readFile(SettingsService::settingsFilePath());
    ASSERT_FALSE(config.isEmpty());
    open(cordel(QStringLiteral("Protegido"), 4, QStringLiteral("livro")), TipoEnum::conteudo);
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(waitSaved());
    const QString path = *page->savedPath();
    EXPECT_EQ(page->protectionChoice(), false);
    EXPECT_FALSE(encrypted(path));

    auto* lock = page->findChild<QToolButton*>("ProtectionSwitch");
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->toolTip(),
              QStringLiteral("Proteção contra cópia de texto: DESATIVADA (Clique para ativar)"));
    lock->click();
    // A new generation: the switch waits and the old path is forgotten until the new file is in.
    EXPECT_TRUE(page->isLoading());
    EXPECT_FALSE(lock->isEnabled());
    EXPECT_FALSE(page->savedPath());
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(waitSaved());
    EXPECT_EQ(*page->savedPath(), path);
    QString shown;
    EXPECT_TRUE(encrypted(path, &shown));
    // Both lines are matched as text in qpdf's report; the report is printed if either is missing.
    EXPECT_TRUE(shown.contains(QStringLiteral("R = 3"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("P = -3900"))) << shown.toStdString();
    EXPECT_EQ(lock->toolTip(),
              QStringLiteral("Proteção contra cópia de texto: ATIVADA (Clique para desativar)"));

    lock->click();
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(waitSaved());
    EXPECT_FALSE(encrypted(path));
    // After two rewrites the folder holds a single file: no copies or renamed versions are left.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("Protegido_miolo.pdf")});
    EXPECT_EQ(readFile(SettingsService::settingsFilePath()), config);
    EXPECT_FALSE(shell.settings().state()->settings.protegerPdfContraCopia);
}

// Without a package path, no export is written under the temporary folder or the working
// directory. Opening then falls back to sharing the in-memory bytes under the share name.
TEST_F(PreviewTest, WithoutAPackageFileNothingIsSavedAndTheBytesAreShared) {
    log::Capture logs;
    open(cordel(QStringLiteral("Sem arquivo"), 0, QString()), TipoEnum::conteudo);
    ASSERT_TRUE(waitLoaded());
    // The inner pages of an empty booklet: a document without pages, not an error.
    EXPECT_FALSE(page->errorText());
    EXPECT_EQ(page->pageCount(), 0);
    EXPECT_EQ(Access::bodyIndex(*page), 2);
    EXPECT_EQ(page->findChild<QLabel*>("PageCountBadge")->text(), QStringLiteral("0 páginas"));
    ASSERT_TRUE(page->pdfBytes());
    // The log line arrives after loading ends, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return logs.contains(QStringLiteral("PDF não salvo")); }));
    EXPECT_FALSE(page->savedPath());
    EXPECT_FALSE(QDir(tmp.filePath("imprimir")).exists());
    EXPECT_FALSE(QDir::current().exists(QStringLiteral("imprimir")));

    toolButtonWithTip(page, "Abrir no leitor de PDF padrão")->click();
    ASSERT_TRUE(waitUntil([&] { return !sharing->shared.isEmpty(); }));
    EXPECT_EQ(QFileInfo(sharing->shared.first().first).fileName(),
              QStringLiteral("Sem_arquivo_Conteúdo.pdf"));
    EXPECT_EQ(sharing->shared.first().second, *page->pdfBytes());
    // Sharing replaces the launcher here, so the launcher receives nothing.
    EXPECT_TRUE(shell.launcher->opened.isEmpty());
}

// The first open fails and the error view shows the message. Once the flag is cleared, retrying
// loads normally, and two opens are counted.
TEST_F(PreviewTest, AFailureShowsTheErrorViewAndTentarNovamenteLoadsAgain) {
    printing->failRaster = true;
    open(cordel(QStringLiteral("Falha"), 0, QString()), TipoEnum::capa);
    ASSERT_TRUE(waitLoaded());
    ASSERT_TRUE(page->errorText());
    EXPECT_EQ(*page->errorText(),
              QStringLiteral("Erro ao gerar visualização do PDF: o PDF não pôde ser lido"));
    EXPECT_TRUE(visibleTexts(page).contains(*page->errorText()));
    // Every non-empty label must use plain text, so an error message with markup characters is
    // shown literally.
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    // The page badge is hidden while the error view shows.
    EXPECT_FALSE(page->findChild<QLabel*>("PageCountBadge")->isVisible());
    saveScreenshot(&window, QStringLiteral("preview_error"));

    printing->failRaster = false;
    buttonWithText(page, "Tentar Novamente")->click();
    ASSERT_TRUE(
        waitUntil([&] { return !page->isLoading() && page->pageCount() == 1; }, 30000));
    EXPECT_FALSE(page->errorText());
    // rasters counts openPdf calls, the failed one included.
    EXPECT_EQ(printing->rasters, 2);
}

// Turning the switch on for this screen carries into the print dialog's checkbox, while the stored
// setting stays off.
TEST_F(PreviewTest, ImprimirOpensThePrintDialogWithTheScreensProtectionChoice) {
    open(cordel(QStringLiteral("Capas"), 0, QString()), TipoEnum::capa);
    ASSERT_TRUE(waitLoaded());
    // The click starts a regeneration, and the wait lets it end before printing.
    page->findChild<QToolButton*>("ProtectionSwitch")->click();
    ASSERT_TRUE(waitLoaded());
    ASSERT_EQ(page->protectionChoice(), true);
    buttonWithText(page, "Imprimir")->click();
    QDialog* dialog = dialogTitled(&window, QStringLiteral("Imprimir Capas"));
    ASSERT_TRUE(dialog);
    auto* protect = dialog->findChild<QCheckBox*>("ProtectBox");
    ASSERT_TRUE(protect);
    EXPECT_TRUE(protect->isChecked());
    dialog->reject();
    EXPECT_FALSE(shell.settings().state()->settings.protegerPdfContraCopia);
}
