/*
 * Checks the CUPS printing plugin: rastering a PDF into PNG pages, opening a PDF to draw it page
 * by page, sending a job to a queue, listing queues, and handing a PDF to a sharing plugin. The
 * test PDFs are built in memory, one by QPdfWriter and one written by hand with no pages. Job
 * tests run against test::PrivateCupsd, and they read the queue back with lpstat and the job's
 * attributes over IPP to see what the plugin sent.
 */
#include "plugins/printing/printing_plugin_cups.h"

#include "core/errors/errors.h"
#include "platform/sharing_plugin.h"
#include "support/private_cupsd.h"
#include "support/task_wait.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>

#include <cups/cups.h>

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

// An A4 document of `pages` pages, each with a black bar near its top-left corner.
QByteArray a4Pdf(int pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // At 72 dpi one unit is one point, so the bar sits at 72, 72 points and measures 200 by 40
    // points.
    writer.setResolution(72);
    writer.setPageMargins({});
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The first page already exists, so only later pages need newPage.
        if (page > 0)
            writer.newPage();
        painter.fillRect(QRect(72, 72, 200, 40), Qt::black);
    }
    painter.end();
    return bytes;
}

// A well-formed document whose page tree is empty.
QByteArray pagelessPdf() {
    // Each object's byte offset is recorded before the object is appended, so the cross-reference
    // table can point at it.
    QByteArray body = "%PDF-1.4\n";
    const qsizetype catalog = body.size();
    body += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const qsizetype pages = body.size();
    body += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const qsizetype xref = body.size();
    body += "xref\n0 3\n0000000000 65535 f \n";
    // Offsets are written as ten zero-padded digits, the fixed width that cross-reference entries
    // use.
    body += QByteArray::number(catalog).rightJustified(10, '0') + " 00000 n \n";
    body += QByteArray::number(pages).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the offset of the table itself.
    body +=
        "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return body;
}

// A text attribute of a job on the server CUPS_SERVER names, asked over IPP.
QString jobAttribute(int job, const char* name) {
    // Asks the trovaleza-test queue for one job's attributes, as the current user. A missing
    // response or attribute gives an empty string.
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/printers/trovaleza-test");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString value;
    if (ipp_attribute_t* attribute =
            response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr)
        value = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
    ippDelete(response);
    return value;
}

// Records the paths it is asked to share instead of sharing them, and reports success.
class NoSharing : public SharingPlugin {
public:
    QCoro::Task<bool> shareFiles(QStringList paths, QString) override {
        shared << paths;
        co_return true;
    }
    QStringList shared;
};

} // namespace

TEST(PrintingPlugin, RastersEveryPageAt180DpiOnWhiteInPageOrder) {
    CupsPrintingPlugin printing(nullptr);
    QList<int> delivered;
    const QList<QByteArray> pages = test::awaitTask(
        printing.rasterPdf(a4Pdf(3), 180, [&](int page, const QByteArray&) { delivered << page; }));
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(delivered, QList<int>({0, 1, 2}));
    for (const QByteArray& png : pages) {
        ASSERT_TRUE(png.startsWith("\x89PNG"));
        const QImage image = QImage::fromData(png, "PNG");
        // A4 is 595.28 x 841.89 points: 1488 x 2105 pixels at 180 dpi.
        EXPECT_EQ(image.size(), QSize(1488, 2105));
        // The corners away from the bar are white, so the page is filled rather than left
        // transparent.
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(1400, 2000), QColor(Qt::white));
        // The bar at (72, 72) points is at (180, 180) pixels.
        EXPECT_LT(image.pixelColor(200, 200).lightness(), 40);
    }
}

TEST(PrintingPlugin, APagelessPdfGivesNoPicturesAndABrokenOneThrows) {
    CupsPrintingPlugin printing(nullptr);
    // A valid file with no pages gives an empty list. Unreadable bytes, or a resolution of zero,
    // throw Error.
    EXPECT_TRUE(test::awaitTask(printing.rasterPdf(pagelessPdf(), 180)).isEmpty());
    EXPECT_THROW(test::awaitTask(printing.rasterPdf(QByteArrayLiteral("not a pdf"), 180)), Error);
    EXPECT_THROW(test::awaitTask(printing.rasterPdf(a4Pdf(1), 0)), Error);
}

TEST(PrintingPlugin, OpensAPdfAndDrawsAnyPageAtTheSizeAskedOnWhite) {
    CupsPrintingPlugin printing(nullptr);
    const std::shared_ptr<PdfPages> pages = test::awaitTask(printing.openPdf(a4Pdf(3)));
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->pageCount(), 3);
    // Page sizes are in points, A4 here.
    EXPECT_NEAR(pages->pageSize(2).width(), 595.28, 0.5);
    EXPECT_NEAR(pages->pageSize(2).height(), 841.89, 0.5);
    // The last page first, at a card's size: the same picture as the 180 dpi raster, smaller.
    const QImage card = test::awaitTask(pages->renderPage(2, QSize(650, 919)));
    // The image has the size asked for, with no alpha.
    EXPECT_EQ(card.size(), QSize(650, 919));
    EXPECT_EQ(card.format(), QImage::Format_RGB32);
    EXPECT_EQ(card.pixelColor(5, 5), QColor(Qt::white));
    // The bar starts at 72 x 650 / 595.28, about 79 pixels, and its bottom edge is near 122 pixels
    // down, so (87, 87) falls inside it.
    EXPECT_LT(card.pixelColor(87, 87).lightness(), 40);
    // Put on white exactly as painting the renderer's transparent page over white would.
    QBuffer buffer;
    buffer.setData(a4Pdf(3));
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    // The reference is the same page rendered by QPdfDocument and painted over a white RGB32
    // image.
    QImage painted(QSize(300, 424), QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter painter(&painted);
        painter.drawImage(0, 0, document.render(1, painted.size()));
    }
    EXPECT_EQ(test::awaitTask(pages->renderPage(1, painted.size())), painted);

    // Index 3 is past the last of three pages.
    EXPECT_THROW(test::awaitTask(pages->renderPage(3, QSize(10, 10))), Error);
    EXPECT_EQ(test::awaitTask(printing.openPdf(pagelessPdf()))->pageCount(), 0);
    EXPECT_THROW(test::awaitTask(printing.openPdf(QByteArrayLiteral("not a pdf"))), Error);
}

TEST(PrintingPlugin, PrintsOneJobOnAQueueOfThePrivateServerWithTheExactBytes) {
    test::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.error().isEmpty()) << cupsd.error().toStdString();
    CupsPrintingPlugin printing(nullptr);
    const QByteArray pdf = a4Pdf(2);
    // Counts how often the plugin asks for the document bytes.
    int produced = 0;
    test::awaitTask(printing.printPdf(QStringLiteral("trovaleza-test"), QStringLiteral("Document"),
                                      PrintPageFormat::a4(),
                                      [&]() -> QCoro::Task<QByteArray> {
                                          ++produced;
                                          co_return pdf;
                                      }),
                    30000);
    // The plugin asks for the bytes once for one job.
    EXPECT_EQ(produced, 1);
    bool ok = false;
    const QByteArray queued = cupsd.run(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &ok);
    ASSERT_TRUE(ok);
    // lpstat names a job as queue-number, so this is job 1 on the queue.
    EXPECT_TRUE(queued.startsWith("trovaleza-test-1 ")) << queued.toStdString();
    // The server holds exactly the bytes produced.
    EXPECT_EQ(cupsd.spooledDocument(1), pdf);
    // The page format reaches the job as its media.
    EXPECT_EQ(jobAttribute(1, "media"), QStringLiteral("A4"));
    EXPECT_EQ(jobAttribute(1, "job-name"), QStringLiteral("Document"));
}

namespace {

// The message and the detail of the error `job` threw; empty when it finished.
std::pair<QString, QString> failureOf(QCoro::Task<> job) {
    // Gives an empty pair when the task finishes without throwing. Exceptions other than Error
    // pass through.
    try {
        test::awaitTask(std::move(job), 30000);
    } catch (const Error& e) {
        return {e.message(), e.detail()};
    }
    return {};
}

} // namespace

TEST(PrintingPlugin, AJobTheServerRefusesIsAPortugueseErrorWithCupsTextOnlyInTheDetail) {
    test::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.error().isEmpty()) << cupsd.error().toStdString();
    CupsPrintingPlugin printing(nullptr);
    auto produce = []() -> QCoro::Task<QByteArray> { co_return a4Pdf(1); };
    auto print = [&](const char* printer) {
        return printing.printPdf(QString::fromLatin1(printer), QStringLiteral("Document"),
                                 PrintPageFormat::a4(), produce);
    };
    // The server has no queue by this name.
    const auto [missing, missingDetail] = failureOf(print("nenhuma"));
    EXPECT_EQ(missing.toStdString(), "A impressora nenhuma recusou o trabalho.")
        << missingDetail.toStdString();
    EXPECT_FALSE(missingDetail.isEmpty());

    bool ok = false;
    // cupsreject makes the queue refuse new jobs while it stays listed.
    cupsd.run(QStringLiteral("cupsreject"), {QStringLiteral("trovaleza-test")}, &ok);
    ASSERT_TRUE(ok);
    const auto [refused, refusedDetail] = failureOf(print("trovaleza-test"));
    EXPECT_EQ(refused.toStdString(), "A impressora trovaleza-test não está aceitando trabalhos.");
    // The server's own text, which mentions accepting, appears only in the detail.
    EXPECT_TRUE(refusedDetail.contains(QStringLiteral("accepting"))) << refusedDetail.toStdString();

    auto empty = []() -> QCoro::Task<QByteArray> { co_return QByteArray(); };
    // An empty document throws and leaves no job in the queue.
    EXPECT_THROW(test::awaitTask(printing.printPdf(QStringLiteral("trovaleza-test"),
                                                   QStringLiteral("Document"),
                                                   PrintPageFormat::a4(), empty)),
                 Error);
    EXPECT_TRUE(cupsd.run(QStringLiteral("lpstat"), {QStringLiteral("-o")}).isEmpty());
}

TEST(PrintingPlugin, ListsTheServersPrintersWithTheDefaultMark) {
    test::PrivateCupsd cupsd;
    ASSERT_TRUE(cupsd.error().isEmpty()) << cupsd.error().toStdString();
    bool ok = false;
    // Adds a second enabled queue that writes to /dev/null.
    cupsd.run(QStringLiteral("lpadmin"),
              {QStringLiteral("-p"), QStringLiteral("trovaleza-outra"), QStringLiteral("-E"),
               QStringLiteral("-v"), QStringLiteral("file:///dev/null")},
              &ok);
    ASSERT_TRUE(ok);
    CupsPrintingPlugin printing(nullptr);
    QList<PrinterInfo> printers = test::awaitTask(printing.listPrinters(), 30000);
    // Sorted by name, so the check does not depend on the order the server lists queues in.
    std::sort(printers.begin(), printers.end(),
              [](const PrinterInfo& a, const PrinterInfo& b) { return a.name < b.name; });
    // Only the private server's own queue carries the default mark.
    EXPECT_EQ(printers, QList<PrinterInfo>({{QStringLiteral("trovaleza-outra"), false},
                                            {QStringLiteral("trovaleza-test"), true}}));
}

TEST(PrintingPlugin, SharesTheBytesAsAFileOfTheGivenName) {
    auto sharing = std::make_shared<NoSharing>();
    CupsPrintingPlugin printing(sharing);
    const QByteArray pdf = a4Pdf(1);
    // The name arrives with a leading ../. The shared path ends with the name's last part and
    // holds the same bytes.
    test::awaitTask(printing.sharePdf(pdf, QStringLiteral("../Meu_cordel_Capa.pdf")));
    ASSERT_EQ(sharing->shared.size(), 1);
    const QString path = sharing->shared.first();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Meu_cordel_Capa.pdf")));
    EXPECT_EQ(test::readFile(path), pdf);
}
