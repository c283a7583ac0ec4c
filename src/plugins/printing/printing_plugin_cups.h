#pragma once

#include "platform/plugin_registry.h"
#include "platform/printing_plugin.h"
#include "platform/sharing_plugin.h"
#include "trovaleza_engine.h"

#include <memory>

namespace trovaleza {

// Printing through the CUPS API (the server named by CUPS_SERVER, else the system's), page
// pictures through QtPdf, sharing through the sharing plug-in. The blocking calls run on worker
// threads.
class CupsPrintingPlugin final : public PrintingPlugin {
public:
    explicit CupsPrintingPlugin(std::shared_ptr<SharingPlugin> sharing);

    QCoro::Task<QList<PrinterInfo>> listPrinters() override;
    QCoro::Task<> printPdf(QString printer, QString jobName, PrintPageFormat format,
                           PdfProducer produce) override;
    QCoro::Task<QList<QByteArray>> rasterPdf(QByteArray pdf, double dpi,
                                             PageSink onPage = {}) override;
    QCoro::Task<std::shared_ptr<PdfPages>> openPdf(QByteArray pdf) override;
    QCoro::Task<> sharePdf(QByteArray pdf, QString fileName) override;

    // The blocking steps, for the worker threads. Each throws trovaleza::Error.
    static QList<PrinterInfo> listPrintersNow();
    static void printPdfNow(const QString& printer, const QString& jobName,
                            const PrintPageFormat& format, const QByteArray& pdf);

private:
    std::shared_ptr<SharingPlugin> m_sharing;
};

void registerPrintingPlugin(PluginRegistry& registry);
void registerPrintingPlugin(TrovalezaPluginRegistrarRef registrar);

} // namespace trovaleza
