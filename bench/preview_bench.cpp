// The preview of the print products and the image studio's woodcut.
//
//   preview_bench [paginas...]        (default: 48 192)
//
// For the inner pages, the cover sheet and the e-book of a booklet of each page count: the time
// from the PDF bytes being ready to the preview's first page picture, and the resident memory
// then and at its peak, for the earlier way (every page to PNG at 180 dpi, every PNG decoded,
// then shown) and for the page list drawing pages as they are shown (its peak after scrolling
// through every page). Then the woodcut threshold (decode, threshold, PNG) of a 12 MP JPEG, the
// earlier way and now, next to ImageMagick's `convert -threshold 50%` on the same file, each the
// best of three runs. Targets: first page within 0.3 s and under 150 MiB resident; woodcut /
// convert at most 1.
#include "bench_assets.h"
#include "core/assets/asset_bundle.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/pdf/pdf_document.h"
#include "plugins/printing/printing_plugin_cups.h"
#include "presentation/pages/image_editor/efeito_cordel.h"
#include "presentation/pages/preview/preview_page_list.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace trovaleza;

namespace {

qint64 statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double mib(qint64 kb) {
    return kb / 1024.0;
}

QByteArray coverPng() {
    // A cover as the editor captures it: 4 px per page unit.
    QImage image(1190, 1684, QImage::Format_ARGB32);
    image.fill(QColor(0xF4, 0xE9, 0xD0));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 8));
    for (int i = 0; i < 60; ++i)
        painter.drawLine(i * 20, 0, 1190 - i * 20, 1684);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

CordelModel booklet(int pages, const QString& folder) {
    QString verso;
    for (int i = 0; i < 4; ++i)
        verso += QStringLiteral("Lá no sertão nordestino onde o sol castiga a terra\n"
                                "o vaqueiro segue a trilha que o destino lhe encerra\n"
                                "canta a viola ponteada \u2014 saudade que não se enterra\n\n");
    PaginaList paginas;
    for (int k = 1; k <= pages; ++k) {
        PaginaFields fields;
        fields.numeroPagina = k;
        fields.texto = verso;
        fields.conteudo = verso;
        fields.fontSize = 14;
        paginas.append(std::make_shared<const PaginaModel>(fields));
    }
    CordelModel cordel = CordelModel::vazio();
    cordel.capa = cordel.capa->copyWith({.titulo = QStringLiteral("A Peleja do Bench")});
    cordel.paginas = std::make_shared<const PaginaList>(paginas);
    cordel.baseDir = folder;
    cordel.fonteMiolo = QStringLiteral("Trovaleza");
    return cordel;
}

struct Figures {
    double firstPageSeconds = 0;
    qint64 rssAtFirstKb = 0;
    qint64 peakKb = 0;
    int pages = 0;
};

// What the screen does once the PDF bytes exist: every page to PNG at 180 dpi, then every PNG
// decoded, before the first is shown.
Figures previewAllPages(CupsPrintingPlugin& printing, const QByteArray& pdf) {
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const QList<QByteArray> pngs = QCoro::waitFor(printing.rasterPdf(pdf, 180.0));
    auto decoding = QtConcurrent::run([pngs] {
        QList<QImage> pictures;
        for (const QByteArray& png : pngs)
            pictures << QImage::fromData(png, "PNG");
        return pictures;
    });
    const QList<QImage> pictures = decoding.result();
    Figures f;
    f.firstPageSeconds = timer.nsecsElapsed() / 1e9;
    f.rssAtFirstKb = statusKb("VmRSS:");
    f.peakKb = statusKb("VmHWM:");
    f.pages = int(pictures.size());
    return f;
}

// What the screen does now: the page list draws the first page at its card's size, then the
// others as they come into view. The peak is taken after scrolling through every page.
Figures previewProgressive(CupsPrintingPlugin& printing, const QByteArray& pdf) {
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    const std::shared_ptr<PdfPages> pages = QCoro::waitFor(printing.openPdf(pdf));
    QWidget window;
    window.resize(1000, 760);
    auto* list = new PreviewPageList(650, &window);
    list->resize(window.size());
    window.show();
    QList<QSizeF> sizes;
    for (int page = 0; page < pages->pageCount(); ++page)
        sizes << pages->pageSize(page);
    bool first = false;
    QObject::connect(list, &PreviewPageList::pageShown, list, [&](int page) {
        if (page == 0)
            first = true;
    });
    list->setPages(sizes,
                   [pages](int page, QSize pixels) { return pages->renderPage(page, pixels); });
    while (!first)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    Figures f;
    f.firstPageSeconds = timer.nsecsElapsed() / 1e9;
    f.rssAtFirstKb = statusKb("VmRSS:");
    f.pages = pages->pageCount();
    QScrollBar* bar = list->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += list->viewport()->height()) {
        bar->setValue(value);
        const QRect view(0, value, list->viewport()->width(), list->viewport()->height());
        auto drawn = [&] {
            for (const PreviewPageCard* card : list->cards())
                if (card->geometry().intersects(view) && !card->upToDate())
                    return false;
            return true;
        };
        while (!drawn())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    f.peakKb = statusKb("VmHWM:");
    return f;
}

// The woodcut as it was: decoded, converted to ARGB32, copied, thresholded, PNG at the default
// level.
QByteArray woodcutAsBefore(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(efeito_cordel::kLimiteAlocacaoMb);
    const QImage decoded = reader.read().convertToFormat(QImage::Format_ARGB32);
    QImage imagem = decoded.copy();
    const int limite = 1000 * 128;
    for (int y = 0; y < imagem.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(imagem.scanLine(y));
        for (int x = 0; x < imagem.width(); ++x) {
            const QRgb p = linha[x];
            const int brilho = 299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p);
            linha[x] =
                brilho < limite ? qRgba(0, 0, 0, 255) : qRgba(qRed(p), qGreen(p), qBlue(p), 0);
        }
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    QImageWriter(&out, "png").write(imagem);
    return png;
}

double bestOf3(const std::function<void()>& run) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// A camera-like 12 MP photo: soft gradients with sensor noise, JPEG quality 92.
void photo(const QString& file) {
    const QSize size(4000, 3000);
    QRandomGenerator random(7);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(24)) - 12;
            line[x] = qRgb(qBound(0, x * 255 / size.width() + noise, 255),
                           qBound(0, y * 255 / size.height() + noise, 255),
                           qBound(0, ((x + y) / 16) % 256 + noise, 255));
        }
    }
    QImageWriter writer(file, "jpeg");
    writer.setQuality(92);
    writer.write(image);
}

void woodcutBench(const QTemporaryDir& dir) {
    const QString jpeg = dir.filePath(QStringLiteral("foto.jpg"));
    photo(jpeg);
    auto timed = [&](const QString& name, auto work) {
        const QString file = dir.filePath(name);
        const double seconds = bestOf3([&] {
            QFile in(jpeg);
            in.open(QIODevice::ReadOnly);
            const QByteArray png = work(in.readAll());
            QFile out(file);
            out.open(QIODevice::WriteOnly);
            out.write(png);
        });
        return std::pair{seconds, file};
    };
    const auto [before, beforeFile] =
        timed(QStringLiteral("antes.png"), [](const QByteArray& b) { return woodcutAsBefore(b); });
    const auto [woodcut, ours] = timed(QStringLiteral("xilo.png"), [](const QByteArray& b) {
        return efeito_cordel::xilogravuraPng(b, 128, true);
    });
    const bool same = QImage(beforeFile).convertToFormat(QImage::Format_ARGB32) ==
                      QImage(ours).convertToFormat(QImage::Format_ARGB32);
    std::printf("xilogravura 4000x3000 JPEG -> PNG, como antes: %.3f s (%.1f MB)\n", before,
                QFileInfo(beforeFile).size() / 1e6);
    std::printf("xilogravura 4000x3000 JPEG -> PNG, agora: %.3f s (%.1f MB), pixels %s\n", woodcut,
                QFileInfo(ours).size() / 1e6, same ? "iguais" : "DIFERENTES");
    // ImageMagick itself, not a wrapper earlier in PATH.
    const QString convert = QStringLiteral("/usr/bin/convert");
    if (!QFileInfo::exists(convert)) {
        std::printf("convert (imagemagick) não instalado: sem comparação\n");
        return;
    }
    const QString theirs = dir.filePath(QStringLiteral("convert.png"));
    const double magick = bestOf3([&] {
        QProcess::execute(convert,
                          {jpeg, QStringLiteral("-threshold"), QStringLiteral("50%"), theirs});
    });
    std::printf("convert -threshold 50%%: %.3f s (%.1f MB)\n", magick,
                QFileInfo(theirs).size() / 1e6);
    std::printf("xilogravura / convert: antes %.2f, agora %.2f\n", before / magick,
                woodcut / magick);
}

} // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // As the program's host sets it: large blocks go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const SharedAssets assets = bench::sourceAssets();
    QTemporaryDir dir;
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QStringLiteral("--um")) {
        // One measurement in a process of its own, so that no earlier one's memory counts.
        const int count = args[1].toInt();
        const TipoEnum tipo = TipoEnum(args[2].toInt());
        const bool progressive = args[3] == QStringLiteral("progressivo");
        const CordelPdfService service(booklet(count, dir.path()), SettingsModel{}, assets);
        const QByteArray capa = coverPng();
        const QByteArray pdf =
            service.gerarPdfAgora(tipo, PedidoPdf{capa, capa, false, std::nullopt, nullptr})
                ->save();
        CupsPrintingPlugin printing(nullptr);
        const Figures f =
            progressive ? previewProgressive(printing, pdf) : previewAllPages(printing, pdf);
        std::printf("%3d páginas, %-6s (%3d páginas PDF) %-12s: primeira página %.3f s, "
                    "RSS %.0f MiB, pico %.0f MiB\n",
                    count, qPrintable(tipoFileWord(tipo)), f.pages,
                    progressive ? "progressivo" : "como antes", f.firstPageSeconds,
                    mib(f.rssAtFirstKb), mib(f.peakKb));
        return 0;
    }
    QList<int> counts;
    for (const QString& arg : args)
        if (arg.toInt() > 0)
            counts << arg.toInt();
    if (counts.isEmpty())
        counts = {48, 192};
    for (int count : counts)
        for (TipoEnum tipo : {TipoEnum::conteudo, TipoEnum::capa, TipoEnum::ebook})
            for (const char* mode : {"antes", "progressivo"}) {
                QProcess one;
                one.setProcessChannelMode(QProcess::ForwardedChannels);
                one.start(app.applicationFilePath(),
                          {QStringLiteral("--um"), QString::number(count),
                           QString::number(int(tipo)), QString::fromLatin1(mode)});
                one.waitForFinished(-1);
            }
    woodcutBench(dir);
    return 0;
}
