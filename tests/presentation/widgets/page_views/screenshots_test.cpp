// Saves pictures of every view for a person to look at: build/screenshots/page_views_*.png.
#include "page_view_test_support.h"

#include "presentation/widgets/page_views/capa_widget.h"
#include "presentation/widgets/page_views/contra_capa_widget.h"
#include "presentation/widgets/page_views/pagina_widget.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QPainter>
#include <QTemporaryDir>

#include <tuple>

#include <gtest/gtest.h>

namespace trovaleza::pageviews {
namespace {

// Three stanzas separated by blank lines; the pagina_modelo_3 shots keep only the first two.
const QString kVersos = QStringLiteral("Vou contar uma história\n"
                                       "Que se passou no sertão,\n"
                                       "De um vaqueiro valente\n"
                                       "Chamado Zé do Gibão,\n"
                                       "Que enfrentou a seca braba\n"
                                       "Com coragem e oração.\n"
                                       "\n"
                                       "Numa tarde de agosto,\n"
                                       "Com o sol a rachar o chão,\n"
                                       "Ele montou seu cavalo,\n"
                                       "Levou farinha e feijão,\n"
                                       "E partiu pela caatinga\n"
                                       "Procurando a salvação.\n"
                                       "\n"
                                       "Encontrou no meio do mato\n"
                                       "Um velho de barba branca,\n"
                                       "Que lhe disse: meu rapaz,\n"
                                       "A chuva vem, não se espanta,\n"
                                       "Quem tem fé no coração\n"
                                       "Nenhuma seca o quebranta.");

// A woodcut-like test picture: black shapes on white.
QString woodcut(const QTemporaryDir& dir, const QString& name, QSize size) {
    // Draws on white a black ellipse in the upper middle, a solid band over the bottom quarter,
    // and eight posts from 55% to 75% of the height that meet the band; the eighth post starts at
    // 0.05 + 7 × 0.12 = 0.89 of the width.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawEllipse(
        QRectF(size.width() * 0.3, size.height() * 0.1, size.width() * 0.4, size.height() * 0.4));
    p.drawRect(QRectF(0, size.height() * 0.75, size.width(), size.height() * 0.25));
    for (int i = 0; i < 8; ++i)
        p.drawRect(QRectF(size.width() * (0.05 + i * 0.12), size.height() * 0.55,
                          size.width() * 0.05, size.height() * 0.2));
    p.end();
    // Saved in the temporary folder and returned as a full path, so views can load it without a
    // working folder.
    const QString path = dir.filePath(name);
    img.save(path);
    return path;
}

// Both kinds first show the view at twice the page size. Capture mode saves the widget's own
// capture at scale 3 on white, while editing mode grabs the widget as it appears on screen,
// decorations included.
void shoot(PageView& view, const QString& name, bool capture) {
    test::showPage(view);
    if (capture) {
        test::saveScreenshot(view.capture(3, Qt::white), name);
    } else {
        test::saveScreenshot(view.grab().toImage(), name);
    }
}

// One shot per inner-page template and state: editing with and without a title, placeholder,
// photo, locked, and capture mode, which shoot renders through capture.
TEST(PageViewScreenshots, InnerPages) {
    QTemporaryDir dir;
    const QString foto = woodcut(dir, "foto.png", QSize(400, 240));
    struct Shot {
        QString name;
        QString templateId;
        bool locked;
        bool modoEdicao;
        QString titulo;
        std::optional<QString> imagem;
    };
    // "x.png" is relative and no baseDir is given, so that shot shows the unresolved placeholder;
    // foto is a full path and loads without a folder.
    const std::vector<Shot> shots = {
        {"pagina_modelo_1_edicao", "pagina_modelo_1", false, true, "", std::nullopt},
        {"pagina_modelo_2_edicao", "pagina_modelo_2", false, true, "O Vaqueiro\nJoão da Silva",
         std::nullopt},
        {"pagina_modelo_2_sem_titulo", "pagina_modelo_2", false, true, "", std::nullopt},
        {"pagina_modelo_3_edicao", "pagina_modelo_3", false, true, "", QStringLiteral("x.png")},
        {"pagina_modelo_3_foto", "pagina_modelo_3", false, true, "", foto},
        {"pagina_modelo_3_bloqueada", "pagina_modelo_3", true, true, "", std::nullopt},
        {"pagina_modelo_2_captura", "pagina_modelo_2", false, false, "O Vaqueiro\nJoão da Silva",
         std::nullopt},
        {"pagina_modelo_3_captura", "pagina_modelo_3", true, false, "", foto},
    };
    for (const Shot& s : shots) {
        PaginaWidget view;
        PaginaFields f{.numeroPagina = 2,
                       .texto = kVersos,
                       .fontSize = 18,
                       .textAlign = QStringLiteral("left"),
                       .isBloqueada = s.locked,
                       .templateId = s.templateId,
                       .tituloPagina = s.titulo,
                       .imagemUrl = s.imagem};
        // section with "\n\n", 0 and 1 keeps the first two stanzas, joined by their blank line,
        // leaving room on the page for the picture box.
        if (s.templateId == QLatin1String("pagina_modelo_3"))
            f.texto = kVersos.section(QStringLiteral("\n\n"), 0, 1);
        // indice and baseDir are left out; no picture path here depends on a working folder.
        view.setInputs({.pagina = test::pagina(f), .modoEdicao = s.modoEdicao});
        shoot(view, QStringLiteral("page_views_") + s.name, !s.modoEdicao);
    }
}

// The cover shots vary template, picture, picture margin percent and border frame across the
// editing, locked and capture states.
TEST(PageViewScreenshots, Covers) {
    QTemporaryDir dir;
    const QString xilo = woodcut(dir, "xilo.png", QSize(300, 360));
    struct Shot {
        QString name;
        QString templateId;
        bool locked;
        bool modoEdicao;
        std::optional<QString> imagem;
        double margem;
        bool borda;
    };
    const std::vector<Shot> shots = {
        {"capa_modelo_1_edicao", "capa_modelo_1", false, true, std::nullopt, 0, false},
        {"capa_modelo_1_xilo_borda", "capa_modelo_1", false, true, xilo, 4, true},
        {"capa_modelo_1_bloqueada", "capa_modelo_1", true, true, std::nullopt, 0, false},
        {"capa_modelo_1_captura", "capa_modelo_1", false, false, xilo, 4, true},
        {"capa_modelo_2_edicao", "capa_modelo_2", false, true, std::nullopt, 0, false},
        {"capa_modelo_2_xilo", "capa_modelo_2", false, true, xilo, 5, false},
        {"capa_modelo_2_captura", "capa_modelo_2", false, false, xilo, 5, true},
    };
    for (const Shot& s : shots) {
        // Each cover view gets the source asset bundle, from which the border's "assets/" path is
        // read.
        CapaWidget view(test::sourceAssets());
        const auto capa = std::make_shared<const CapaModel>(
            CapaFields{.titulo = QStringLiteral("A Chegada de Lampião no Inferno"),
                       .autor = QStringLiteral("José Pacheco"),
                       .rodape = QStringLiteral("Literatura de Cordel\nJuazeiro do Norte"),
                       .imagemUrl = s.imagem,
                       .bordaUrl = s.borda ? std::optional<QString>(QStringLiteral(
                                                 "assets/images/frames/borda_cordel_2.png"))
                                           : std::nullopt,
                       .imagemMargemPercent = s.margem,
                       .boldTitulo = true,
                       .isBloqueada = s.locked,
                       .templateId = s.templateId});
        view.setInputs({.capa = capa, .modoEdicao = s.modoEdicao});
        shoot(view, QStringLiteral("page_views_") + s.name, !s.modoEdicao);
    }
}

// fotos switches the logo and the support picture on together.
TEST(PageViewScreenshots, BackCovers) {
    QTemporaryDir dir;
    const QString logo = woodcut(dir, "logo.png", QSize(120, 120));
    const QString apoio = woodcut(dir, "apoio.png", QSize(400, 200));
    struct Shot {
        QString name;
        QString templateId;
        bool locked;
        bool modoEdicao;
        bool fotos;
    };
    const std::vector<Shot> shots = {
        {"contracapa_modelo_1_edicao", "contracapa_modelo_1", false, true, false},
        {"contracapa_modelo_1_fotos", "contracapa_modelo_1", false, true, true},
        {"contracapa_modelo_1_bloqueada", "contracapa_modelo_1", true, true, false},
        {"contracapa_modelo_1_captura", "contracapa_modelo_1", false, false, true},
        {"contracapa_modelo_2_edicao", "contracapa_modelo_2", false, true, false},
        {"contracapa_modelo_2_captura", "contracapa_modelo_2", false, false, false},
    };
    for (const Shot& s : shots) {
        ContraCapaWidget view(test::sourceAssets());
        const auto contra = std::make_shared<const ContraCapaModel>(ContraCapaFields{
            .biografia = QStringLiteral(
                "José Pacheco nasceu em Pernambuco e viveu da poesia de feira. Escreveu "
                "folhetos que correram o sertão inteiro, lidos em voz alta nas calçadas e "
                "nas bodegas, e até hoje são reimpressos."),
            .contatos = QStringLiteral("poeta@exemplo.com.br\n(81) 99999-0000"),
            .imagemLogoUrl = s.fotos ? std::optional<QString>(logo) : std::nullopt,
            .imagensApoioUrl = s.fotos ? std::optional<QString>(apoio) : std::nullopt,
            .biografiaFontSize = 10,
            .isBloqueada = s.locked,
            .templateId = s.templateId});
        // margemCapaPercent is set to 4 for every back cover.
        view.setInputs({.contraCapa = contra, .modoEdicao = s.modoEdicao, .margemCapaPercent = 4});
        shoot(view, QStringLiteral("page_views_") + s.name, !s.modoEdicao);
    }
}

// Texts that shrink, scroll or run past their boxes, from a long title to fields at the length a
// booklet may hold.
TEST(PageViewScreenshots, LongTexts) {
    // verso is 32 characters long, its trailing space included.
    const QString verso = QStringLiteral("Vou contar uma peleja do sertão ");
    // Repeats verso enough times and cuts it to exactly n characters: for 300 that is 300 / 32 + 1
    // = 10 copies, 320 characters, cut to 300.
    const auto longo = [&](int n) { return verso.repeated(n / verso.size() + 1).left(n); };
    // A length of 0 keeps a short default for that field, so only the named field is oversized.
    for (const auto& [name, titulo, autor, rodape] :
         std::vector<std::tuple<QString, int, int, int>>{
             {"capa_titulo_longo", 300, 0, 0},
             {"capa_titulo_enorme", 100000, 0, 0},
             {"capa_autor_rodape_enormes", 0, 100000, 100000}}) {
        CapaWidget view(test::sourceAssets());
        view.setInputs({.capa = std::make_shared<const CapaModel>(
                            CapaFields{.titulo = titulo ? longo(titulo) : QStringLiteral("Peleja"),
                                       .autor = autor ? longo(autor) : QStringLiteral("Ana"),
                                       .rodape = rodape ? longo(rodape) : QStringLiteral("Cordel"),
                                       .boldTitulo = true}),
                        .modoEdicao = true});
        // All the long-text shots use the on-screen grab, showing how the editing view copes with
        // overflow.
        shoot(view, QStringLiteral("page_views_") + name, false);
    }
    // A huge verse text and a huge title, each tried on pagina_modelo_2 with the other left short.
    for (const auto& [name, texto, titulo] : std::vector<std::tuple<QString, int, int>>{
             {"pagina_versos_enormes", 100000, 0}, {"pagina_titulo_enorme", 0, 100000}}) {
        PaginaWidget view;
        view.setInputs({.pagina = test::pagina(
                            {.numeroPagina = 1,
                             .texto = texto ? longo(texto) : kVersos,
                             .fontSize = 18,
                             .textAlign = QStringLiteral("left"),
                             .templateId = QStringLiteral("pagina_modelo_2"),
                             .tituloPagina = titulo ? longo(titulo) : QStringLiteral("Peleja")}),
                        .modoEdicao = true});
        shoot(view, QStringLiteral("page_views_") + name, false);
    }
    // A 100000-character biography with no templateId set.
    ContraCapaWidget view(test::sourceAssets());
    view.setInputs({.contraCapa = std::make_shared<const ContraCapaModel>(
                        ContraCapaFields{.biografia = longo(100000), .biografiaFontSize = 10}),
                    .modoEdicao = true});
    shoot(view, QStringLiteral("page_views_contracapa_biografia_enorme"), false);
}

} // namespace
} // namespace trovaleza::pageviews
