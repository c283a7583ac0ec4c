/*
 * Drives the cordel print dialog through its widgets and accessors in two setups. One is a stub
 * plugin whose printer list, or listing failure, each test sets by hand. The other is a private
 * CUPS server whose queues the tests change with lpadmin and cupsreject. Each test opens the
 * dialog through the fixture, waits until the printer listing has finished, and then reads labels,
 * buttons and summaries. The server-backed tests also inspect what reached the spool: the active
 * jobs, each job's media over IPP, and each spooled PDF checked with pdfinfo and qpdf.
 */
#include "presentation/dialogs/print/cordel_print_dialog.h"

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "plugins/printing/printing_plugin_cups.h"
#include "presentation/pages/library/package_fixtures.h"
#include "presentation/pages/library/screen_test_support.h"
#include "support/booklets.h"
#include "support/pdf_tools.h"
#include "support/private_cupsd.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>

#include <cups/cups.h>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace trovaleza::test;

namespace {

// The title has a line break so the subtitle check can see it shown on one line, and the body font
// is pinned to Helvetica.
CordelModel cordel(int paginas) {
    CordelModel c = folheto(paginas);
    c.capa = c.capa->copyWith({.titulo = QStringLiteral("A Peleja do Cego\ncom o Vaqueiro")});
    c.fonteMiolo = QStringLiteral("Helvetica");
    return c;
}

// Printers as the test sets them, or a listing failure.
class ListingPrinting : public PrintingPlugin {
public:
    QList<PrinterInfo> printers;
    std::optional<QString> failure;
    // The throw happens inside the coroutine, so the dialog meets the error when it awaits the
    // listing, not when it calls this method.
    QCoro::Task<QList<PrinterInfo>> listPrinters() override {
        if (failure)
            throw Error(*failure);
        co_return printers;
    }
    // Printing, rasterising and sharing do nothing here, because the stub tests only exercise the
    // listing.
    QCoro::Task<> printPdf(QString, QString, PrintPageFormat, PdfProducer) override { co_return; }
    QCoro::Task<QList<QByteArray>> rasterPdf(QByteArray, double, PageSink) override {
        co_return {};
    }
    QCoro::Task<> sharePdf(QByteArray, QString) override { co_return; }
};

struct QueuedJob {
    int id = 0;
    QString title;
    QString format;
};

// The jobs waiting on the private server, oldest first.
QList<QueuedJob> queuedJobs() {
    cups_job_t* jobs = nullptr;
    // A null destination with myjobs 0 asks for every user's pending, held or processing jobs on
    // any queue; a negative count leaves the loop empty.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
    QList<QueuedJob> out;
    for (int i = 0; i < count; ++i)
        out << QueuedJob{jobs[i].id, QString::fromUtf8(jobs[i].title),
                         QString::fromUtf8(jobs[i].format)};
    cupsFreeJobs(count, jobs);
    // Jobs are sorted by id because the server's order is not relied upon, and ids grow as jobs
    // are submitted.
    std::sort(out.begin(), out.end(),
              [](const QueuedJob& a, const QueuedJob& b) { return a.id < b.id; });
    return out;
}

// The requested paper of a job, asked over IPP.
QString jobMedia(int job) {
    // Asks the private server for one job's attributes and returns its "media" value, or an empty
    // string when there is no response or no such attribute.
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QByteArray("ipp://localhost/jobs/") + QByteArray::number(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // cupsDoRequest takes ownership of the request; only the response is deleted here.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString value;
    // IPP_TAG_ZERO matches the attribute whatever its value tag.
    if (ipp_attribute_t* a = response ? ippFindAttribute(response, "media", IPP_TAG_ZERO) : nullptr)
        value = QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(response);
    return value;
}

class PrintDialogTest : public ::testing::Test {
protected:
    // The dialog is parented to the central widget, and snack bars are read from this window, so
    // the window must be shown before any test opens a dialog.
    void SetUp() override {
        applyTheme();
        window.resize(900, 760);
        window.setCentralWidget(new QWidget);
        window.show();
    }

    // The dialog deletes itself on close, and the QPointer then reads null, which the wait lambdas
    // check. A second open() in the same test replaces the pointer, so the earlier dialog is
    // rejected first.
    CordelPrintDialog& open(const CordelModel& c, TipoEnum tipo,
                            std::shared_ptr<PrintingPlugin> printing, bool protect = false) {
        SettingsModel settings;
        settings.protegerPdfContraCopia = protect;
        dialog = new CordelPrintDialog(c, tipo, std::nullopt, std::nullopt, settings,
                                       std::move(printing), test::sourceAssets(),
                                       window.centralWidget());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return *dialog;
    }

    bool waitListed() {
        // Returns false if the dialog is gone or still loading after 30 seconds.
        return waitUntil([&] { return dialog && !dialog->isLoadingPrinters(); }, 30000);
    }

    // The tests compare this list in order, so they depend on the order findChildren returns the
    // radios in.
    QStringList radioLabels() {
        QStringList labels;
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
            labels << radio->text();
        return labels;
    }

    QPushButton* sendButton() { return dialog->findChild<QPushButton*>("SendButton"); }

    TestWindow window;
    QPointer<CordelPrintDialog> dialog;
};

// Every test here shares the private server the CTest fixture keeps running.
class PrintDialogCupsTest : public PrintDialogTest {
protected:
    void SetUp() override {
        PrintDialogTest::SetUp();
        // A failure in SetUp stops the test before it touches a server that did not start.
        ASSERT_TRUE(cupsd.error().isEmpty()) << cupsd.error().toStdString();
    }
    // Runs lpadmin against the private server and reports whether it succeeded.
    bool admin(const QStringList& arguments) {
        bool ok = false;
        cupsd.run(QStringLiteral("lpadmin"), arguments, &ok);
        return ok;
    }

    PrivateCupsd cupsd{QStringLiteral(TROVALEZA_CUPSD_FIXTURE_DIR)};
    std::shared_ptr<PrintingPlugin> printing = std::make_shared<CupsPrintingPlugin>(nullptr);
};

} // namespace

// A 12-page folheto gives 4 printable pages for the inner pages and 1 for the cover. The odd and
// even choices appear only in the 4-page case.
TEST_F(PrintDialogTest, OffersOddAndEvenPagesOnlyForMoreThanOnePage) {
    auto printing = std::make_shared<ListingPrinting>();
    open(cordel(12), TipoEnum::conteudo, printing);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Imprimir Miolo"));
    EXPECT_EQ(dialog->totalPages(), 4);
    EXPECT_EQ(radioLabels(),
              QStringList({"Todas as páginas (1 a 4)", "Apenas Ímpares / Frente (1, 3)",
                           "Apenas Pares / Verso (2, 4)", "Personalizado"}));
    const QStringList texts = visibleTexts(dialog);
    EXPECT_TRUE(texts.contains("Total: 4 folha(s)/página(s)"));
    EXPECT_TRUE(texts.contains("Ideal para imprimir o primeiro lado das folhas"));
    EXPECT_TRUE(texts.contains("Ideal para imprimir o verso das folhas após virar"));
    EXPECT_TRUE(texts.contains("Serão impressas: 1-4 (4 página(s))"));
    EXPECT_TRUE(
        texts.contains("Bloqueia seleção e cópia de texto no PDF (mantém impressão livre)"));
    // With 4 pages, "pares" selects pages 2 and 4, so the summary reads "2, 4 (2 página(s))".
    dialog->setOption(PageRangeOption::pares);
    EXPECT_EQ(dialog->summaryText(), QStringLiteral("Serão impressas: 2, 4 (2 página(s))"));
    // The cover title on one line.
    EXPECT_EQ(dialog->findChild<QLabel*>("PrintDialogSubtitle")->text(),
              QStringLiteral("A Peleja do Cego com o Vaqueiro"));
    EXPECT_LE(dialog->width(), CordelPrintDialog::kMaxWidth);
    // Titles, printer names and errors are never read as markup.
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    // Rejecting closes and deletes the first dialog before the cover dialog reuses the pointer.
    dialog->reject();

    open(cordel(12), TipoEnum::capa, printing);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Imprimir Capas"));
    EXPECT_EQ(dialog->totalPages(), 1);
    EXPECT_EQ(radioLabels(), QStringList({"Todas as páginas (1 a 1)", "Personalizado"}));
    EXPECT_TRUE(visibleTexts(dialog).contains("Total: 1 folha(s)/página(s)"));
}

TEST_F(PrintDialogTest, TypedRangesAreCheckedAsTheyChange) {
    auto printing = std::make_shared<ListingPrinting>();
    printing->printers = {{QStringLiteral("sala"), true}};
    open(cordel(12), TipoEnum::conteudo, printing);
    ASSERT_TRUE(waitListed());
    // The last radio is "Personalizado", which reveals the range edit.
    dialog->findChildren<QRadioButton*>().last()->click();
    ASSERT_EQ(dialog->option(), PageRangeOption::personalizado);
    auto* edit = dialog->findChild<QLineEdit*>("RangeEdit");
    ASSERT_TRUE(edit && edit->isVisible());
    EXPECT_EQ(edit->placeholderText(), QStringLiteral("Ex: 1-3, 5, 8-10"));
    struct Case {
        QString text;
        std::optional<QString> error;
        QString summary;
    };
    // Against 4 pages: an empty text is an error, "9" lies wholly outside 1-4, "abc" is not a
    // number, and "2-3" is valid and prints 2 pages.
    const QList<Case> cases = {
        {"", "Informe ao menos uma página.", "Nenhuma página selecionada"},
        {"9", "Nenhuma página válida no intervalo 1-4.", "Nenhuma página selecionada"},
        {"abc", "Página inválida: \"abc\"", "Nenhuma página selecionada"},
        {"2-3", std::nullopt, "Serão impressas: 2-3 (2 página(s))"},
    };
    for (const Case& k : cases) {
        edit->clear();
        QTest::keyClicks(edit, k.text);
        // Typing an empty string sends no key, so the empty text is pushed directly to trigger
        // validation.
        if (k.text.isEmpty())
            dialog->setRangeText(QString());
        EXPECT_EQ(dialog->rangeError(), k.error) << k.text.toStdString();
        EXPECT_EQ(dialog->findChild<QLabel*>("Summary")->text(), k.summary);
        // Send is enabled exactly when the range has no error.
        EXPECT_EQ(sendButton()->isEnabled(), !k.error.has_value()) << k.text.toStdString();
        auto* error = dialog->findChild<QLabel*>("RangeError");
        EXPECT_EQ(error->isVisible(), k.error.has_value());
        if (k.text == "9")
            saveScreenshot(dialog, QStringLiteral("print_dialog_custom_error"));
    }
}

TEST_F(PrintDialogTest, CopiesNeverGoBelowOneAndAListingFailureShowsTheRedBox) {
    auto printing = std::make_shared<ListingPrinting>();
    printing->failure = QStringLiteral("o servidor de impressão não responde");
    // The listing failure comes back prefixed with "Erro ao listar impressoras: ", and with no
    // printer, Send stays disabled.
    open(cordel(4), TipoEnum::conteudo, printing);
    ASSERT_TRUE(waitListed());
    EXPECT_EQ(dialog->printerError(),
              QStringLiteral("Erro ao listar impressoras: o servidor de impressão não responde"));
    EXPECT_TRUE(visibleTexts(dialog).contains(*dialog->printerError()));
    EXPECT_FALSE(sendButton()->isEnabled());

    auto* minus = dialog->findChild<QToolButton*>("CopiesMinus");
    auto* plus = dialog->findChild<QToolButton*>("CopiesPlus");
    // Copies start at 1 with minus disabled; two plus clicks reach 3 and two minus clicks return
    // to 1, where minus disables again.
    EXPECT_EQ(dialog->copies(), 1);
    EXPECT_FALSE(minus->isEnabled());
    plus->click();
    plus->click();
    EXPECT_EQ(dialog->findChild<QLabel*>("Copies")->text(), QStringLiteral("3"));
    EXPECT_TRUE(minus->isEnabled());
    minus->click();
    minus->click();
    EXPECT_EQ(dialog->copies(), 1);
    EXPECT_FALSE(minus->isEnabled());
}

TEST_F(PrintDialogCupsTest, PreselectsTheDefaultOfThreeQueues) {
    // Together with the fixture's own "trovaleza-test" queue, these make three queues. The dialog
    // lists them so that "trovaleza-test" lands third and, as the default, is preselected and
    // labelled "(Padrão)".
    ASSERT_TRUE(admin({"-p", "a-primeira", "-E", "-v", "file:///dev/null"}));
    ASSERT_TRUE(admin({"-p", "b-segunda", "-E", "-v", "file:///dev/null"}));
    open(cordel(12), TipoEnum::conteudo, printing);
    ASSERT_TRUE(waitListed());
    ASSERT_EQ(dialog->printers().size(), 3);
    EXPECT_EQ(dialog->printers()[2].name, QStringLiteral("trovaleza-test"));
    EXPECT_EQ(dialog->selectedPrinter(), QStringLiteral("trovaleza-test"));
    auto* box = dialog->findChild<QComboBox*>("PrinterBox");
    ASSERT_TRUE(box && box->isVisible());
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(box->currentText(), QStringLiteral("trovaleza-test (Padrão)"));
    EXPECT_EQ(box->itemText(0), QStringLiteral("a-primeira"));
    EXPECT_TRUE(sendButton()->isEnabled());
    saveScreenshot(dialog, QStringLiteral("print_dialog_printers"));

    box->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted to imitate a user's
    // choice.
    emit box->activated(1);
    EXPECT_EQ(dialog->selectedPrinter(), QStringLiteral("b-segunda"));
}

TEST_F(PrintDialogCupsTest, WithoutAQueueTheOrangeTextShowsAndNothingCanBeSent) {
    // Removing the only queue gives an empty list without an error, which shows the "no printer"
    // text instead of the red box.
    ASSERT_TRUE(admin({"-x", "trovaleza-test"}));
    open(cordel(12), TipoEnum::conteudo, printing);
    ASSERT_TRUE(waitListed());
    EXPECT_FALSE(dialog->printerError());
    EXPECT_TRUE(dialog->printers().isEmpty());
    EXPECT_TRUE(visibleTexts(dialog).contains("Nenhuma impressora encontrada no sistema."));
    EXPECT_FALSE(sendButton()->isEnabled());
    saveScreenshot(dialog, QStringLiteral("print_dialog_no_printer"));
}

TEST_F(PrintDialogCupsTest, SendsOneFreshProtectedJobPerCopyWithTheOddPagesOnly) {
    open(cordel(12), TipoEnum::conteudo, printing, /*protect=*/true);
    ASSERT_TRUE(waitListed());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>("ProtectBox")->isChecked());
    // Radio index 1 is the odd pages, so with 4 pages each job holds pages 1 and 3. The two plus
    // clicks make 3 copies.
    dialog->findChildren<QRadioButton*>()[1]->click();
    for (int i = 0; i < 2; ++i)
        dialog->findChild<QToolButton*>("CopiesPlus")->click();
    sendButton()->click();
    EXPECT_TRUE(dialog->isSending());
    EXPECT_EQ(sendButton()->text(), QStringLiteral("Enviando..."));
    EXPECT_FALSE(buttonWithText(dialog, "Cancelar")->isEnabled());
    // The dialog deletes itself on success, so the wait accepts either a null pointer or a hidden
    // dialog.
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }, 60000));

    EXPECT_EQ(snackText(window),
              QStringLiteral("Enviado para \"trovaleza-test\" (1, 3) com sucesso!"));
    EXPECT_EQ(SnackBar::current(&window)->background(), theme::scheme().success);

    const QList<QueuedJob> jobs = queuedJobs();
    // One job per copy is expected, each a 2-page A4 PDF with the protection the checkbox asks
    // for.
    ASSERT_EQ(jobs.size(), 3);
    QSet<QString> ids;
    static const QRegularExpression idPattern(QStringLiteral("/ID\\s*\\[\\s*<([0-9A-Fa-f]+)>"));
    for (const QueuedJob& job : jobs) {
        EXPECT_EQ(job.title, QStringLiteral("Document"));
        EXPECT_EQ(jobMedia(job.id), QStringLiteral("A4"));
        const QByteArray pdf = cupsd.spooledDocument(job.id);
        const QString path = writePdf(pdf, QStringLiteral("job%1.pdf").arg(job.id));
        const ToolResult info = runTool(QStringLiteral("pdfinfo"), {path});
        EXPECT_TRUE(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
            << info.out.toStdString();
        EXPECT_TRUE(info.out.contains(QStringLiteral("pts (A4)"))) << info.out.toStdString();
        const ToolResult shown =
            runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), path});
        EXPECT_TRUE(shown.out.contains(QStringLiteral("R = 3"))) << shown.out.toStdString();
        EXPECT_TRUE(shown.out.contains(QStringLiteral("P = -3900")));
        // The raw bytes are read as Latin-1 to find the trailer's first /ID. Three distinct ids
        // show that each copy is a freshly produced PDF rather than one file sent three times.
        const QRegularExpressionMatch id = idPattern.match(QString::fromLatin1(pdf));
        ASSERT_TRUE(id.hasMatch());
        ids.insert(id.captured(1));
    }
    EXPECT_EQ(ids.size(), 3);
}

TEST_F(PrintDialogCupsTest, ARefusedJobShowsTheRedTextAndKeepsTheDialog) {
    bool ok = false;
    // cupsreject makes the queue refuse new jobs, so the send fails on the server side.
    cupsd.run(QStringLiteral("cupsreject"), {QStringLiteral("trovaleza-test")}, &ok);
    ASSERT_TRUE(ok);
    open(cordel(4), TipoEnum::conteudo, printing);
    ASSERT_TRUE(waitListed());
    // The capture must start before the click to record the server's own message.
    log::Capture log;
    sendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog && !dialog->isSending(); }, 60000));
    ASSERT_TRUE(dialog && dialog->isVisible());
    // Portuguese for the poet; the print server's own English only in the log line.
    EXPECT_EQ(snackText(window), QStringLiteral("Falha ao enviar para impressora: A impressora "
                                                "trovaleza-test não está aceitando trabalhos."));
    EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("accepting")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(snackIsError(window));
    EXPECT_TRUE(sendButton()->isEnabled());
    EXPECT_EQ(sendButton()->text(), QStringLiteral("Enviar para Impressão"));
    // The refused send leaves nothing queued, and Send returns to its normal label.
    EXPECT_TRUE(queuedJobs().isEmpty());
    saveScreenshot(&window, QStringLiteral("print_dialog_refused"));
}
