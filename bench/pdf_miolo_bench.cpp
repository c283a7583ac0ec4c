// Inner pages of a 48-page booklet with a picture on every fourth page: time, peak memory and
// file size (and the file itself when a path is given). Target: under 0.3 s and 200 MB on one core,
// each picture and font written once, fonts subset.
#include "core/assets/asset_bundle.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/pdf/pdf_document.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace trovaleza;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    AssetBundle::setCurrent(
        std::make_shared<FolderAssetBundle>(QStringLiteral(TROVALEZA_SOURCE_DIR)));

    QTemporaryDir base;
    QDir().mkpath(base.filePath(QStringLiteral("assets")));
    // A woodcut-like picture: black strokes on white, with some transparency.
    QImage picture(1200, 900, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::black, 6));
        for (int i = 0; i < 200; ++i) {
            painter.drawLine(i * 6, 0, 1200 - i * 3, 900);
        }
    }
    picture.save(base.filePath(QStringLiteral("assets/xilo.png")));

    QString verso;
    for (int i = 0; i < 4; ++i) {
        verso += QStringLiteral("Lá no sertão nordestino onde o sol castiga a terra\n"
                                "o vaqueiro segue a trilha que o destino lhe encerra\n"
                                "canta a viola ponteada \u2014 saudade que não se enterra\n\n");
    }
    PaginaList paginas;
    for (int k = 1; k <= 48; ++k) {
        PaginaFields fields;
        fields.numeroPagina = k;
        fields.texto = verso;
        fields.conteudo = verso;
        fields.fontSize = 14;
        if (k % 4 == 0) {
            fields.templateId = QStringLiteral("pagina_modelo_3");
            fields.imagemUrl = QStringLiteral("assets/xilo.png");
        }
        paginas.append(std::make_shared<const PaginaModel>(fields));
    }
    CordelModel cordel = CordelModel::vazio();
    cordel.paginas = std::make_shared<const PaginaList>(paginas);
    cordel.baseDir = base.path();
    cordel.fonteMiolo = QStringLiteral("Trovaleza");

    const CordelPdfService service(cordel, SettingsModel{});
    QElapsedTimer timer;
    timer.start();
    const auto document = service.gerarPdfMioloAgora(false);
    const QByteArray bytes = document->save();
    const double seconds = timer.nsecsElapsed() / 1e9;

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const int fonts = static_cast<int>(bytes.count("/FontFile2"));
    const int images = static_cast<int>(bytes.count("/Subtype /Image"));
    std::printf("paginas PDF: %d\n", document->pageCount());
    std::printf("tempo: %.3f s\n", seconds);
    std::printf("pico de memoria: %.1f MB\n", usage.ru_maxrss / 1024.0);
    std::printf("tamanho: %.1f kB\n", bytes.size() / 1024.0);
    std::printf("fontes embutidas: %d, objetos de imagem: %d (imagem + mascara)\n", fonts, images);
    const qint64 fontFile = AssetBundle::current()
                                ->readBytes(QStringLiteral("assets/fonts/Trovaleza-Regular.ttf"))
                                .size();
    std::printf("arquivo de fonte inteiro: %.1f kB\n", fontFile / 1024.0);
    if (argc > 1) {
        QFile out(QString::fromLocal8Bit(argv[1]));
        if (out.open(QIODevice::WriteOnly)) {
            out.write(bytes);
        }
    }
    return 0;
}
