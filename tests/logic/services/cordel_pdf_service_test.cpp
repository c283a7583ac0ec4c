/*
 * Checks CordelPdfService end to end: page counts per product, the imposition order that places
 * booklet pages in sheet quadrants, text normalisation, font and picture lookup, document metadata
 * and protection, guide lines, templates, overflow and failures on the worker.
 * CordelPdfServiceTestAccess reaches the service's underscored helpers and members, building a
 * throwaway pdf::PdfDocument on each call for the resources it needs. Most tests generate a PDF,
 * save it with test::writePdf and read it back with pdfinfo, pdftotext, pdfimages, pdffonts or
 * qpdf. Booklets from cordelDe put "VersoK primeiro" and "VersoK segundo" on page K, so extracted
 * text shows which page landed where.
 */
#include "core/assets/asset_bundle.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "data/services/font_catalog.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/pdf/pdf_document.h"
#include "logic/services/pdf/pdf_font.h"
#include "support/booklets.h"
#include "support/pdf_tools.h"
#include "support/test_pictures.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace trovaleza {

class CordelPdfServiceTestAccess {
public:
    static QString sanitizar(const QString& t) { return CordelPdfService::_sanitizarTexto(t); }
    // Returns the bytes that CordelPdfRecursos finds for the path, using the service's booklet and
    // assets, or nullopt.
    static std::optional<QByteArray> imagem(const CordelPdfService& s, const QString& path) {
        pdf::PdfDocument doc;
        return CordelPdfRecursos(s.m_cordel, doc, *s.m_assets).bytesImagem(path);
    }
    // Maps block ids to picture bytes for the given rows.
    static std::map<QString, QByteArray> blocos(const CordelPdfService& s,
                                                const std::optional<LinhasFlexiveis>& linhas) {
        pdf::PdfDocument doc;
        return CordelPdfRecursos(s.m_cordel, doc, *s.m_assets).bytesImagensBlocos(linhas);
    }
    // Renders the text through _renderizarTextoSeguro with Helvetica at size 14 and the given
    // height limit. The widget comes back not yet laid out, so the caller lays it out.
    static pdf::WidgetPtr seguro(const CordelPdfService& s, const QString& t,
                                 std::optional<double> max) {
        pdf::PdfDocument doc;
        return s._renderizarTextoSeguro(t, doc.standardFont(pdf::StandardFont::Helvetica), 14,
                                        std::nullopt, max);
    }
    // Returns the resolved font's name, such as "Courier-Bold" or "Helvetica".
    static QString fonte(const CordelPdfService& s, const QString& familia, bool bold) {
        pdf::PdfDocument doc;
        return CordelPdfRecursos(s.m_cordel, doc, *s.m_assets).fonte(familia, bold)->name();
    }
    // Lays the guide layer out in a tight 200 by 100 box, paints it at the origin and returns the
    // raw content stream. GuideLinesFollowTheSettings matches its operators as text.
    static QByteArray guias(const CordelPdfService& s) {
        pdf::PdfDocument doc;
        pdf::LayoutContext context;
        pdf::PdfCanvas canvas(100);
        auto layer = CordelPdfService::_drawGuiasDeCorte(s.m_settings);
        layer->layout(pdf::BoxConstraints::tight({200, 100}), context);
        layer->paint(canvas, {0, 0});
        return canvas.content();
    }
};

} // namespace trovaleza

using namespace trovaleza;
using Access = CordelPdfServiceTestAccess;

namespace {

using test::pagina;

// Page k holds "Versok primeiro\nVersok segundo". Searches use the full phrase or a trailing space
// because "Verso1" is also a prefix of "Verso10" to "Verso16". fonte sets only the inner-page
// font.
CordelModel cordelDe(int n, const QString& fonte = QStringLiteral("Helvetica")) {
    CordelModel cordel = test::folheto(n, [](int k) {
        return pagina(k, QStringLiteral("Verso%1 primeiro\nVerso%1 segundo").arg(k));
    });
    cordel.fonteMiolo = fonte;
    return cordel;
}

// A 4 by 4 PNG of one colour.
QByteArray png(QColor color = Qt::red) {
    return test::pngOf(color, {4, 4});
}

// true or false forces protection on or off, and nullopt leaves it to the setting, as
// DocumentInfoAndProtection shows. A nullopt range is the default here.
QString gerar(const CordelPdfService& service, const QString& name,
              std::optional<bool> protect = false,
              const CordelPdfService::PageRange& range = std::nullopt) {
    return test::writePdf(service.gerarPdfMioloAgora(protect, range)->save(), name);
}

// Reads the number from pdfinfo's "Pages:" line, or returns -1 when the tool prints none.
int paginasPdf(const QString& path) {
    const QString info = test::runTool(QStringLiteral("pdfinfo"), {path}).out;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// Each tuple holds booklet pages, inner-product PDF pages and ebook pages. Inner pages are counted
// in started groups of eight, two PDF pages per group: 1 to 8 give 2, 9 to 16 give 4, 17 gives 6
// and 0 gives 0. The ebook adds two pages, so 8 gives 10. The cover is always one page, and an
// unknown word such as "qualquer" counts like "miolo".
TEST(CordelPdfService, PageCountsPerProduct) {
    const std::vector<std::tuple<int, int, int>> cases = {
        {0, 0, 2}, {1, 2, 3}, {4, 2, 6}, {8, 2, 10}, {9, 4, 11}, {16, 4, 18}, {17, 6, 19}};
    for (const auto& [n, miolo, ebook] : cases) {
        const CordelPdfService service(cordelDe(n), SettingsModel{}, test::sourceAssets());
        EXPECT_EQ(service.getQuantidadeTotalPaginasPdf(QStringLiteral("miolo")), miolo) << n;
        EXPECT_EQ(service.getQuantidadeTotalPaginasPdf(QStringLiteral("qualquer")), miolo) << n;
        EXPECT_EQ(service.getQuantidadeTotalPaginasPdf(QStringLiteral("ebook")), ebook) << n;
        EXPECT_EQ(service.getQuantidadeTotalPaginasPdf(QStringLiteral("capa")), 1) << n;
        EXPECT_EQ(service.getQuantidadeTotalPaginasPdf(TipoEnum::conteudo), miolo) << n;
        EXPECT_EQ(service.getQuantidadeTotalPaginasPdf(TipoEnum::ebook), ebook) << n;
        EXPECT_EQ(service.getQuantidadeTotalPaginasPdf(TipoEnum::capa), 1) << n;
    }
}

// Each product is written by gerarPdf into a QSaveFile passed in PedidoPdf. The test waits up to
// 20 seconds for the coroutine to finish.
TEST(CordelPdfService, EachProductTypeIsWrittenToItsFileOnAWorker) {
    const CordelPdfService service(cordelDe(9), SettingsModel{}, test::sourceAssets());
    QTemporaryDir folder;
    for (const TipoEnum tipo : {TipoEnum::capa, TipoEnum::conteudo, TipoEnum::ebook}) {
        const QString path = folder.filePath(tipoFileWord(tipo) + QStringLiteral(".pdf"));
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CordelPdfService::DocumentPtr document;
        bool done = false;
        // Captures by reference; the returned task is kept in task until done is set.
        auto generate = [&]() -> QCoro::Task<> {
            document = co_await service.gerarPdf(tipo, PedidoPdf{{}, {}, true, {}, &file});
            done = true;
        };
        auto task = generate();
        ASSERT_TRUE(test::waitUntil([&] { return done; }, 20000));
        // QSaveFile writes to a temporary file until commit, so the size check and the tools below
        // need the committed file.
        ASSERT_TRUE(file.commit());
        EXPECT_TRUE(document->isFinished());
        // The file on disk must hold exactly the byte count the finished document reports.
        EXPECT_EQ(QFileInfo(path).size(), document->size());
        const auto check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_EQ(paginasPdf(path), service.getQuantidadeTotalPaginasPdf(tipo));
        // The kind word followed by " - " must appear in pdfinfo's metadata, as the Subject line
        // "Miolo - ..." in DocumentInfoAndProtection shows.
        EXPECT_TRUE(test::runTool(QStringLiteral("pdfinfo"), {path})
                        .out.contains(tipoKindWord(tipo) + QStringLiteral(" - ")));
    }
}

// Each FolhaImposta lists four optional slots for one PDF page, in the order top left, top right,
// bottom left, bottom right, which is the order EachVerseLandsInItsQuadrant checks; nullopt is a
// blank quadrant. For 4 pages, the first PDF page carries 2 and 3 in its top row and the second
// carries 4 and 1, with both lower halves blank. For 1 page, the first PDF page is wholly blank.
TEST(CordelPdfService, ImpositionOrder) {
    using F = CordelPdfService::FolhaImposta;
    // The short name keeps the slot table readable.
    const std::nullopt_t _ = std::nullopt;
    const std::vector<std::pair<int, std::vector<F>>> cases = {
        {0, {}},
        {1, {F{_, _, _, _}, F{_, 1, _, _}}},
        {4, {F{2, 3, _, _}, F{4, 1, _, _}}},
        {5, {F{2, _, 4, 5}, F{_, 1, _, 3}}},
        {8, {F{2, 7, 4, 5}, F{8, 1, 6, 3}}},
        {10, {F{2, _, 4, 9}, F{_, 1, 10, 3}, F{8, 5, _, _}, F{6, 7, _, _}}},
        {16, {F{2, 15, 4, 13}, F{16, 1, 14, 3}, F{12, 5, 10, 7}, F{6, 11, 8, 9}}},
    };
    for (const auto& [n, expected] : cases) {
        EXPECT_EQ(CordelPdfService::ordemImposicao(n), expected) << n;
    }
    // Every booklet page appears exactly once, for any count.
    for (int n = 1; n <= 40; ++n) {
        std::vector<int> seen;
        for (const auto& folha : CordelPdfService::ordemImposicao(n)) {
            for (const auto& k : folha) {
                if (k) {
                    seen.push_back(*k);
                }
            }
        }
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(static_cast<int>(seen.size()), n);
        for (int k = 1; k <= n; ++k) {
            EXPECT_EQ(seen[static_cast<size_t>(k - 1)], k);
        }
    }
}

// Em dash and horizontal bar become "--", while en dash, figure dash, hyphen and non-breaking
// hyphen become "-". Curly quotes and guillemets become straight quotes, the bullet becomes "-"
// and the ellipsis becomes "...". A no-break space becomes a space, and the zero-width space and
// byte order mark are removed.
TEST(CordelPdfService, NormalisesAndSanitisesText) {
    const std::vector<std::pair<QString, QString>> normal = {
        {QStringLiteral("a\u2014b\u2015c\u2013d\u2012e\u2010f\u2011g"),
         QStringLiteral("a--b--c-d-e-f-g")},
        {QStringLiteral("\u201Cdisse\u201D\u2026"), QStringLiteral("\"disse\"...")},
        {QStringLiteral("\u2018x\u2019 \u2022 \u00ABy\u00BB"), QStringLiteral("'x' - \"y\"")},
        {QStringLiteral("a\u00A0b\u200Bc\uFEFF"), QStringLiteral("a bc")},
    };
    for (const auto& [in, out] : normal) {
        EXPECT_EQ(CordelPdfService::normalizarTextoParaPdf(in), out) << in.toStdString();
    }
    // Portuguese letters, the listed punctuation, tab and newline survive. @ & * % + =, brackets,
    // braces, angle brackets, | and ~ are dropped, as are the emoji, ü and ÿ, while × and ÷ stay.
    // Curly quotes and the em dash are normalised first.
    const std::vector<std::pair<QString, QString>> safe = {
        {QStringLiteral("ÇÃÉ çãé õú, olá! Sim?"), QStringLiteral("ÇÃÉ çãé õú, olá! Sim?")},
        {QStringLiteral("a@b&c*d%e+f=g[h]i{j}k<l>m|n~o"), QStringLiteral("abcdefghijklmno")},
        {QStringLiteral("x\U0001F600y\u00FCz\u00FF\u00D7\u00F7"),
         QStringLiteral("xyz\u00D7\u00F7")},
        {QStringLiteral("$#-.,;:!?/\\()\"'_\t\n 9"), QStringLiteral("$#-.,;:!?/\\()\"'_\t\n 9")},
        {QStringLiteral("\u201Cdito\u201D \u2014"), QStringLiteral("\"dito\" --")},
    };
    for (const auto& [in, out] : safe) {
        EXPECT_EQ(Access::sanitizar(in), out) << in.toStdString();
    }
}

// Three lines at size 14 would stand 42 points high. With a 30-point limit the test expects size
// 10 (30 in all), while a 60-point limit or no limit keeps 14. The widget height is expected to be
// three times the chosen size.
TEST(CordelPdfService, SafeTextSizesItsLinesByTheHeightLimit) {
    const CordelPdfService service(cordelDe(1), SettingsModel{}, test::sourceAssets());
    pdf::LayoutContext context;
    for (const auto& [max, size] : std::vector<std::pair<std::optional<double>, double>>{
             {30.0, 10}, {60.0, 14}, {std::nullopt, 14}}) {
        auto widget = Access::seguro(service, QStringLiteral("um\ndois\ntrês"), max);
        widget->layout(pdf::BoxConstraints::loose({200, 500}), context);
        EXPECT_DOUBLE_EQ(widget->size().height, 3 * size);
    }
}

// Family names are matched exactly, case included. "Times New Roman" maps to the Times standard
// fonts, while "courier" and unknown names fall back to Helvetica, regular or bold.
TEST(CordelPdfService, ResolvesFontsExactlyAndFallsBackToHelvetica) {
    const CordelPdfService service(cordelDe(1), SettingsModel{}, test::sourceAssets());
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {QStringLiteral("Courier"), QStringLiteral("Courier"), QStringLiteral("Courier-Bold")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Times-Roman"),
         QStringLiteral("Times-Bold")},
        {QStringLiteral("Helvetica"), QStringLiteral("Helvetica"),
         QStringLiteral("Helvetica-Bold")},
        {QStringLiteral("courier"), QStringLiteral("Helvetica"), QStringLiteral("Helvetica-Bold")},
        {QStringLiteral("Inexistente"), QStringLiteral("Helvetica"),
         QStringLiteral("Helvetica-Bold")},
    };
    for (const auto& [familia, regular, bold] : cases) {
        EXPECT_EQ(Access::fonte(service, familia, false), regular) << familia.toStdString();
        EXPECT_EQ(Access::fonte(service, familia, true), bold) << familia.toStdString();
    }
    // Every family of the font table embeds its shipped file.
    for (const auto& entry : FontCatalog::tabela()) {
        const QString& familia = entry.family;
        log::Capture capture;
        EXPECT_NE(Access::fonte(service, familia, false), QStringLiteral("Helvetica"))
            << familia.toStdString();
        EXPECT_TRUE(capture.lines().isEmpty())
            << capture.lines().join(QLatin1Char('\n')).toStdString();
    }

    // A font file that cannot be parsed: logged, Helvetica instead.
    QTemporaryDir root;
    // A folder bundle whose only font file holds the bytes "lixo". Asking for Zaruvevid bold must
    // log the error with the file path and return Helvetica-Bold.
    test::writeFile(root.filePath(QStringLiteral("assets/fonts/zaruvevid.ttf")), "lixo");
    const CordelPdfService broken(cordelDe(1), SettingsModel{},
                                  std::make_shared<FolderAssetBundle>(root.path()));
    log::Capture capture;
    EXPECT_EQ(Access::fonte(broken, QStringLiteral("Zaruvevid"), true),
              QStringLiteral("Helvetica-Bold"));
    EXPECT_TRUE(capture.contains(
        QStringLiteral("Erro ao carregar fonte bold Zaruvevid (assets/fonts/zaruvevid.ttf): ")))
        << capture.lines().join(QLatin1Char('\n')).toStdString();
}

// base is the working folder. outside is a second temporary folder, reached either by absolute
// path or by a relative path that leads out of base.
TEST(CordelPdfService, LoadsPicturesFromTheWorkingFolderOrTheAssets) {
    QTemporaryDir base;
    QTemporaryDir outside;
    test::writeFile(base.filePath(QStringLiteral("assets/foto.png")), "dentro");
    test::writeFile(base.filePath(QStringLiteral("assets/images/frames/borda_cordel_1.png")),
                    "empacotada");
    test::writeFile(outside.filePath(QStringLiteral("fora.png")), "fora");
    CordelModel cordel = cordelDe(1);
    cordel.baseDir = base.path();
    const CordelPdfService service(cordel, SettingsModel{}, test::sourceAssets());
    const QString relativeOutside =
        QDir(base.path()).relativeFilePath(outside.filePath(QStringLiteral("fora.png")));

    EXPECT_EQ(Access::imagem(service, QStringLiteral("assets/foto.png")), QByteArray("dentro"));
    // Backslash separators resolve the same as forward slashes.
    EXPECT_EQ(Access::imagem(service, QStringLiteral("assets\\foto.png")), QByteArray("dentro"));
    // Packed with the booklet: the working folder wins over the program's assets.
    EXPECT_EQ(Access::imagem(service, QStringLiteral("assets/images/frames/borda_cordel_1.png")),
              QByteArray("empacotada"));
    // Picked and not packed yet.
    EXPECT_EQ(Access::imagem(service, outside.filePath(QStringLiteral("fora.png"))),
              QByteArray("fora"));
    {
        log::Capture capture;
        // A relative path that climbs out of the working folder is refused and logged, even though
        // the absolute path to the same file is read above.
        EXPECT_EQ(Access::imagem(service, relativeOutside), std::nullopt);
        EXPECT_TRUE(capture.contains(QStringLiteral("fora da pasta do cordel")));
    }
    // A missing file and an empty path both give nullopt.
    EXPECT_EQ(Access::imagem(service, QStringLiteral("assets/nada.png")), std::nullopt);
    EXPECT_EQ(Access::imagem(service, QString()), std::nullopt);

    // Without a working folder only the program's assets are read.
    const CordelPdfService semPasta(cordelDe(1), SettingsModel{}, test::sourceAssets());
    // With no baseDir, the bundled frame comes from the program's assets, and a plain relative
    // name like "foto.png" finds nothing.
    EXPECT_EQ(
        Access::imagem(semPasta, QStringLiteral("assets/images/frames/borda_cordel_1.png")),
        test::sourceAssets()->readBytes(QStringLiteral("assets/images/frames/borda_cordel_1.png")));
    EXPECT_EQ(Access::imagem(semPasta, QStringLiteral("foto.png")), std::nullopt);

    // Block pictures: only picture blocks with a path, under their ids.
    auto bloco = [](QString id, QString tipo, std::optional<QString> url) {
        return std::make_shared<const CapaBlocoModel>(CapaBlocoModel{
            .id = std::move(id), .tipo = tipoBlocoDe(tipo), .imagemUrl = std::move(url)});
    };
    auto linha = std::make_shared<const CapaLinhaModel>(
        CapaLinhaModel{.id = QStringLiteral("l1"),
                       .blocos = {bloco(QStringLiteral("b1"), QStringLiteral("imagem"),
                                        QStringLiteral("assets/foto.png")),
                                  bloco(QStringLiteral("b2"), QStringLiteral("texto"),
                                        QStringLiteral("assets/foto.png")),
                                  bloco(QStringLiteral("b3"), QStringLiteral("imagem"), QString()),
                                  bloco(QStringLiteral("b4"), QStringLiteral("imagem"),
                                        QStringLiteral("assets/x.png"))}});
    // Only b1 qualifies: b2 is a text block, b3 has an empty path and b4 points to a missing file,
    // so the map has one entry.
    const auto mapa = Access::blocos(service, LinhasFlexiveis{linha});
    ASSERT_EQ(mapa.size(), 1u);
    EXPECT_EQ(mapa.at(QStringLiteral("b1")), QByteArray("dentro"));
    // Rows given as nullopt give an empty map.
    EXPECT_TRUE(Access::blocos(service, std::nullopt).empty());
}

// The cover title and author are empty, so docTitulo supplies the Title. The empty author list
// gives "Autor Desconhecido", and the empty genre gives "Literatura de Cordel" in Subject and
// Keywords. Pages are A4.
TEST(CordelPdfService, DocumentInfoAndProtection) {
    CordelModel cordel = cordelDe(4);
    cordel.capa =
        std::make_shared<const CapaModel>(CapaFields{.titulo = QString(), .autor = QString()});
    cordel.docTitulo = QStringLiteral("X");
    cordel.docAutores = {};
    cordel.docGenero = QString();
    SettingsModel protegido;
    // Protection is on in the settings, yet the first file passes false explicitly and must come
    // out unencrypted.
    protegido.protegerPdfContraCopia = true;
    const CordelPdfService service(cordel, protegido, test::sourceAssets());

    const QString aberto = gerar(service, QStringLiteral("info_aberto.pdf"), false);
    const QString info = test::runTool(QStringLiteral("pdfinfo"), {aberto}).out;
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           X\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Autor Desconhecido\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("Subject:         Miolo - Literatura de Cordel\n")));
    EXPECT_TRUE(info.contains(QStringLiteral(
        "Keywords:        cordel, literatura de cordel, poesia popular, xilogravura, trovaleza, "
        "Literatura de Cordel\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("Creator:         Trovaleza v0.9.5-beta.2+2\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("Producer:        Trovaleza PDF Engine\n")));
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       595.276 x 841.89 pts (A4)")));
    EXPECT_TRUE(info.contains(QStringLiteral("Encrypted:       no")));

    // Absent: the setting decides.
    const QString fechado = gerar(service, QStringLiteral("info_fechado.pdf"), std::nullopt);
    const auto shown =
        test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), fechado});
    // With nullopt the setting applies, and qpdf must report this permissions value; both files
    // must also pass qpdf --check.
    EXPECT_TRUE(shown.out.contains(QStringLiteral("P = -3900"))) << shown.out.toStdString();
    for (const QString& path : {aberto, fechado}) {
        const auto check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    }
    // Protected text still extracts for reading tools that ignore permissions.
    EXPECT_TRUE(test::pdfText(fechado, 1).contains(QStringLiteral("Verso2 primeiro")));

    // Cover texts and the authors list win when present.
    CordelModel comCapa = cordelDe(1);
    // The cover title wins over docTitulo, and docAutores are joined with ", " into Author.
    // docGenero replaces the default genre in Subject.
    comCapa.capa = std::make_shared<const CapaModel>(
        CapaFields{.titulo = QStringLiteral("Título"), .autor = QString()});
    comCapa.docAutores = {QStringLiteral("Ana"), QStringLiteral("Bia")};
    comCapa.docGenero = QStringLiteral("Repente");
    const QString outro = gerar(CordelPdfService(comCapa, SettingsModel{}, test::sourceAssets()),
                                QStringLiteral("info_capa.pdf"));
    const QString info2 = test::runTool(QStringLiteral("pdfinfo"), {outro}).out;
    EXPECT_TRUE(info2.contains(QStringLiteral("Title:           Título\n"))) << info2.toStdString();
    EXPECT_TRUE(info2.contains(QStringLiteral("Author:          Ana, Bia\n")));
    EXPECT_TRUE(info2.contains(QStringLiteral("Subject:         Miolo - Repente\n")));
}

// For quadrant q the crop starts at x = (q % 2) times half the width and y = (q / 2) times half
// the height. q therefore runs top left, top right, bottom left, bottom right, the slot order of
// ordemImposicao. Both protection settings must give the same layout.
TEST(CordelPdfService, EachVerseLandsInItsQuadrant) {
    const double w = pdf::PageFormat::a4().width / 2;
    const double h = pdf::PageFormat::a4().height / 2;
    for (const int n : {4, 5, 8, 10}) {
        for (const bool protect : {false, true}) {
            const CordelPdfService service(cordelDe(n), SettingsModel{}, test::sourceAssets());
            const QString path =
                gerar(service, QStringLiteral("miolo_%1_%2.pdf").arg(n).arg(protect), protect);
            const auto check =
                test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
            EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
            const auto folhas = CordelPdfService::ordemImposicao(n);
            ASSERT_EQ(paginasPdf(path), static_cast<int>(folhas.size()));
            for (size_t p = 0; p < folhas.size(); ++p) {
                for (int q = 0; q < 4; ++q) {
                    const QString text = test::pdfTextIn(path, static_cast<int>(p) + 1, (q % 2) * w,
                                                         (q / 2) * h, w, h);
                    const auto& k = folhas[p][static_cast<size_t>(q)];
                    if (!k) {
                        // A blank slot must leave its quadrant without text.
                        EXPECT_EQ(text.trimmed(), QString()) << n << " " << p << " " << q;
                        continue;
                    }
                    EXPECT_TRUE(text.contains(QStringLiteral("Verso%1 primeiro").arg(*k)))
                        << n << " page " << p + 1 << " q " << q << ": " << text.toStdString();
                    EXPECT_TRUE(text.contains(QStringLiteral("Verso%1 segundo").arg(*k)));
                    // The page number under the verses.
                    EXPECT_TRUE(text.trimmed().endsWith(QString::number(*k))) << text.toStdString();
                }
            }
        }
    }
}

// range holds 1-based PDF page numbers. 16 booklet pages make 4 PDF pages, so 9 matches nothing,
// and the expected page count is the number of members up to 4. An empty set gives a document with
// no pages.
TEST(CordelPdfService, PageSelectionAndMissingPages) {
    const CordelPdfService service(cordelDe(16), SettingsModel{}, test::sourceAssets());
    struct Case {
        std::set<int> range;
        std::vector<QString> first;
    };
    const std::vector<Case> cases = {
        {{1}, {QStringLiteral("Verso2 "), QStringLiteral("Verso15 ")}},
        {{2}, {QStringLiteral("Verso16 "), QStringLiteral("Verso1 ")}},
        {{3, 4}, {QStringLiteral("Verso12 "), QStringLiteral("Verso5 ")}},
        {{}, {}},
        {{9}, {}},
    };
    for (const Case& c : cases) {
        const auto document = service.gerarPdfMioloAgora(false, c.range);
        EXPECT_EQ(document->pageCount(),
                  static_cast<int>(
                      std::count_if(c.range.begin(), c.range.end(), [](int p) { return p <= 4; })));
        if (!c.first.empty()) {
            const QString path = test::writePdf(document->save(), QStringLiteral("selecao.pdf"));
            const QString text = test::pdfText(path, 1);
            for (const QString& verse : c.first) {
                EXPECT_TRUE(text.contains(verse)) << verse.toStdString();
            }
        }
    }
    // A booklet with no pages gives an empty document rather than an error.
    EXPECT_EQ(CordelPdfService(cordelDe(0), SettingsModel{}, test::sourceAssets())
                  .gerarPdfMioloAgora(false)
                  ->pageCount(),
              0);

    // Page number 3 is missing: the page that should sit there cannot be found.
    CordelModel falho = cordelDe(0);
    // Pages 1, 2 and 7 make three pages. The imposition for three asks for page 3, which no page
    // carries, so generation throws Error.
    falho.paginas = std::make_shared<const PaginaList>(PaginaList{pagina(1, QStringLiteral("a")),
                                                                  pagina(2, QStringLiteral("b")),
                                                                  pagina(7, QStringLiteral("c"))});
    EXPECT_THROW(
        CordelPdfService(falho, SettingsModel{}, test::sourceAssets()).gerarPdfMioloAgora(false),
        Error);
}

// #E5E5E5 gives 229/255 = 0.898039. An eight-digit value drops its leading 80, and 11, 22, 33 give
// 17/255, 34/255 and 51/255. Surrounding spaces and a 0x prefix are accepted, and a five-digit
// value gives grey 0.741176 instead of failing.
TEST(CordelPdfService, GuideLinesFollowTheSettings) {
    struct Case {
        bool dobra;
        bool corte;
        QString cor;
        QByteArray rgb;
    };
    const std::vector<Case> cases = {
        {true, true, QStringLiteral("#E5E5E5"), "0.898039 0.898039 0.898039 RG"},
        {true, false, QStringLiteral("#80112233"), "0.066667 0.133333 0.2 RG"},
        {false, true, QStringLiteral(" 0x112233 "), "0.066667 0.133333 0.2 RG"},
        {true, true, QStringLiteral("#12345"), "0.741176 0.741176 0.741176 RG"},
    };
    for (const Case& c : cases) {
        SettingsModel settings;
        settings.mostrarLinhaDobra = c.dobra;
        settings.mostrarLinhaCorte = c.corte;
        settings.corLinhasGuiaImpressao = c.cor;
        const QByteArray content =
            Access::guias(CordelPdfService(cordelDe(1), settings, test::sourceAssets()));
        EXPECT_TRUE(content.contains(c.rgb)) << content.toStdString();
        // The stroke width is 0.8 in every case.
        EXPECT_TRUE(content.contains("0.8 w"));
        // Cut: dashed, across the middle; fold: solid, bottom to top.
        EXPECT_EQ(content.contains("[8 4] 0 d\n0 50 m\n200 50 l\nS"), c.corte)
            << content.toStdString();
        // In the 200 by 100 box, the fold runs at x = 100, half the width, and the cut at y = 50,
        // half the height. The cut carries the [8 4] dash array.
        EXPECT_EQ(content.contains("[] 0 d\n100 100 m\n100 0 l\nS"), c.dobra)
            << content.toStdString();
        // The stream must end by resetting the dash and restoring the graphics state.
        EXPECT_TRUE(content.trimmed().endsWith("[] 0 d\nQ"));
    }
    SettingsModel nenhuma;
    nenhuma.mostrarLinhaDobra = false;
    nenhuma.mostrarLinhaCorte = false;
    // With both lines off, no stroke operator " S" may appear.
    EXPECT_FALSE(
        Access::guias(CordelPdfService(cordelDe(1), nenhuma, test::sourceAssets())).contains(" S"));

    SettingsModel ruim;
    ruim.corLinhasGuiaImpressao = QStringLiteral("#GG0000");
    // Non-hex digits in the colour make generation throw Error, unlike the five-digit value above.
    EXPECT_THROW(
        CordelPdfService(cordelDe(1), ruim, test::sourceAssets()).gerarPdfMioloAgora(false), Error);
}

// Odd pages use template 3 with a picture box, and even pages use template 2 with a header. Pages
// 1 and 5 (k % 4 == 1) get the picture, leaving pages 3 and 7 to show "SEM IMAGEM". The inner font
// is the bundled Trovaleza family.
TEST(CordelPdfService, QuadrantPartsFollowTheTemplateAndPicturesAreWrittenOnce) {
    QTemporaryDir base;
    test::writeFile(base.filePath(QStringLiteral("assets/a.png")), png(Qt::red));
    CordelModel cordel = cordelDe(0, QStringLiteral("Trovaleza"));
    cordel.paginas = test::paginas(8, [](int k) {
        PaginaFields extra;
        extra.templateId =
            k % 2 ? QStringLiteral("pagina_modelo_3") : QStringLiteral("pagina_modelo_2");
        // Sanitising must remove the "@" from every header.
        extra.tituloPagina = QStringLiteral("Cabeçalho %1 @").arg(k);
        if (k % 4 == 1) {
            extra.imagemUrl = QStringLiteral("assets/a.png");
        }
        return pagina(k, QStringLiteral("Verso%1").arg(k), extra);
    });
    cordel.baseDir = base.path();
    const QString path = gerar(CordelPdfService(cordel, SettingsModel{}, test::sourceAssets()),
                               QStringLiteral("modelos.pdf"), true);
    EXPECT_EQ(test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);

    const QString all = test::runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).out;
    // Template 2 has the header (sanitised), template 3 the picture box.
    EXPECT_TRUE(all.contains(QStringLiteral("Cabeçalho 2")));
    // Page 3 is odd and uses template 3, so its header is not printed.
    EXPECT_FALSE(all.contains(QStringLiteral("Cabeçalho 3")));
    EXPECT_FALSE(all.contains(QStringLiteral("@")));
    EXPECT_EQ(all.count(QStringLiteral("SEM IMAGEM")), 2); // pages 3 and 7 have none

    const QString images =
        test::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).out;
    // Drawn on PDF pages 1 and 2 (booklet pages 1 and 5), written once.
    QStringList objects;
    // pdfimages -list prints two header lines first. In each row, field 2 is the type and field 10
    // the object number, so two rows naming one object mean the picture was stored once and drawn
    // twice.
    for (const QString& line : images.split(QLatin1Char('\n')).mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() > 11 && f[2] == QStringLiteral("image")) {
            objects.append(f[10]);
        }
    }
    EXPECT_EQ(objects.size(), 2) << images.toStdString();
    EXPECT_EQ(objects.value(0), objects.value(1));
    const QString fonts = test::runTool(QStringLiteral("pdffonts"), {path}).out;
    // A six-letter subset prefix, then a CID TrueType Identity-H font marked embedded, subset and
    // with a Unicode map.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("[A-Z]{6}\\+\\S+\\s+CID TrueType\\s+Identity-H\\s+yes yes yes"))
                    .match(fonts)
                    .hasMatch())
        << fonts.toStdString();
    // Regular and bold use the same file: one embedded font.
    EXPECT_EQ(fonts.count(QStringLiteral("CID TrueType")), 1);

    // A picture file that exists but is no picture makes the generation fail.
    test::writeFile(base.filePath(QStringLiteral("assets/a.png")), "não é imagem");
    // Overwriting the picture with bytes that are not an image makes generation throw Error.
    EXPECT_THROW(
        CordelPdfService(cordel, SettingsModel{}, test::sourceAssets()).gerarPdfMioloAgora(false),
        Error);
}

// Page 1 holds 80 lines, more than one quadrant takes, and the log must say so.
TEST(CordelPdfService, OverflowingBodyIsCutAtItsQuadrantAndLogged) {
    QString longo;
    for (int i = 0; i < 80; ++i) {
        longo += QStringLiteral("linha%1\n").arg(i);
    }
    CordelModel cordel = cordelDe(0);
    cordel.paginas = std::make_shared<const PaginaList>(
        PaginaList{pagina(1, longo), pagina(2, QStringLiteral("curto")),
                   pagina(3, QStringLiteral("x")), pagina(4, QStringLiteral("y"))});
    log::Capture capture;
    const QString path = gerar(CordelPdfService(cordel, SettingsModel{}, test::sourceAssets()),
                               QStringLiteral("longo.pdf"));
    EXPECT_TRUE(capture.contains(QStringLiteral("não cabe no quadrante")))
        << capture.lines().join(QLatin1Char('\n')).toStdString();
    const double w = pdf::PageFormat::a4().width / 2;
    const double h = pdf::PageFormat::a4().height / 2;
    // Page 1 sits top right on PDF page 2; nothing of it reaches the lower half.
    const QString upper = test::pdfTextIn(path, 2, w, 0, w, h);
    // The first line prints and the last one does not.
    EXPECT_TRUE(upper.contains(QStringLiteral("linha0")));
    EXPECT_FALSE(upper.contains(QStringLiteral("linha79")));
    // The whole lower half of PDF page 2 stays empty, so the cut text never spills into the
    // quadrant below.
    EXPECT_EQ(test::pdfTextIn(path, 2, 0, h, 2 * w, h).trimmed(), QString());
}

// gerarPdfMiolo is awaited in a coroutine. Five booklet pages give 2 PDF pages, as in
// PageCountsPerProduct.
TEST(CordelPdfService, GeneratesOnAWorkerAndReportsFailures) {
    const CordelPdfService service(cordelDe(5), SettingsModel{}, test::sourceAssets());
    CordelPdfService::DocumentPtr document;
    bool done = false;
    // The coroutine's lambdas live until the tasks are done.
    auto generate = [&]() -> QCoro::Task<> {
        document = co_await service.gerarPdfMiolo(false);
        done = true;
    };
    auto task = generate();
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 20000));
    EXPECT_EQ(document->pageCount(), 2);

    SettingsModel ruim;
    ruim.corLinhasGuiaImpressao = QStringLiteral("#GG0000");
    const CordelPdfService falho(cordelDe(5), ruim, test::sourceAssets());
    QString erro;
    bool terminou = false;
    // The invalid colour makes the awaited call throw Error, which is caught inside the coroutine.
    // terminou is set either way, so the wait ends.
    auto fail = [&]() -> QCoro::Task<> {
        try {
            co_await falho.gerarPdfMiolo(false);
        } catch (const Error& e) {
            erro = e.message();
        }
        terminou = true;
    };
    auto failing = fail();
    ASSERT_TRUE(test::waitUntil([&] { return terminou; }, 20000));
    EXPECT_TRUE(erro.contains(QStringLiteral("Cor das linhas guia inválida")))
        << erro.toStdString();
}

// Standard families show as two Type 1 WinAnsi rows, regular and bold, not embedded. Bundled
// families show a single embedded CID TrueType row, because the test expects one row for both
// styles.
TEST(CordelPdfService, FontFamiliesInTheWrittenFile) {
    struct Case {
        QString familia;
        QStringList linhas; // expected pdffonts rows, spaces collapsed
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Helvetica"),
         {QStringLiteral("Helvetica Type 1 WinAnsi no no no"),
          QStringLiteral("Helvetica-Bold Type 1 WinAnsi no no no")}},
        {QStringLiteral("Times New Roman"),
         {QStringLiteral("Times-Roman Type 1 WinAnsi no no no"),
          QStringLiteral("Times-Bold Type 1 WinAnsi no no no")}},
        {QStringLiteral("Courier"),
         {QStringLiteral("Courier Type 1 WinAnsi no no no"),
          QStringLiteral("Courier-Bold Type 1 WinAnsi no no no")}},
        {QStringLiteral("BagelFatOne"), {QStringLiteral("CID TrueType Identity-H yes yes yes")}},
        {QStringLiteral("Danfo"), {QStringLiteral("CID TrueType Identity-H yes yes yes")}},
    };
    for (const Case& c : cases) {
        CordelModel cordel = cordelDe(0, c.familia);
        PaginaFields negrito;
        negrito.bold = true;
        cordel.paginas = std::make_shared<const PaginaList>(
            PaginaList{pagina(1, QStringLiteral("Ação regular")),
                       pagina(2, QStringLiteral("Ação negrito"), negrito)});
        const QString path = gerar(CordelPdfService(cordel, SettingsModel{}, test::sourceAssets()),
                                   QStringLiteral("fontes.pdf"), true);
        const QString fonts = test::runTool(QStringLiteral("pdffonts"), {path}).out;
        QStringList rows;
        // Skips the two header lines, ignores blank lines and collapses spaces so rows compare
        // with the expected text.
        for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
            if (!line.trimmed().isEmpty()) {
                rows.append(line.simplified());
            }
        }
        ASSERT_EQ(rows.size(), c.linhas.size()) << fonts.toStdString();
        for (const QString& expected : c.linhas) {
            EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                    [&](const QString& row) { return row.contains(expected); }))
                << c.familia.toStdString() << ": " << fonts.toStdString();
        }
        // Two booklet pages make two PDF pages, so the text of both is joined before searching.
        const QString text = test::pdfText(path, 1) + test::pdfText(path, 2);
        EXPECT_TRUE(text.contains(QStringLiteral("Ação regular")))
            << c.familia.toStdString() << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Ação negrito")));
    }
}
