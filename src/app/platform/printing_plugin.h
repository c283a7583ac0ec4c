#pragma once

#include "core/errors/errors.h"
#include "platform/plugin_names.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace trovaleza {

struct PrinterInfo {
    QString name;
    bool isDefault = false;

    bool operator==(const PrinterInfo&) const = default;
};

// A paper size requested for a print job, by its media name and size in millimetres.
struct PrintPageFormat {
    QString mediaName;
    double widthMm = 0;
    double heightMm = 0;

    static PrintPageFormat a4() { return {QStringLiteral("A4"), 210.0, 297.0}; }
    bool operator==(const PrintPageFormat&) const = default;
};

// A PDF opened for showing its pages: each page drawn on demand at the size asked for.
class PdfPages {
public:
    virtual ~PdfPages() = default;
    virtual int pageCount() const = 0;
    // The page's size in points; every page of a readable document has one.
    virtual QSizeF pageSize(int page) const = 0;
    // The page drawn to exactly `pixels` on a white background (QImage::Format_RGB32), off the UI
    // thread. Throws trovaleza::Error.
    virtual QCoro::Task<QImage> renderPage(int page, QSize pixels) = 0;
};

// The system's printing: printers, direct print jobs of PDF documents, page pictures of a PDF,
// and handing a PDF to the system's share function. Failures throw trovaleza::Error with a
// Portuguese message.
class PrintingPlugin {
public:
    static constexpr const char* registryName = kPrintingPluginName;

    // Produces the document to print; called once per job, on the UI thread.
    using PdfProducer = std::function<QCoro::Task<QByteArray>()>;
    // Receives each page picture as it is ready: page index from 0, PNG bytes.
    using PageSink = std::function<void(int page, const QByteArray& png)>;

    virtual ~PrintingPlugin() = default;

    // The installed printers, each with the default mark.
    virtual QCoro::Task<QList<PrinterInfo>> listPrinters() = 0;
    // One job on `printer` holding the bytes `produce` gives; finishes when the printing system
    // has taken the whole job.
    virtual QCoro::Task<> printPdf(QString printer, QString jobName, PrintPageFormat format,
                                   PdfProducer produce) = 0;
    // Every page of `pdf` as a PNG picture at `dpi`, on a white background, in page order. A
    // document without pages gives an empty list; one that cannot be read throws.
    virtual QCoro::Task<QList<QByteArray>> rasterPdf(QByteArray pdf, double dpi,
                                                     PageSink onPage = {}) = 0;
    // `pdf` opened for drawing its pages one by one. A document without pages has none; one that
    // cannot be read throws.
    virtual QCoro::Task<std::shared_ptr<PdfPages>> openPdf(QByteArray pdf) {
        (void)pdf;
        throw Error(QStringLiteral("A visualização das páginas não está disponível"));
        co_return std::shared_ptr<PdfPages>();
    }
    // Hands `pdf` to the system's share function as a file called `fileName`.
    virtual QCoro::Task<> sharePdf(QByteArray pdf, QString fileName) = 0;
};

} // namespace trovaleza
