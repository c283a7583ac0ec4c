// Inner pages of a booklet with a picture on every fourth page, written to a file as they are
// built: time, peak memory growth and file size.
//
//   bench_pdf_miolo [pages] [xilo | fotos <width>x<height>] [--altura-imagem <pt>] [out.pdf]
//
// "xilo" (the default) repeats one woodcut-like PNG; "fotos" gives every picture page its own
// JPEG photo of the given size. The picture pages use the shipped "pagina_modelo_3" (a picture
// band 150 points high on the page, 75 in an imposed quadrant); --altura-imagem gives them a
// template of that band height instead (600: the picture fills most of its quadrant). Targets: 48
// pages with 12 photos of 4000x3000 under 3 s and 250 MB of peak growth on one core (taskset -c 0),
// the file smaller than the photos' JPEG bytes. Also times the check for cut texts that an
// export runs before it writes the file.
#include "bench_assets.h"
#include "core/assets/asset_bundle.h"
#include "data/services/template_registry.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/pdf/pdf_document.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace trovaleza;

namespace {

// Resident and peak resident memory of this process, in kB, from /proc/self/status.
qint64 statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// Starts a new peak: the pictures made while setting up must not count.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

void woodcut(const QString& file) {
    // Black strokes on white, with some transparency.
    QImage picture(1200, 900, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::black, 6));
        for (int i = 0; i < 200; ++i) {
            painter.drawLine(i * 6, 0, 1200 - i * 3, 900);
        }
    }
    picture.save(file);
}

// A camera-like photo: soft gradients with sensor noise, as a camera's JPEG (quality 92).
qint64 photo(const QString& file, const QSize& size, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width();
    const int h = size.height();
    const int phase = static_cast<int>(seed * 37);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int noise = static_cast<int>(random.bounded(24)) - 12;
            line[x] = qRgb(qBound(0, (x + phase) * 255 / w % 256 + noise, 255),
                           qBound(0, y * 255 / h + noise, 255),
                           qBound(0, ((x + y) / 16 + phase) % 256 + noise, 255));
        }
    }
    QImageWriter writer(file, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return QFileInfo(file).size();
}

int usage() {
    std::fprintf(stderr, "uso: bench_pdf_miolo [paginas] [xilo | fotos <largura>x<altura>] "
                         "[--altura-imagem <pt>] [saida.pdf]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    std::shared_ptr<const AssetBundle> bundle = bench::sourceAssets().shared();

    QStringList args = app.arguments().mid(1);
    int pages = 48;
    bool photos = false;
    QSize photoSize;
    QString outPath;
    if (!args.isEmpty() && args.first().toInt() > 0) {
        pages = args.takeFirst().toInt();
    }
    if (!args.isEmpty() && args.first() == QStringLiteral("xilo")) {
        args.removeFirst();
    } else if (!args.isEmpty() && args.first() == QStringLiteral("fotos")) {
        args.removeFirst();
        const QStringList dims = args.isEmpty() ? QStringList() : args.takeFirst().split('x');
        if (dims.size() != 2 || dims[0].toInt() <= 0 || dims[1].toInt() <= 0) {
            return usage();
        }
        photos = true;
        photoSize = QSize(dims[0].toInt(), dims[1].toInt());
    }
    double bandHeight = 0;
    if (args.size() >= 2 && args.first() == QStringLiteral("--altura-imagem")) {
        args.removeFirst();
        bandHeight = args.takeFirst().toDouble();
        if (bandHeight <= 0) {
            return usage();
        }
    }
    if (!args.isEmpty()) {
        outPath = args.takeFirst();
    }
    if (!args.isEmpty()) {
        return usage();
    }

    QTemporaryDir base;
    QDir().mkpath(base.filePath(QStringLiteral("assets")));
    QString templateId = QStringLiteral("pagina_modelo_3");
    QTemporaryDir assetsDir;
    if (bandHeight > 0) {
        // The program's assets with one more page template.
        QTemporaryDir* assets = &assetsDir;
        QDir().mkpath(assets->filePath(QStringLiteral("assets/templates")));
        QFile::link(QStringLiteral(TROVALEZA_SOURCE_DIR "/assets/fonts"),
                    assets->filePath(QStringLiteral("assets/fonts")));
        for (const char* kind : {"capas", "contracapas"}) {
            const QString name = QStringLiteral("assets/templates/%1.json").arg(kind);
            QFile::link(QStringLiteral(TROVALEZA_SOURCE_DIR "/") + name, assets->filePath(name));
        }
        QFile catalogue(assets->filePath(QStringLiteral("assets/templates/paginas.json")));
        catalogue.open(QIODevice::WriteOnly);
        catalogue.write(QStringLiteral("[{\"id\": \"bench_foto\", \"nome\": \"Foto\", \"tipo\": "
                                       "\"pagina\", \"config\": {\"hasImage\": true, "
                                       "\"imageHeight\": %1}}]")
                            .arg(bandHeight)
                            .toUtf8());
        catalogue.close();
        bundle = std::make_shared<FolderAssetBundle>(assets->path());
        QCoro::waitFor(TemplateRegistry::inicializar(*bundle));
        templateId = QStringLiteral("bench_foto");
    }
    if (outPath.isEmpty()) {
        outPath = base.filePath(QStringLiteral("miolo.pdf"));
    }
    qint64 photoBytes = 0;
    int pictures = 0;
    if (!photos) {
        woodcut(base.filePath(QStringLiteral("assets/xilo.png")));
    }

    QString verso;
    for (int i = 0; i < 4; ++i) {
        verso += QStringLiteral("Lá no sertão nordestino onde o sol castiga a terra\n"
                                "o vaqueiro segue a trilha que o destino lhe encerra\n"
                                "canta a viola ponteada \u2014 saudade que não se enterra\n\n");
    }
    PaginaList paginas;
    for (int k = 1; k <= pages; ++k) {
        PaginaFields fields;
        fields.numeroPagina = k;
        fields.texto = verso;
        fields.conteudo = verso;
        fields.fontSize = 14;
        if (k % 4 == 0) {
            fields.templateId = templateId;
            if (photos) {
                const QString name = QStringLiteral("assets/foto_%1.jpg").arg(k);
                photoBytes += photo(base.filePath(name), photoSize, static_cast<quint32>(k));
                fields.imagemUrl = name;
            } else {
                fields.imagemUrl = QStringLiteral("assets/xilo.png");
            }
            ++pictures;
        }
        paginas.append(std::make_shared<const PaginaModel>(fields));
    }
    CordelModel cordel = CordelModel::vazio();
    cordel.paginas = std::make_shared<const PaginaList>(paginas);
    cordel.baseDir = base.path();
    cordel.fonteMiolo = QStringLiteral("Trovaleza");
    const CordelPdfService service(cordel, SettingsModel{}, bundle);

    resetPeak();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    QSaveFile out(outPath);
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(outPath));
        return 1;
    }
    const auto document =
        service.gerarPdfAgora(TipoEnum::conteudo, PedidoPdf{{}, {}, false, std::nullopt, &out});
    if (!out.commit()) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(outPath));
        return 1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 peak = statusKb("VmHWM:");

    std::printf("paginas do cordel: %d, paginas PDF: %d\n", pages, document->pageCount());
    if (photos) {
        std::printf("imagens: %d fotos JPEG distintas de %dx%d (%.1f MB de JPEG)\n", pictures,
                    photoSize.width(), photoSize.height(), photoBytes / 1e6);
    } else {
        std::printf("imagens: uma xilogravura PNG 1200x900 repetida %d vezes\n", pictures);
    }
    std::printf("tempo: %.3f s\n", seconds);
    std::printf("crescimento do pico de memoria: %.1f MB\n", (peak - before) / 1024.0);
    std::printf("tamanho: %.2f MB\n", document->size() / 1e6);

    // The check an export runs before it writes: which texts the pages would print cut.
    QElapsedTimer check;
    check.start();
    const auto cortes = service.textosCortados(TipoEnum::conteudo, false);
    std::printf("verificacao de textos cortados: %.3f s (%zu textos cortados)\n",
                check.nsecsElapsed() / 1e9, cortes.size());
    if (photos && photoBytes > 0) {
        std::printf("tamanho / JPEG das fotos: %.3f\n",
                    static_cast<double>(document->size()) / static_cast<double>(photoBytes));
    }
    return 0;
}
