// Builds the two packages shipped with the program from our own records and ZIP writer:
//   assets/templates/Novo_Cordel.crd — the blank booklet a new project starts from;
//   assets/example/Trovaleza_ontem_hoje_e_sempre.crd — the example put into "baixados".
// Usage: trovaleza_make_packages <source tree root>   (scripts/make_packages.sh runs it)
// The output depends only on this file (fixed entry times), so a rerun gives the same bytes
// wherever the same fonts are installed.

#include "core/json/json.h"
#include "data/models/cordel_model.h"
#include "data/services/zip/zip_archive.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cstdio>

using namespace trovaleza;

namespace {

// Stamped on every ZIP entry so the archive bytes do not depend on when the tool runs. It is given
// in UTC so the machine's time zone does not change it either.
const QDateTime kEntryTime(QDate(2025, 1, 6), QTime(12, 0, 0), Qt::UTC);

const QString kTitulo = QStringLiteral("Trovaleza, ontem, hoje e sempre");
const QString kAutor = QStringLiteral("Equipe Trovaleza");

// Eight sextilhas (lines 2, 4 and 6 rhyme), two per page.
const char* const kPaginas[] = {
    "Peço licença, leitor,\n"
    "pra contar em poesia\n"
    "como o cordel foi nascendo\n"
    "na feira, ao romper do dia,\n"
    "pendurado num barbante\n"
    "vendendo sua alegria.\n"
    "\n"
    "O cantador na calçada\n"
    "recitava de memória,\n"
    "o povo se ajuntava\n"
    "pra escutar cada história\n"
    "de valente, de donzela,\n"
    "de sofrimento e de glória.",

    "A capa era madeira\n"
    "talhada por mão de artista,\n"
    "a xilogravura preta\n"
    "saltava forte na vista,\n"
    "e a folha, dobrada em quatro,\n"
    "ganhava o mundo em conquista.\n"
    "\n"
    "Da serra até a praia,\n"
    "do brejo ao chão do sertão,\n"
    "o verso andava na mala\n"
    "do tropeiro e do peão,\n"
    "e cada folheto lido\n"
    "virava conversa e lição.",

    "Hoje o mundo mudou muito,\n"
    "a tela tomou lugar,\n"
    "mas o cordel não se curva,\n"
    "aprendeu a navegar:\n"
    "troca a prensa pela tecla\n"
    "sem perder o seu cantar.\n"
    "\n"
    "No Trovaleza o poeta\n"
    "escreve, monta e revisa,\n"
    "escolhe a fonte e a borda,\n"
    "põe a gravura precisa\n"
    "e imprime o seu folheto\n"
    "do jeito que a arte avisa.",

    "Pois o cordel é semente\n"
    "que não tem hora nem chão:\n"
    "brota na praça e na escola,\n"
    "no rádio e no violão,\n"
    "e quem planta uma sextilha\n"
    "colhe riso e gratidão.\n"
    "\n"
    "Ontem, hoje e sempre, amigo,\n"
    "o verso se mantém de pé;\n"
    "enquanto houver um leitor\n"
    "e um poeta com sua fé,\n"
    "o cordel segue cantando\n"
    "a gente do jeito que é.",
};

// The buffer writes straight into `bytes`, so the returned array holds the complete PNG file
// exactly as it goes into the package.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A woodcut-like scene, black on a transparent background: sun, hills and a mandacaru.
QImage xilogravura(int w, int h) {
    // Every coordinate is a fraction of w or h, so the scene keeps its layout at any size. For the
    // 400×400 picture used below, the sun is centred at (288, 112) with radius 44.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Sun with rays.
    const QPointF sun(w * 0.72, h * 0.28);
    p.drawEllipse(sun, w * 0.11, w * 0.11);
    // Twelve rays at 30° steps make a full turn. Each one starts 0.14w from the centre, beyond the
    // 0.11w radius, so it stands apart from the disc. At w=400 a ray runs from 56 to 84 px out and
    // is 9.6 px thick.
    for (int i = 0; i < 12; ++i) {
        p.save();
        p.translate(sun);
        p.rotate(i * 30.0);
        p.drawRect(QRectF(w * 0.14, -w * 0.012, w * 0.07, w * 0.024));
        p.restore();
    }
    // Hills.
    QPainterPath hills;
    // The outline closes along the bottom edge, so the fill covers everything below the two
    // curves.
    hills.moveTo(0, h);
    hills.lineTo(0, h * 0.72);
    hills.cubicTo(w * 0.25, h * 0.58, w * 0.45, h * 0.80, w * 0.65, h * 0.70);
    hills.cubicTo(w * 0.80, h * 0.63, w * 0.92, h * 0.68, w, h * 0.66);
    hills.lineTo(w, h);
    hills.closeSubpath();
    p.drawPath(hills);
    // Mandacaru: a trunk with two arms, carved with white grooves.
    const double x = w * 0.28, t = w * 0.07;
    p.drawRoundedRect(QRectF(x - t / 2, h * 0.30, t, h * 0.45), t / 2, t / 2);
    p.drawRoundedRect(QRectF(x - t * 2.2, h * 0.40, t * 0.8, h * 0.18), t / 3, t / 3);
    p.drawRect(QRectF(x - t * 2.2, h * 0.52, t * 1.8, t * 0.7));
    p.drawRoundedRect(QRectF(x + t * 1.4, h * 0.36, t * 0.8, h * 0.16), t / 3, t / 3);
    p.drawRect(QRectF(x + t * 0.4, h * 0.46, t * 1.8, t * 0.7));
    // In Clear mode every shape erases pixels to transparent instead of painting. The grooves are
    // cut as holes through the black trunk and show whatever lies behind the picture. At h=400 the
    // seven 2 px grooves start at y=132, 152 … 252 and are 12 px tall, all inside the trunk's
    // 120–300 span.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setBrush(Qt::transparent);
    for (int i = 0; i < 7; ++i)
        p.drawRect(QRectF(x - 1, h * 0.33 + i * h * 0.05, 2, h * 0.03));
    return image;
}

// The cover as library cards show it: white page, frame, title, picture, author.
QImage thumbnail(const QImage& picture) {
    // The outer frame uses a 4 px pen inset 10 px; the inner frame uses a 1.5 px pen inset 17 px.
    const int w = 300, h = 424;
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(Qt::black, 4));
    p.drawRect(QRectF(10, 10, w - 20, h - 20));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawRect(QRectF(17, 17, w - 34, h - 34));
    // The family is requested by name. If it is not installed, Qt substitutes another font, which
    // changes the thumbnail bytes.
    QFont font(QStringLiteral("URW Bookman"));
    font.setPixelSize(25);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(24, 30, w - 48, 90), Qt::AlignCenter | Qt::TextWordWrap, kTitulo);
    // The picture is scaled into a 220×220 square starting at y=125.
    p.drawImage(QRectF(40, 125, w - 80, (w - 80) * 1.0), picture);
    font.setPixelSize(16);
    font.setBold(false);
    p.setFont(font);
    p.drawText(QRectF(24, h - 80, w - 48, 24), Qt::AlignCenter, kAutor);
    font.setPixelSize(12);
    p.setFont(font);
    p.drawText(QRectF(24, h - 50, w - 48, 20), Qt::AlignCenter,
               QStringLiteral("Literatura de Cordel"));
    return image;
}

// The blank booklet has exactly one page on the "pagina_modelo_1" template, and isTemplate is set
// to false explicitly.
CordelModel blankBooklet() {
    const CordelModel vazio = CordelModel::vazio();
    return vazio.copyWith({
        .paginas = PaginaList{std::make_shared<const PaginaModel>(
            PaginaFields{.numeroPagina = 1, .templateId = QStringLiteral("pagina_modelo_1")})},
        .isTemplate = false,
    });
}

// Each string in kPaginas becomes one page, numbered from 1. The same verses go into both conteudo
// and texto.
CordelModel exampleBooklet() {
    const CordelModel vazio = CordelModel::vazio();
    PaginaList paginas;
    qint64 numero = 1;
    for (const char* texto : kPaginas) {
        const QString verses = QString::fromUtf8(texto);
        paginas.append(std::make_shared<const PaginaModel>(PaginaFields{
            .numeroPagina = numero++,
            .conteudo = verses,
            .texto = verses,
            .fontSize = 13.0,
            .textAlign = QStringLiteral("left"),
            .templateId = QStringLiteral("pagina_modelo_1"),
        }));
    }
    // The relative imagemUrl matches the "assets/xilogravura.png" entry that main writes into the
    // same archive.
    auto capa = vazio.capa->copyWith({
        .titulo = kTitulo,
        .autor = kAutor,
        .imagemUrl = QStringLiteral("assets/xilogravura.png"),
        .imagemMargemPercent = 4.0,
    });
    // Numbered right after the last page: four pages give 5.
    auto contraCapa = std::make_shared<const ContraCapaModel>(ContraCapaFields{
        .numero = qint64(paginas.size()) + 1,
        .biografia = QStringLiteral(
            "Este folheto de exemplo acompanha o Trovaleza. Abra, mude os versos, troque a "
            "gravura e imprima: o cordel é de quem o canta."),
        .contatos = QStringLiteral("Feito com o Trovaleza"),
    });
    return vazio.copyWith({
        .capa = capa,
        .paginas = paginas,
        .contraCapa = contraCapa,
        .docTitulo = kTitulo,
        .docAutores = QStringList{kAutor},
        .docGenero = QStringLiteral("Cultura Popular"),
    });
}

// The false flag marks a file entry; every entry carries kEntryTime.
zip::MemoryEntry entry(const QString& name, const QByteArray& data, zip::Compression c) {
    return {name, data, c, false, kEntryTime};
}

// A directory entry: it carries no data, and its flag is set to true.
zip::MemoryEntry folder(const QString& name) {
    return {name, {}, zip::Compression::Deflate, true, kEntryTime};
}

// mkpath creates any missing folders. QSaveFile writes to a temporary file and replaces the target
// only on commit. A short write returns false before the commit, so an existing package at that
// path is left unchanged.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

int main(int argc, char** argv) {
    // The variable must be set before QGuiApplication is constructed, because the platform is
    // chosen then. The offscreen platform lets QPainter draw shapes and text without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // This check runs after the application is constructed, which has already removed the Qt
    // options it recognises from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s <raiz do código-fonte>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);

    // The blank package holds only projeto.json, with no thumbnail and no assets folder.
    const QByteArray blank = zip::buildArchive({
        entry(QStringLiteral("projeto.json"), json::dumpCompact(blankBooklet().toJson()),
              zip::Compression::Deflate),
    });

    // The same picture is used for the thumbnail and the stored asset. PNG entries are stored
    // uncompressed, since PNG data is already compressed, while the JSON is deflated.
    const QImage picture = xilogravura(400, 400);
    const QByteArray example = zip::buildArchive({
        entry(QStringLiteral("projeto.json"), json::dumpCompact(exampleBooklet().toJson()),
              zip::Compression::Deflate),
        entry(QStringLiteral("thumb.png"), png(thumbnail(picture)), zip::Compression::Store),
        folder(QStringLiteral("assets")),
        entry(QStringLiteral("assets/xilogravura.png"), png(picture), zip::Compression::Store),
    });

    const QString blankPath = root + QStringLiteral("/assets/templates/Novo_Cordel.crd");
    const QString examplePath =
        root + QStringLiteral("/assets/example/Trovaleza_ontem_hoje_e_sempre.crd");
    // The `||` short-circuits, so the example is not written if the blank package fails. If the
    // example fails after the blank succeeded, the blank stays on disk.
    if (!writeFile(blankPath, blank) || !writeFile(examplePath, example)) {
        std::fprintf(stderr, "falha ao gravar os pacotes em %s\n", qPrintable(root));
        return 1;
    }
    // On success, both written paths are printed, one per line.
    std::printf("%s\n%s\n", qPrintable(blankPath), qPrintable(examplePath));
    return 0;
}
