#pragma once

#include "platform/plugin_names.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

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
    // Hands `pdf` to the system's share function as a file called `fileName`.
    virtual QCoro::Task<> sharePdf(QByteArray pdf, QString fileName) = 0;
};

} // namespace trovaleza
