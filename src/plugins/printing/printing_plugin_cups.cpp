/*
 * Prints PDF documents through the CUPS API, draws their pages as pictures with QtPdf, writes a
 * copy for the sharing plug-in, and registers all this as the printing plug-in. Each blocking step
 * (asking CUPS, loading a PDF, drawing a page) is wrapped by runGuarded into a QtConcurrent
 * worker. The worker's Outcome carries either the value or the error's texts, and valueOf rethrows
 * those texts as an Error in the awaiting coroutine. CUPS failures become Portuguese sentences
 * through refusalText, with CUPS's own text and status kept as the detail. Loaded documents are
 * held by shared pointers, so a worker drawing a page keeps its document alive.
 */
#include "plugins/printing/printing_plugin_cups.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "plugins/registrar.h"
#include "plugins/sharing/sharing_plugin_xdg.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <cups/cups.h>

#include <cmath>
#include <memory>
#include <type_traits>

namespace trovaleza {

namespace {

QString cupsError() {
    return QString::fromUtf8(cupsLastErrorString());
}

// The Portuguese sentence for what the print server answered about `printer`; `otherwise` for
// answers without one of their own.
QString refusalText(ipp_status_t status, const QString& printer, const QString& otherwise) {
    // Only the statuses listed here have a sentence of their own. Any other status, success
    // statuses included, gives `otherwise`, which each caller fills with the step that failed.
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return QStringLiteral("A impressora %1 não está aceitando trabalhos.").arg(printer);
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
        return QStringLiteral("A impressora %1 não foi encontrada.").arg(printer);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral("Sem permissão para imprimir na impressora %1.").arg(printer);
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_TEMPORARY:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
        return QStringLiteral("A impressora %1 está ocupada; tente de novo em instantes.")
            .arg(printer);
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("A impressora %1 não aceita documentos PDF.").arg(printer);
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
        return QStringLiteral("O documento é grande demais para a impressora %1.").arg(printer);
    case IPP_STATUS_ERROR_DEVICE:
        return QStringLiteral("A impressora %1 está com defeito ou desligada.").arg(printer);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
    case IPP_STATUS_ERROR_CUPS_PKI:
        // These statuses concern the server itself, so the sentence does not name the printer.
        return QStringLiteral("O servidor de impressão não está respondendo.");
    default:
        return otherwise;
    }
}

// The print server's last failure as an error: a Portuguese sentence, CUPS's own text (and its
// status code) kept for the log line.
QString cupsDetail() {
    // The status is printed in base 16, padded to four digits with zeros: a last status of 0x406
    // reads "… (IPP 0x0406)".
    return QStringLiteral("%1 (IPP 0x%2)")
        .arg(cupsError())
        .arg(int(cupsLastError()), 4, 16, QLatin1Char('0'));
}

// Reads CUPS's last status and text at the moment it is called, so it describes whichever CUPS
// call ran last on this thread.
Error cupsFailure(const QString& printer, const QString& otherwise) {
    return Error(refusalText(cupsLastError(), printer, otherwise), cupsDetail());
}

// Closes a connection to the print server when it goes out of scope.
struct Connection {
    http_t* http = nullptr;
    // Only a connection that was actually made gets closed, so printPdfNow can throw at any step
    // and still release it.
    ~Connection() {
        if (http)
            httpClose(http);
    }
};

// A document the PDF renderer cannot open, except one that plainly has no pages: the renderer
// reports an error for those, while they are well-formed documents with nothing to show.
bool hasNoPages(const QByteArray& pdf) {
    // Bytes that do not begin with the PDF header are a plain read failure.
    if (!pdf.startsWith("%PDF-"))
        return false;
    // The lookaheads keep "/Type /Pages", the page tree, from counting as a page, and keep "/Count
    // 01" from counting as zero.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    static const QRegularExpression emptyTree(QStringLiteral("/Count\\s+0(?![0-9])"));
    // Latin-1 turns every byte into one character, so binary parts of the file still convert and
    // the ASCII keys stay searchable.
    const QString text = QString::fromLatin1(pdf);
    return !page.match(text).hasMatch() && emptyTree.match(text).hasMatch();
}

struct LoadedPdf {
    std::shared_ptr<QPdfDocument> document;
    int pages = 0;
};

LoadedPdf loadPdf(const QByteArray& pdf) {
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    // The document reads from the buffer for as long as it lives.
    auto document =
        std::shared_ptr<QPdfDocument>(new QPdfDocument, [buffer](QPdfDocument* d) { delete d; });
    document->load(buffer.get());
    // A failed load is an error unless hasNoPages accepts the bytes. In that case the result is an
    // empty LoadedPdf: a null document and zero pages, so callers draw nothing.
    if (document->status() != QPdfDocument::Status::Ready) {
        if (hasNoPages(pdf))
            return {};
        throw Error(
            QStringLiteral("Não foi possível ler o PDF (erro %1)").arg(int(document->error())));
    }
    return {document, document->pageCount()};
}

// The renderer leaves the page background transparent: its premultiplied pixels are put on white
// where they lie (c + (255 - alpha) per channel, what painting them over white gives).
QImage renderOnWhite(const QPdfDocument& document, int page, QSize pixels) {
    // QPdfDocument::render is a non-const member, hence the cast.
    QImage image = const_cast<QPdfDocument&>(document).render(page, pixels);
    if (image.isNull())
        throw Error(QStringLiteral("Não foi possível desenhar a página %1").arg(page + 1));
    // In premultiplied form each colour channel is at most alpha, so c + (255 - alpha) never
    // passes 255. Example: alpha 128 with red 64 gives 64 + 127 = 191, and a fully transparent
    // pixel (all zero) becomes 255, white.
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            const int under = 255 - qAlpha(p);
            line[x] = qRgb(qRed(p) + under, qGreen(p) + under, qBlue(p) + under);
        }
    }
    // qRgb set every alpha to 255, so the same pixels can be read as RGB32 without another
    // conversion.
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QByteArray renderPage(const QPdfDocument& document, int page, double dpi) {
    const QSizeF points = document.pagePointSize(page);
    // Points are 1/72 inch. An A4 page of 595 × 842 points at 150 dpi gives 1239.6 → 1240 by
    // 1754.2 → 1754 pixels. Each side is at least 1 pixel.
    const QSize pixels(std::max(1, int(std::lround(points.width() * dpi / 72.0))),
                       std::max(1, int(std::lround(points.height() * dpi / 72.0))));
    const QImage image = renderOnWhite(document, page, pixels);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    // Failing to encode the PNG is an error for that page, counted from 1.
    if (!image.save(&out, "PNG"))
        throw Error(QStringLiteral("Não foi possível gerar a imagem da página %1").arg(page + 1));
    return png;
}

// A name for the shared copy: the last part of `fileName`, without path separators.
QString shareFileName(const QString& fileName) {
    // Example: "../docs/relatório.pdf" gives "relatório.pdf". An empty name, ".", "..", or a path
    // ending in a separator falls back to "documento.pdf". Separators left after QFileInfo are
    // stripped, so the file always lands inside the share folder.
    QString name = QFileInfo(fileName).fileName();
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        name = QStringLiteral("documento.pdf");
    return name;
}

// What a worker's step gave: its value, or the message of the error it threw. Exceptions do not
// cross QtConcurrent as themselves.
template <class T> struct Outcome {
    // For a void step T is bool and `value` stays false; only `failed` tells success from failure.
    T value{};
    bool failed = false;
    QString error;
    QString detail;
};

// Returns a QFuture of Outcome<T>. The step runs on Qt's global thread pool, and any Error or
// std::exception it throws is caught there and turned into texts.
template <class F> auto runGuarded(F step) {
    using R = std::invoke_result_t<F>;
    using T = std::conditional_t<std::is_void_v<R>, bool, R>;
    return QtConcurrent::run([step = std::move(step)]() {
        Outcome<T> out;
        try {
            if constexpr (std::is_void_v<R>)
                step();
            else
                out.value = step();
        } catch (const Error& e) {
            out.failed = true;
            out.error = e.message();
            out.detail = e.detail();
        } catch (const std::exception& e) {
            // The library's own text goes to the log line only.
            out.failed = true;
            out.error = errorText(e);
            out.detail = errorDetail(std::current_exception());
        }
        return out;
    });
}

// Rethrows a failed outcome as an Error on the awaiting side. Callers can therefore use the
// awaited result as if the step had run in place.
template <class T> T valueOf(Outcome<T> outcome) {
    if (outcome.failed)
        throw Error(outcome.error, outcome.detail);
    return std::move(outcome.value);
}

// Pages drawn one at a time on a worker; the document lives as long as the last user.
class QtPdfPages final : public PdfPages {
public:
    // Page sizes are read once, at construction, which openPdf runs on a worker. For an empty
    // document the loop runs zero times and the null document is never touched.
    explicit QtPdfPages(LoadedPdf loaded) : m_loaded(std::move(loaded)) {
        for (int page = 0; page < m_loaded.pages; ++page)
            m_sizes << m_loaded.document->pagePointSize(page);
    }
    int pageCount() const override { return m_loaded.pages; }
    // A page out of range gives a default-constructed QSizeF rather than an error.
    QSizeF pageSize(int page) const override { return m_sizes.value(page); }
    QCoro::Task<QImage> renderPage(int page, QSize pixels) override {
        // Checked before any worker starts. The message counts pages from 1.
        if (page < 0 || page >= m_loaded.pages || pixels.isEmpty())
            throw Error(QStringLiteral("Página %1 inexistente").arg(page + 1));
        // The lambda holds its own reference to the document, which keeps the document alive even
        // if this object goes away before the worker finishes.
        auto rendering = runGuarded([document = m_loaded.document, page, pixels] {
            return renderOnWhite(*document, page, pixels);
        });
        co_return valueOf(co_await rendering);
    }

private:
    LoadedPdf m_loaded;
    QList<QSizeF> m_sizes;
};

} // namespace

CupsPrintingPlugin::CupsPrintingPlugin(std::shared_ptr<SharingPlugin> sharing)
    : m_sharing(std::move(sharing)) {}

QList<PrinterInfo> CupsPrintingPlugin::listPrintersNow() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // An empty answer is an error only when the last status is a failure (above the success range)
    // other than NOT_FOUND. NOT_FOUND is taken to mean there are simply no printers.
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE &&
        cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        throw Error(QStringLiteral("Não foi possível consultar o servidor de impressão."),
                    cupsDetail());
    QList<PrinterInfo> printers;
    for (int i = 0; i < count; ++i) {
        // Instances (saved option sets of a printer) are not printers of their own.
        if (dests[i].instance)
            continue;
        printers << PrinterInfo{QString::fromUtf8(dests[i].name), dests[i].is_default != 0};
    }
    // The names were turned into QStrings, so the CUPS list can be freed before returning.
    cupsFreeDests(count, dests);
    return printers;
}

void CupsPrintingPlugin::printPdfNow(const QString& printer, const QString& jobName,
                                     const PrintPageFormat& format, const QByteArray& pdf) {
    const QByteArray name = printer.toUtf8();
    const QByteArray title = jobName.toUtf8();
    Connection connection;
    // Opens a blocking connection (the 1) with a 30 000 ms timeout to the configured server, port
    // and encryption. The job, the document and its data all go over this one connection.
    connection.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                   30000, nullptr);
    if (!connection.http)
        throw cupsFailure(printer,
                          QStringLiteral("Não foi possível conectar ao servidor de impressão."));

    cups_option_t* options = nullptr;
    int optionCount = 0;
    // Only the paper size is passed. An empty mediaName leaves the printer's own default.
    if (!format.mediaName.isEmpty())
        optionCount =
            cupsAddOption("media", format.mediaName.toUtf8().constData(), optionCount, &options);
    const int job =
        cupsCreateJob(connection.http, name.constData(), title.constData(), optionCount, options);
    // The options are only needed by the call itself. Freeing them before the check covers both
    // outcomes.
    cupsFreeOptions(optionCount, options);
    // cupsCreateJob answers 0 when no job was made.
    if (job == 0)
        throw cupsFailure(printer,
                          QStringLiteral("A impressora %1 recusou o trabalho.").arg(printer));

    // The final 1 marks this as the job's last document, so finishing it closes the job.
    if (cupsStartDocument(connection.http, name.constData(), job, title.constData(),
                          CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
        throw cupsFailure(
            printer, QStringLiteral("Não foi possível enviar o documento para a impressora %1.")
                         .arg(printer));
    // The document is sent in 64 KiB pieces: a 150 000-byte PDF goes as 65 536, 65 536 and 18 928
    // bytes.
    constexpr qsizetype kChunk = 64 * 1024;
    for (qsizetype offset = 0; offset < pdf.size(); offset += kChunk) {
        const size_t length = size_t(std::min(kChunk, pdf.size() - offset));
        if (cupsWriteRequestData(connection.http, pdf.constData() + offset, length) !=
            HTTP_STATUS_CONTINUE) {
            // A failed write still ends the open document request before the error is built.
            cupsFinishDocument(connection.http, name.constData());
            throw cupsFailure(printer, QStringLiteral("Não foi possível enviar o documento para a "
                                                      "impressora %1.")
                                           .arg(printer));
        }
    }
    // Statuses up to IPP_STATUS_OK_EVENTS_COMPLETE are kinds of success; anything above is a
    // refusal of the document.
    if (cupsFinishDocument(connection.http, name.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw cupsFailure(printer,
                          QStringLiteral("A impressora %1 não aceitou o documento.").arg(printer));
}

QCoro::Task<QList<PrinterInfo>> CupsPrintingPlugin::listPrinters() {
    // The static member is passed as a plain function pointer, so the worker needs no object.
    auto future = runGuarded(&CupsPrintingPlugin::listPrintersNow);
    co_return valueOf(co_await future);
}

QCoro::Task<> CupsPrintingPlugin::printPdf(QString printer, QString jobName, PrintPageFormat format,
                                           PdfProducer produce) {
    // Both checks come before the producer runs, so nothing is produced for a job that cannot be
    // sent.
    if (printer.isEmpty())
        throw Error(QStringLiteral("Nenhuma impressora escolhida"));
    if (!produce)
        throw Error(QStringLiteral("Nenhum documento para imprimir"));
    // The producer runs and is awaited on the calling coroutine's side. Only the finished bytes go
    // to the worker, captured by value in its lambda together with the other arguments.
    auto production = produce();
    const QByteArray pdf = co_await production;
    if (pdf.isEmpty())
        throw Error(QStringLiteral("O documento para imprimir está vazio"));
    auto future =
        runGuarded([printer, jobName, format, pdf] { printPdfNow(printer, jobName, format, pdf); });
    // valueOf is called only for its throw; a void step's bool value is ignored.
    valueOf(co_await future);
}

QCoro::Task<QList<QByteArray>> CupsPrintingPlugin::rasterPdf(QByteArray pdf, double dpi,
                                                             PageSink onPage) {
    // Written as !(dpi > 0) so that NaN, which fails every comparison, is refused too; isfinite
    // refuses infinity.
    if (!(dpi > 0) || !std::isfinite(dpi))
        throw Error(QStringLiteral("Resolução inválida"));
    auto loading = runGuarded([pdf] { return loadPdf(pdf); });
    const LoadedPdf loaded = valueOf(co_await loading);
    QList<QByteArray> pages;
    // Pages are drawn one at a time, each awaited before the next. onPage therefore sees them in
    // order from 0, and the returned list holds every PNG. An empty document gives an empty list.
    for (int page = 0; page < loaded.pages; ++page) {
        auto rendering = runGuarded(
            [document = loaded.document, page, dpi] { return renderPage(*document, page, dpi); });
        const QByteArray png = valueOf(co_await rendering);
        pages << png;
        if (onPage)
            onPage(page, png);
    }
    co_return pages;
}

QCoro::Task<std::shared_ptr<PdfPages>> CupsPrintingPlugin::openPdf(QByteArray pdf) {
    auto loading = runGuarded([pdf] {
        // The page sizes are read on the worker too: a long document has many.
        return std::shared_ptr<PdfPages>(std::make_shared<QtPdfPages>(loadPdf(pdf)));
    });
    co_return valueOf(co_await loading);
}

QCoro::Task<> CupsPrintingPlugin::sharePdf(QByteArray pdf, QString fileName) {
    // Without a sharing plug-in nothing is written.
    if (!m_sharing)
        throw Error(QStringLiteral("Compartilhamento indisponível"));
    // A new private folder, left in place for the mail program to read the file from.
    QTemporaryDir folder(QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                         QStringLiteral("/trovaleza-compartilhar-XXXXXX"));
    if (!folder.isValid())
        throw Error(QStringLiteral("Não foi possível criar uma pasta temporária."),
                    folder.errorString());
    folder.setAutoRemove(false);
    const QString path = folder.filePath(shareFileName(fileName));
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and only commit puts it at `path`. A failed or short
    // write therefore leaves no partial PDF under the shared name.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw Error(QStringLiteral("Não foi possível gravar %1: %2").arg(path, fileErrorText(file)),
                    file.errorString());
    // A false answer from the sharer becomes an error. The written file stays in its folder either
    // way.
    auto sharing = m_sharing->shareFiles({path});
    if (!co_await sharing)
        throw Error(QStringLiteral("Não foi possível compartilhar %1").arg(path));
}

void registerPrintingPlugin(PluginRegistry& registry) {
    // A sharing plug-in already in the registry is reused; otherwise this plug-in gets its own
    // xdg-email sharer. Registering sharing first therefore decides which sharer printing uses.
    auto sharing = registry.get<SharingPlugin>();
    if (!sharing)
        sharing = std::make_shared<XdgSharingPlugin>();
    registry.add<PrintingPlugin>(QString::fromLatin1(PrintingPlugin::registryName),
                                 std::make_shared<CupsPrintingPlugin>(std::move(sharing)));
}

// Resolves the host's registry behind the engine registrar and registers into it as above.
void registerPrintingPlugin(TrovalezaPluginRegistrarRef registrar) {
    registerPrintingPlugin(registryOf(registrar));
}

} // namespace trovaleza
