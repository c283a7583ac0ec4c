/*
 * Builds cordel models, renders the cover sheet and the ebook through `CordelPdfService` and
 * `CordelPdfCapas`, and checks the saved PDFs with external tools: `pdftotext -bbox` for word
 * boxes, `qpdf` for validity, page counts, encryption and readable QDF content, and `pdfinfo` for
 * page sizes. Helpers build a model with a classic cover, a classic back cover and inner pages
 * whose text is "Verso<k>", with the guide lines off. The cover sheet is one A4 page split into
 * four kW by kH quadrants: the front cover on the right, the back cover on the left, each laid out
 * once in the upper half and once in the lower half. The ebook is A5 pages in reading order, front
 * cover first and back cover last. Positions are in points from the top left, so a y below kH
 * means the upper half.
 */
#include "core/assets/asset_bundle.h"
#include "core/errors/errors.h"
#include "data/services/template_registry.h"
#include "logic/services/cordel_pdf_capas.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/pdf/pdf_document.h"
#include "support/booklets.h"
#include "support/pdf_tools.h"
#include "support/test_pictures.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace trovaleza;

namespace {

// Half of the A4 width; with kH, twice these give the 595.276 x 841.89 pts the sheet size test
// expects.
constexpr double kW = 297.6377952755905; // quadrant of the cover sheet
constexpr double kH = 420.94488188976374;
// A5 page size in points, the size of every ebook page.
constexpr double kA5W = 419.5275590551181;
constexpr double kA5H = 595.275590551181;

// One word's box as `pdftotext` reports it; `cx` and `cy` give its centre.
struct Palavra {
    QString texto;
    double x0, y0, x1, y1;
    double cx() const { return (x0 + x1) / 2; }
    double cy() const { return (y0 + y1) / 2; }
};

// Every word of a page with its box, in points from the top left.
std::vector<Palavra> palavras(const QString& path, int page) {
    // Limits `pdftotext` to one page with `-f` and `-l` and writes to standard output via "-".
    const QString p = QString::number(page);
    const QString html = test::runTool(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-bbox"), QStringLiteral("-f"), p,
                                        QStringLiteral("-l"), p, path, QStringLiteral("-")})
                             .out;
    // Captures the four box coordinates and the text of each word element; words come back in the
    // order the tool writes them.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Palavra> result;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        result.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                          m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return result;
}

// Exact matches only, in the order of `todas`; tests take the first match as the copy the tool
// wrote first.
std::vector<Palavra> achar(const std::vector<Palavra>& todas, const QString& texto) {
    std::vector<Palavra> result;
    for (const auto& p : todas) {
        if (p.texto == texto) {
            result.push_back(p);
        }
    }
    return result;
}

struct Desenho {
    double x, y, largura, altura;
};

// Every picture drawn on a page (top-down coordinates, as the writer places them).
std::vector<Desenho> desenhos(const QString& path, int page) {
    // QDF output with object streams disabled leaves each page's content stream readable as text.
    const QString qdf = path + QStringLiteral(".qdf");
    test::runTool(QStringLiteral("qpdf"),
                  {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, qdf});
    const QString conteudo = QString::fromLatin1(test::readFile(qdf));
    // Page content streams follow "%% Contents for page N" in QDF files.
    const QString marca = QStringLiteral("%% Contents for page %1").arg(page);
    const qsizetype inicio = conteudo.indexOf(marca);
    const qsizetype fim = conteudo.indexOf(QStringLiteral("%% Contents for page %1").arg(page + 1));
    // From this page's marker up to the next page's, or to the end for the last page; a missing
    // marker gives an empty page and no drawings.
    const QString pagina =
        inicio < 0 ? QString() : conteudo.mid(inicio, fim < 0 ? -1 : fim - inicio);
    // Matches only a scale-only matrix followed by an image draw (`a 0 0 d e f cm /Name Do`);
    // rotated or skewed placements are not counted.
    static const QRegularExpression cm(
        QStringLiteral("([-\\d.]+) 0 0 ([-\\d.]+) ([-\\d.]+) ([-\\d.]+) cm\\s*/\\w+ Do"));
    std::vector<Desenho> result;
    for (auto it = cm.globalMatch(pagina); it.hasNext();) {
        const auto m = it.next();
        const double w = m.captured(1).toDouble();
        // The matrix carries a negative vertical scale, so the height is its negation and the
        // box's top is `f - h`; for example d = -210 and f = 420 give height 210 at y 210.
        const double h = -m.captured(2).toDouble();
        result.push_back({m.captured(3).toDouble(), m.captured(4).toDouble() - h, w, h});
    }
    return result;
}

int paginasPdf(const QString& path) {
    // Unparsable output gives 0 pages.
    return test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path})
        .out.trimmed()
        .toInt();
}

QString tamanhoPagina(const QString& path, int page) {
    const QString p = QString::number(page);
    const QString info = test::runTool(QStringLiteral("pdfinfo"),
                                       {QStringLiteral("-f"), p, QStringLiteral("-l"), p, path})
                             .out;
    // The size text follows "Page N size:" in `pdfinfo` output; an empty string if no such line
    // exists.
    const auto m =
        QRegularExpression(QStringLiteral("Page\\s+%1 size:\\s+([^\\n]+)").arg(page)).match(info);
    return m.captured(1).trimmed();
}

QByteArray png(int largura, int altura, QColor cor = Qt::blue) {
    return test::pngOf(cor, {largura, altura});
}

using test::pagina;

// Cover with title, author and footer; the author is printed in capitals, which is why tests look
// for "AUTORA".
CapaFields capaClassica() {
    CapaFields capa;
    capa.titulo = QStringLiteral("Titulo");
    capa.autor = QStringLiteral("Autora");
    capa.rodape = QStringLiteral("Rodape");
    return capa;
}

ContraCapaFields contraClassica() {
    ContraCapaFields contra;
    contra.biografia = QStringLiteral("Biografia");
    contra.contatos = QStringLiteral("Contato");
    return contra;
}

CordelModel cordel(int paginas = 0, CapaFields capa = capaClassica(),
                   ContraCapaFields contra = contraClassica()) {
    // Page k's text is "Verso<k>"; all three fonts are Helvetica.
    CordelModel c =
        test::folheto(paginas, [](int k) { return pagina(k, QStringLiteral("Verso%1").arg(k)); });
    c.capa = std::make_shared<const CapaModel>(std::move(capa));
    c.contraCapa = std::make_shared<const ContraCapaModel>(std::move(contra));
    c.fonteCapa = c.fonteContraCapa = c.fonteMiolo = QStringLiteral("Helvetica");
    return c;
}

// Cut and fold lines off; the credit line is kept unless `creditos` is false.
SettingsModel semGuias(bool creditos = true) {
    SettingsModel s;
    s.mostrarLinhaCorte = false;
    s.mostrarLinhaDobra = false;
    s.mostrarCreditosTrovaleza = creditos;
    return s;
}

QString capas(const CordelModel& c, const QString& nome, const SettingsModel& s = semGuias(),
              const std::optional<QByteArray>& frente = std::nullopt,
              const std::optional<QByteArray>& verso = std::nullopt,
              const CordelPdfService::PageRange& range = std::nullopt) {
    // Synchronous generation with optional front and back pictures; the `false` argument turns off
    // copy protection, as the protection test shows, and the result is saved under `nome`.
    return test::writePdf(CordelPdfService(c, s, test::sourceAssets())
                              .gerarPdfCapasAgora(frente, verso, false, range)
                              ->save(),
                          nome);
}

QString ebook(const CordelModel& c, const QString& nome, const SettingsModel& s = semGuias(),
              const std::optional<QByteArray>& frente = std::nullopt,
              const std::optional<QByteArray>& verso = std::nullopt,
              const CordelPdfService::PageRange& range = std::nullopt) {
    // Same as `capas`, for the ebook.
    return test::writePdf(CordelPdfService(c, s, test::sourceAssets())
                              .gerarPdfEbookAgora(frente, verso, false, range)
                              ->save(),
                          nome);
}

CapaBlocoPtr blocoTexto(const QString& texto) {
    // The text doubles as the block id, so each block in a row needs its own text.
    return std::make_shared<const CapaBlocoModel>(CapaBlocoModel{.id = texto, .texto = texto});
}

// Spacing defaults to 2 points below the row.
CapaLinhaPtr linha(QList<CapaBlocoPtr> blocos, double espaco = 2) {
    auto l = std::make_shared<CapaLinhaModel>();
    l->blocos = std::move(blocos);
    l->espacamentoVertical = espaco;
    return l;
}

} // namespace

TEST(CordelPdfCapas, PageCountsAndSizesOfBothProducts) {
    // Zero, two and five inner pages: the sheet is always one valid, unencrypted A4 page, while
    // the ebook grows to n + 2 A5 pages.
    for (int n : {0, 2, 5}) {
        const CordelModel c = cordel(n);
        const QString folha = capas(c, QStringLiteral("capas_%1.pdf").arg(n));
        EXPECT_EQ(
            test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), folha}).exitCode, 0);
        EXPECT_EQ(paginasPdf(folha), 1) << n;
        EXPECT_TRUE(
            test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), folha})
                .out.contains(QStringLiteral("File is not encrypted")));
        EXPECT_TRUE(tamanhoPagina(folha, 1).startsWith(QStringLiteral("595.276 x 841.89 pts")))
            << tamanhoPagina(folha, 1).toStdString();

        const QString livro = ebook(c, QStringLiteral("ebook_%1.pdf").arg(n));
        EXPECT_EQ(
            test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), livro}).exitCode, 0);
        ASSERT_EQ(paginasPdf(livro), n + 2) << n;
        for (int p = 1; p <= n + 2; ++p) {
            EXPECT_TRUE(tamanhoPagina(livro, p).startsWith(QStringLiteral("419.528 x 595.276 pts")))
                << tamanhoPagina(livro, p).toStdString();
        }
        // Reading order: front cover, the inner pages, back cover.
        EXPECT_TRUE(test::pdfText(livro, 1).contains(QStringLiteral("Titulo")));
        for (int k = 1; k <= n; ++k) {
            EXPECT_TRUE(test::pdfText(livro, k + 1).contains(QStringLiteral("Verso%1").arg(k)));
        }
        EXPECT_TRUE(test::pdfText(livro, n + 2).contains(QStringLiteral("Biografia")));
    }
}

TEST(CordelPdfCapas, ProtectionFollowsTheSettingWhenNotGiven) {
    SettingsModel protegido = semGuias();
    protegido.protegerPdfContraCopia = true;
    const CordelPdfService service(cordel(1), protegido, test::sourceAssets());
    // The first two calls pass no protection argument and follow the setting, so they must be
    // encrypted; the explicit `false` one must not, which the "livre" prefix marks.
    for (const auto& [nome, document] :
         {std::pair{QStringLiteral("prot_capas.pdf"), service.gerarPdfCapasAgora()},
          std::pair{QStringLiteral("prot_ebook.pdf"), service.gerarPdfEbookAgora()},
          std::pair{QStringLiteral("livre_capas.pdf"),
                    service.gerarPdfCapasAgora({}, {}, false)}}) {
        const QString path = test::writePdf(document->save(), nome);
        EXPECT_EQ(test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode,
                  0);
        const bool cifrado =
            !test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--show-encryption"), path})
                 .out.contains(QStringLiteral("File is not encrypted"));
        EXPECT_EQ(cifrado, !nome.startsWith(QStringLiteral("livre"))) << nome.toStdString();
    }
}

TEST(CordelPdfCapas, PageSelections) {
    const CordelModel c = cordel(2);
    const struct {
        CordelPdfService::PageRange range;
        std::vector<QString> capas; // one expected word per page
        std::vector<QString> ebook;
    } casos[] = {
        {std::set<int>{1}, {QStringLiteral("Titulo")}, {QStringLiteral("Titulo")}},
        {std::set<int>{2}, {}, {QStringLiteral("Verso1")}},
        {std::set<int>{1, 3},
         {QStringLiteral("Titulo")},
         {QStringLiteral("Titulo"), QStringLiteral("Verso2")}},
        {std::set<int>{4}, {}, {QStringLiteral("Biografia")}},
        {std::set<int>{}, {}, {}},
    };
    int i = 0;
    for (const auto& caso : casos) {
        const QString folha = capas(c, QStringLiteral("sel_capas_%1.pdf").arg(i), semGuias(),
                                    std::nullopt, std::nullopt, caso.range);
        const QString livro = ebook(c, QStringLiteral("sel_ebook_%1.pdf").arg(i), semGuias(),
                                    std::nullopt, std::nullopt, caso.range);
        // Raised before the asserts, so failure messages name cases from 1.
        ++i;
        EXPECT_EQ(
            test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), folha}).exitCode, 0);
        ASSERT_EQ(paginasPdf(folha), static_cast<int>(caso.capas.size())) << i;
        ASSERT_EQ(paginasPdf(livro), static_cast<int>(caso.ebook.size())) << i;
        // Only the ebook's words are checked; the sheet's list is used only for its page count.
        for (size_t p = 0; p < caso.ebook.size(); ++p) {
            EXPECT_TRUE(test::pdfText(livro, static_cast<int>(p) + 1).contains(caso.ebook[p])) << i;
        }
    }
}

TEST(CordelPdfCapas, FrontTextsRightBackTextsAndCreditLeftInBothHalves) {
    for (bool creditos : {true, false}) {
        const auto todas =
            palavras(capas(cordel(), QStringLiteral("quadrantes.pdf"), semGuias(creditos)), 1);
        for (const QString& frente :
             {QStringLiteral("AUTORA"), QStringLiteral("Titulo"), QStringLiteral("Rodape")}) {
            const auto achadas = achar(todas, frente);
            // Two copies of every front text, both right of the fold, the first one in the upper
            // half.
            ASSERT_EQ(achadas.size(), 2u) << frente.toStdString();
            for (const auto& p : achadas) {
                EXPECT_GT(p.x0, kW) << frente.toStdString();
            }
            EXPECT_LT(achadas[0].cy(), kH);
            EXPECT_GT(achadas[1].cy(), kH);
        }
        for (const QString& verso : {QStringLiteral("Biografia"), QStringLiteral("Contato"),
                                     QStringLiteral("LOGO"), QStringLiteral("PATROCÍNIO")}) {
            const auto achadas = achar(todas, verso);
            // Back texts lie left of the fold, one copy per half; min and max are used since the
            // copies' order is not relied on.
            ASSERT_EQ(achadas.size(), 2u) << verso.toStdString();
            for (const auto& p : achadas) {
                EXPECT_LT(p.x1, kW) << verso.toStdString();
            }
            EXPECT_LT(std::min(achadas[0].cy(), achadas[1].cy()), kH);
            EXPECT_GT(std::max(achadas[0].cy(), achadas[1].cy()), kH);
        }
        // "Feito" is the credit's word seen on the sheet; with the credit off it is absent from
        // both halves.
        EXPECT_EQ(achar(todas, QStringLiteral("Feito")).size(), creditos ? 2u : 0u);
    }
}

TEST(CordelPdfCapas, CoverSheetCarriesTheGuideLines) {
    auto conteudo = [](const SettingsModel& s, const QString& nome) {
        const QString path = capas(cordel(), nome, s);
        test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), path, path + ".qdf"});
        return QString::fromLatin1(test::readFile(path + ".qdf"));
    };
    SettingsModel guias = semGuias();
    guias.mostrarLinhaCorte = true;
    guias.mostrarLinhaDobra = true;
    const QString com = conteudo(guias, QStringLiteral("guias.pdf"));
    // The dash pattern of the cut line and the fold's start point at x = kW are searched for as
    // text in the QDF content.
    EXPECT_TRUE(com.contains(QStringLiteral("[8 4] 0 d")));               // the dashed cut
    EXPECT_TRUE(com.contains(QStringLiteral("297.637795 841.889764 m"))); // the fold, bottom to top
    const QString sem = conteudo(semGuias(), QStringLiteral("sem_guias.pdf"));
    EXPECT_FALSE(sem.contains(QStringLiteral("[8 4] 0 d")));
    EXPECT_FALSE(sem.contains(QStringLiteral("297.637795 841.889764 m")));
}

TEST(CordelPdfCapas, CreditLineReadsTopToBottomAlongTheFold) {
    const auto todas = palavras(capas(cordel(), QStringLiteral("credito.pdf")), 1);
    const QStringList ordem =
        CordelPdfCapas::textoCredito().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_GE(ordem.size(), 4);
    EXPECT_EQ(ordem[3], QStringLiteral("-")); // the bullet is printed as a hyphen
    double anterior = -1;
    double topo = 1e9;
    double base = -1;
    for (const QString& w : ordem) {
        const auto achadas = achar(todas, w);
        ASSERT_FALSE(achadas.empty()) << w.toStdString();
        // The upper copy: on the back cover, beside the fold, standing upright.
        const Palavra& p = achadas.front().cy() < kH ? achadas.front() : achadas.back();
        // Each word sits in a strip between 12 and 1.5 points left of the fold, inside the back
        // cover.
        EXPECT_LT(p.x1, kW - 1.5) << w.toStdString();
        EXPECT_GT(p.x0, kW - 12) << w.toStdString();
        // Each word starts lower than the one before, so the line reads top to bottom.
        EXPECT_GT(p.y0, anterior) << w.toStdString();
        anterior = p.y0;
        topo = std::min(topo, p.y0);
        base = std::max(base, p.y1);
    }
    // Spans more than 40 points and is centred within 6 points of the upper half's middle.
    EXPECT_GT(base - topo, 40.0);
    EXPECT_NEAR((topo + base) / 2, kH / 2, 6.0);
}

TEST(CordelPdfCapas, TitleOffsetMovesOnlyTheTitleByTheQuadrantHeight) {
    auto posicoes = [](double offset) {
        CapaFields capa = capaClassica();
        capa.tituloOffsetY = offset;
        const auto todas =
            palavras(capas(cordel(0, capa), QStringLiteral("offset_%1.pdf").arg(offset)), 1);
        std::map<QString, double> y;
        for (const QString& w : {QStringLiteral("Titulo"), QStringLiteral("AUTORA"),
                                 QStringLiteral("Rodape"), QStringLiteral("Biografia")}) {
            const auto achadas = achar(todas, w);
            // A missing word gives -1, so the comparisons below fail rather than throw.
            y[w] = achadas.empty() ? -1 : achadas.front().y0;
        }
        return y;
    };
    const auto base = posicoes(0);
    for (double offset : {0.1, -0.1}) {
        // Offsets are fractions of kH and a positive one moves the title up: 0.1 shifts it by
        // -42.09 points; the other words stay within 0.01.
        const auto movido = posicoes(offset);
        EXPECT_NEAR(movido.at(QStringLiteral("Titulo")) - base.at(QStringLiteral("Titulo")),
                    -offset * kH, 0.05);
        for (const QString& w :
             {QStringLiteral("AUTORA"), QStringLiteral("Rodape"), QStringLiteral("Biografia")}) {
            EXPECT_NEAR(movido.at(w), base.at(w), 0.01) << w.toStdString();
        }
    }
}

TEST(CordelPdfCapas, FlexibleRowsDrawTwoBlocksAndKeepPictureHeights) {
    auto gerar = [](LinhasFlexiveis linhas, const QString& nome, const QString& tipo) {
        CapaFields capa = capaClassica();
        capa.tipoDiagramacao = tipo;
        capa.linhasFlexiveis = std::move(linhas);
        return palavras(capas(cordel(0, capa), nome), 1);
    };
    // A row of three text blocks draws only the first two, side by side on the front cover, and
    // the classic title is not drawn.
    const auto tres = gerar({linha({blocoTexto("Alfa"), blocoTexto("Beta"), blocoTexto("Gama")}),
                             linha({blocoTexto("Depois")})},
                            QStringLiteral("flex3.pdf"), QStringLiteral("flexivel"));
    ASSERT_EQ(achar(tres, "Alfa").size(), 2u);
    ASSERT_EQ(achar(tres, "Beta").size(), 2u);
    EXPECT_TRUE(achar(tres, "Gama").empty());
    EXPECT_TRUE(achar(tres, "Titulo").empty());
    EXPECT_LT(achar(tres, "Alfa")[0].x1, achar(tres, "Beta")[0].x0);
    EXPECT_GT(achar(tres, "Alfa")[0].x0, kW);

    // A picture block without a height or a picture leaves 180 points free.
    auto vazia = std::make_shared<const CapaBlocoModel>(
        CapaBlocoModel{.id = QStringLiteral("img"), .tipo = TipoBloco::imagem});
    const auto comImagem =
        gerar({linha({blocoTexto("Alfa")}), linha({vazia}, 5), linha({blocoTexto("Depois")})},
              QStringLiteral("flex_img.pdf"), QStringLiteral("flexivel"));
    const auto semImagem = gerar({linha({blocoTexto("Alfa")}), linha({blocoTexto("Depois")})},
                                 QStringLiteral("flex_sem.pdf"), QStringLiteral("flexivel"));
    // The empty picture row adds 180 points plus its own spacing of 5, so "Depois" drops by 185
    // compared with the layout without it.
    EXPECT_NEAR(achar(comImagem, "Depois")[0].y0 - achar(semImagem, "Depois")[0].y0, 185, 0.05);

    // "flexivel" without rows falls back to the classic cover.
    CapaFields capa = capaClassica();
    capa.tipoDiagramacao = QStringLiteral("flexivel");
    // With no rows, the classic title is drawn again, once per half.
    EXPECT_EQ(achar(palavras(capas(cordel(0, capa), "flex_none.pdf"), 1), "Titulo").size(), 2u);
}

TEST(CordelPdfCapas, BackCoverTemplateWithoutPicturesHasNoBoxes) {
    ContraCapaFields contra = contraClassica();
    contra.templateId = QStringLiteral("contracapa_modelo_2");
    // This template keeps the biography and contact texts but draws no LOGO or APOIO boxes.
    const auto todas = palavras(capas(cordel(0, capaClassica(), contra), "hide.pdf"), 1);
    EXPECT_EQ(achar(todas, "Biografia").size(), 2u);
    EXPECT_EQ(achar(todas, "Contato").size(), 2u);
    EXPECT_TRUE(achar(todas, "LOGO").empty());
    EXPECT_TRUE(achar(todas, "APOIO").empty());
}

TEST(CordelPdfCapas, EditorPicturesContainedOnTheSheetAndStretchedInTheEbook) {
    // A 2:1 picture: contained in a kW-wide quadrant it is kW wide and kW / 2 tall, centred
    // vertically in each half.
    const QByteArray largo = png(40, 20);
    // Front picture only: twice on the right, contained; the back cover is laid out, with credit.
    const QString folha = capas(cordel(), "png_frente.pdf", semGuias(), largo);
    const auto d = desenhos(folha, 1);
    ASSERT_EQ(d.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(d[i].x, kW, 0.01);
        EXPECT_NEAR(d[i].largura, kW, 0.01);
        EXPECT_NEAR(d[i].altura, kW / 2, 0.01);
        // For the upper copy y = (420.94 - 148.82) / 2 ≈ 136.06; the lower copy adds kH, giving ≈
        // 557.0.
        EXPECT_NEAR(d[i].y, i * kH + (kH - kW / 2) / 2, 0.01);
    }
    const auto todas = palavras(folha, 1);
    // With a front picture the front cover's texts are not drawn; the back cover keeps its texts
    // and credit.
    EXPECT_TRUE(achar(todas, "Titulo").empty());
    EXPECT_EQ(achar(todas, "Biografia").size(), 2u);
    EXPECT_EQ(achar(todas, "Feito").size(), 2u);

    // Both pictures: four placements; the credit line still lies over the back picture.
    const QString ambas = capas(cordel(), "png_ambas.pdf", semGuias(), largo, png(20, 40, Qt::red));
    EXPECT_EQ(desenhos(ambas, 1).size(), 4u);
    const auto ambasPalavras = palavras(ambas, 1);
    EXPECT_TRUE(achar(ambasPalavras, "Biografia").empty());
    EXPECT_EQ(achar(ambasPalavras, "Feito").size(), 2u);

    const QString livro =
        ebook(cordel(1), "png_ebook.pdf", semGuias(), largo, png(20, 40, Qt::red));
    // With one inner page, pages 1 and 3 are the covers: each picture fills the whole A5 page
    // whatever its shape, and the inner page has none.
    for (int p : {1, 3}) {
        const auto e = desenhos(livro, p);
        ASSERT_EQ(e.size(), 1u) << p;
        EXPECT_NEAR(e[0].x, 0, 0.01);
        EXPECT_NEAR(e[0].y, 0, 0.01);
        EXPECT_NEAR(e[0].largura, kA5W, 0.01);
        EXPECT_NEAR(e[0].altura, kA5H, 0.01);
    }
    EXPECT_TRUE(desenhos(livro, 2).empty());
    const auto verso = palavras(livro, 3);
    ASSERT_EQ(achar(verso, "Feito").size(), 1u);
    // The ebook's back cover carries one credit copy, close to its right edge.
    EXPECT_GT(achar(verso, "Feito")[0].x0, kA5W - 12);
}

TEST(CordelPdfCapas, EbookInnerPagesAtFullScale) {
    auto alturas = [](double fontSize, const QString& nome) {
        CordelModel c = cordel();
        PaginaFields extra;
        extra.fontSize = fontSize;
        extra.templateId = QStringLiteral("pagina_modelo_2"); // header and divider
        extra.tituloPagina = QStringLiteral("Cabecalho");
        extra.headerFontSizeMultiplier = 1.2;
        // A single inner page numbered 7 on a template with a header; it is page 2 of the ebook.
        c.paginas = std::make_shared<const PaginaList>(
            PaginaList{pagina(7, QStringLiteral("Corpo"), extra)});
        const auto todas = palavras(ebook(c, nome), 2);
        auto altura = [&](const QString& w) {
            const auto a = achar(todas, w);
            // Box height tracks font size within one font, so ratios of heights stand for ratios
            // of sizes.
            return a.empty() ? -1.0 : a[0].y1 - a[0].y0;
        };
        return std::array<double, 3>{altura("Cabecalho"), altura("Corpo"), altura("7")};
    };
    // Header 16 x 1.2 = 19.2; the page number at max(fontSize, 18).
    const auto doze = alturas(12, "ebook_12.pdf");
    ASSERT_GT(doze[1], 0);
    EXPECT_NEAR(doze[0] / doze[1], 19.2 / 12, 0.01);
    // At body size 12 the header is 19.2 and the number 18, ratios 1.6 and 1.5; at size 20 the
    // number matches the body.
    EXPECT_NEAR(doze[2] / doze[1], 18.0 / 12, 0.01);
    const auto vinte = alturas(20, "ebook_20.pdf");
    EXPECT_NEAR(vinte[2] / vinte[1], 1.0, 0.01);
}

TEST(CordelPdfCapas, TitleLinesShareTheMaximumHeight) {
    const CordelModel modelo = cordel();
    const SettingsModel ajustes = semGuias();
    // Calls the title renderer directly, with a layout context that has only the two standard
    // Helvetica fonts.
    const CordelPdfCapas capas(modelo, ajustes, *test::sourceAssets());
    pdf::PdfDocument doc;
    pdf::LayoutContext contexto{{doc.standardFont(pdf::StandardFont::Helvetica),
                                 doc.standardFont(pdf::StandardFont::HelveticaBold)}};
    // (lines, size multiplier, expected line height as a fraction of H)
    const std::vector<std::tuple<QString, double, double>> casos = {
        {"Um\nDois\nTres", 0.08, 0.07}, {"Um", 0.08, 0.08}, {"Um\nDois", 0.05, 0.05}};
    for (const auto& [texto, multiplicador, linha] : casos) {
        auto titulo =
            capas._renderizarTituloCapa(texto, contexto.theme.font, pdf::PdfColor::black(),
                                        0.21 * kH, 0.9 * kW, multiplicador * kH);
        const auto tamanho = titulo->layout(pdf::BoxConstraints::loose({kW, kH}), contexto);
        EXPECT_NEAR(tamanho.height, (texto.count('\n') + 1) * linha * kH, 1e-6)
            << texto.toStdString();
        // The title box always takes the full 0.9 kW width it is given.
        EXPECT_NEAR(tamanho.width, 0.9 * kW, 1e-6);
    }
}

TEST(CordelPdfCapas, LongTitleLineStaysWholeInsideTheFrontCover) {
    // The margin is a percentage of kW taken off both sides of the front cover: 10 leaves about
    // 29.76 points at each edge.
    for (double margem : {0.0, 10.0}) {
        CapaFields capa = capaClassica();
        capa.titulo = QStringLiteral("Trovaleza, ontem, hoje e sempre no sertao");
        capa.imagemMargemPercent = margem;
        const auto todas = palavras(capas(cordel(0, capa), "titulo_longo.pdf"), 1);
        // Only the first copy of each word is checked against the margins.
        for (const QString& w : capa.titulo.split(' ')) {
            const auto achadas = achar(todas, w);
            ASSERT_EQ(achadas.size(), 2u) << w.toStdString() << " " << margem;
            EXPECT_GT(achadas[0].x0, kW + margem / 100 * kW);
            EXPECT_LT(achadas[0].x1, 2 * kW - margem / 100 * kW);
        }
    }
}

TEST(CordelPdfCapas, TemplateColourTexts) {
    using pdf::PdfColor;
    // Accepted forms: three-digit shorthand, six digits with no hash, six digits, and eight digits
    // with alpha last.
    const std::vector<std::pair<QString, PdfColor>> validas = {
        {"#FFF", PdfColor::white()},
        {"000000", PdfColor::black()},
        {"#336699", PdfColor::rgb(0x33, 0x66, 0x99)},
        {"#11223344", PdfColor::rgb(0x11, 0x22, 0x33, 0x44)},
    };
    for (const auto& [texto, cor] : validas) {
        EXPECT_EQ(CordelPdfCapas::corDoModelo(texto), cor) << texto.toStdString();
    }
    // Bad digits, wrong lengths, an empty text, a lone hash, a colour name and a sign all throw
    // `Error`.
    for (const QString texto : {"#GG0000", "#12345", "", "#", "red", "#+12345"}) {
        EXPECT_THROW(CordelPdfCapas::corDoModelo(texto), Error) << texto.toStdString();
    }
}

TEST(CordelPdfCapas, InvalidTemplateColourFailsTheGenerationWithAnError) {
    QTemporaryDir pasta;
    // A cover template whose text colour cannot be parsed, loaded into the registry from a
    // temporary folder.
    ASSERT_TRUE(test::writeFile(
        pasta.filePath("assets/templates/capas.json"),
        R"([{"id": "capa_ruim", "nome": "Ruim", "tipo": "capa", "config": {"textColor": "#GG0000"}}])"));
    QCoro::waitFor(TemplateRegistry::inicializar(FolderAssetBundle(pasta.path())));

    CapaFields capa = capaClassica();
    capa.templateId = QStringLiteral("capa_ruim");
    const CordelPdfService service(cordel(1, capa), semGuias(), test::sourceAssets());
    for (const bool folha : {true, false}) {
        QString erro;
        bool terminou = false;
        // Awaited like the preview does: the failure arrives at the awaiting coroutine.
        auto gerar = [&]() -> QCoro::Task<> {
            try {
                auto geracao = folha ? service.gerarPdfCapas() : service.gerarPdfEbook();
                co_await geracao;
            } catch (const Error& e) {
                erro = e.message();
            }
            terminou = true;
        };
        // Kept in a local so the task lives until the wait below sees it finish.
        auto tarefa = gerar();
        ASSERT_TRUE(test::waitUntil([&] { return terminou; }, 20000));
        EXPECT_TRUE(erro.contains(QStringLiteral("#GG0000"))) << erro.toStdString();
    }
    // The editor's pictures do not read the template: no failure.
    EXPECT_EQ(service.gerarPdfCapasAgora(png(4, 4), png(4, 4), false)->pageCount(), 1);

    // Reloads the real templates so later tests do not see the broken one.
    QCoro::waitFor(TemplateRegistry::inicializar(*test::sourceAssets()));
}
