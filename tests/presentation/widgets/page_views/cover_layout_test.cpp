/*
 * Checks the pure layout functions for the cover and the back cover by building a model from field
 * values, taking its template from the registry unless a config is passed, and reading the
 * rectangles, font sizes, colours and crop buttons that layoutCapa or layoutContraCapa returns.
 * Expected positions are page fractions, and the numbers used imply H = 420.945 and W = 297.635:
 * 0.1 H is 42.0945, 0.05 H is 21.04725 and 0.1 W is 29.7635. Text fitting is also checked directly
 * through calcularTamanhoFonteAutoShrink and measureText, at the same font name the layouts get.
 */
#include "data/services/template_registry.h"
#include "presentation/widgets/page_views/page_layout.h"

#include <gtest/gtest.h>

namespace trovaleza::pageviews {
namespace {

// Tolerance for values derived by multiplying fractions with the page size; looser 1e-4 bounds are
// used where a comparison sums several products.
constexpr double kEps = 1e-6;
constexpr double W = kPageWidth;
constexpr double H = kPageHeight;

// Without an explicit template it looks up the one named by the model's templateId, so a test that
// sets templateId gets that template's config. Every call passes the same font name, so sizes from
// one test are comparable with those of another.
CapaLayout capa(CapaFields f, const std::optional<TemplateDefinition>& modelo = std::nullopt) {
    const CapaModel c(std::move(f));
    const TemplateDefinition t = modelo.value_or(TemplateRegistry::getCapa(c.templateId));
    return layoutCapa({.capa = c, .modelo = t, .fonteCapa = QStringLiteral("Trovaleza")});
}

// Three non-empty texts that fit at their start sizes on the default template.
CapaFields textos() {
    return {.titulo = QStringLiteral("A Peleja do Cego com o Diabo"),
            .autor = QStringLiteral("Zé da Luz"),
            .rodape = QStringLiteral("Literatura de Cordel")};
}

// Wraps a bare JSON config in a cover template; keys absent from the config fall back to defaults,
// which the colour test checks for textColor and hasTitulo.
TemplateDefinition modeloCapa(json::Json config) {
    return TemplateDefinition(QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("capa"),
                              std::move(config));
}

TEST(LayoutCapa, TitleStartsAtItsMultiplierAndShrinksToTheHeightLeft) {
    const CapaLayout l = capa(textos());
    // 33.6756 equals 0.08 H, the title's start size before any shrinking.
    EXPECT_NEAR(l.tituloStart, 33.6756, kEps);
    EXPECT_NEAR(l.tituloAlturaMaxima, 181.6347, 1e-4); // L = 307.9182, T = L − 126.2835
    EXPECT_NEAR(l.titulo->fontUnits, 33.6756, kEps);   // fits at its start size

    CapaFields longo = textos();
    // 5000 letters overflow at any size, so the title shrinks in 0.5 steps until it is at most 8;
    // from 33.6756 that takes 52 steps.
    longo.titulo = QString(5000, QLatin1Char('m'));
    const CapaLayout shrunk = capa(longo);
    EXPECT_LE(shrunk.titulo->fontUnits, 8);
    EXPECT_GT(shrunk.titulo->fontUnits, 7.5); // the first size not above 8: 7.6756

    // A start of 8.3 is lowered once more by 0.5, to 7.8; a start of 8 or less stays.
    longo.fontSizeTituloMultiplier = 8.3 / H;
    // No clamp to exactly 8: the result is 8.3 less one whole 0.5 step.
    EXPECT_NEAR(capa(longo).titulo->fontUnits, 7.8, kEps);
    CapaFields pequeno = textos();
    // A start below 8 is kept as it is, so the 8 stop only limits shrinking and never raises a
    // title start.
    pequeno.fontSizeTituloMultiplier = 6 / H;
    EXPECT_NEAR(capa(pequeno).titulo->fontUnits, 6, kEps);

    // Without author and footer the title has more room.
    const CapaLayout soTitulo =
        capa(textos(), modeloCapa({{"hasAutor", false}, {"hasRodape", false}}));
    // Expected room: H less a 0.035 H padding at top and at bottom, 12 more units and 0.3 H, with
    // no author or footer line taken out.
    EXPECT_NEAR(soTitulo.tituloAlturaMaxima, H - (2 * 0.035 * H + 12) - 0.3 * H, 1e-4);
    EXPECT_FALSE(soTitulo.autor || soTitulo.rodape);
}

TEST(LayoutCapa, AuthorAndFooterShrinkToTheirLines) {
    // Only the family and weight matter here; the function sets its own size on each try.
    const TextStyle style{.font = pageFont(QStringLiteral("Trovaleza"), 10, false)};
    // Empty text keeps the start size, 40, whatever the width.
    EXPECT_DOUBLE_EQ(calcularTamanhoFonteAutoShrink(1, style, QString(), W * 0.9, 40), 40);
    // A start of 7 comes back as 8, so for non-empty text this function does not return less than
    // 8.
    EXPECT_DOUBLE_EQ(calcularTamanhoFonteAutoShrink(1, style, QStringLiteral("Zé"), W * 0.9, 7), 8);
    EXPECT_DOUBLE_EQ(calcularTamanhoFonteAutoShrink(1, style, QStringLiteral("Zé"), W * 0.9, 20),
                     20);
    const QString longo = QStringLiteral("Francisco das Chagas Batista de Oliveira e Souza");
    // A name too wide for one line of 0.9 W at 40.
    const double s = calcularTamanhoFonteAutoShrink(1, style, longo, W * 0.9, 40);
    EXPECT_LT(s, 40);
    EXPECT_GT(s, 8);
    // The result is 40 less a whole number of 0.5 steps.
    EXPECT_EQ(std::fmod(40 - s, 0.5), 0);
    TextStyle at = style;
    at.font = resizedPageFont(style.font, s);
    // The chosen size is the largest on that 0.5 grid that keeps one line: half a unit more wraps
    // to two.
    EXPECT_EQ(measureText(longo, at, W * 0.9).lines, 1);
    at.font = resizedPageFont(style.font, s + 0.5);
    EXPECT_EQ(measureText(longo, at, W * 0.9).lines, 2);
    // Two lines are allowed for the footer: it keeps a larger size than a one-line field.
    EXPECT_GT(calcularTamanhoFonteAutoShrink(2, style, longo, W * 0.9, 40), s);

    CapaFields vazio = textos();
    vazio.autor.clear();
    // An empty author keeps its start size, 0.035 H = 14.733075, as an empty text has nothing to
    // shrink for.
    EXPECT_NEAR(capa(vazio).autor->fontUnits, 0.035 * H, kEps);
}

TEST(LayoutCapa, AMarginNarrowsTheWidthTextsAreSizedAt) {
    // An author that just fits 0.9 W on one line would wrap in a column narrowed by a margin:
    // it is sized at the column instead, and its field shows it whole on one line.
    CapaFields f = textos();
    f.autor = QStringLiteral("Francisco das Chagas Batista de Oliveira e Souza");
    // A start of 0.1 H, about 42 units, so the long name must shrink in both layouts.
    f.fontSizeAutorMultiplier = 0.1;
    const CapaLayout largo = capa(f);
    // An 8 percent margin narrows the column, so the same name shrinks further.
    f.imagemMargemPercent = 8;
    const CapaLayout estreito = capa(f);
    EXPECT_LT(estreito.autor->fontUnits, largo.autor->fontUnits);
    // Measured at the field's own rect width, the narrowed size still yields one line.
    EXPECT_EQ(measureText(f.autor, estreito.autor->style, estreito.autor->rect.width()).lines, 1);
}

TEST(LayoutCapa, FramedColumnStacksAuthorTitlePictureFooter) {
    CapaFields f = textos();
    // A 10 percent margin insets the content by 0.1 W on the sides and 0.1 H at top and bottom:
    // 29.7635 and 42.0945.
    f.imagemMargemPercent = 10;
    const CapaLayout l = capa(f);
    EXPECT_FALSE(l.fullScreen);
    EXPECT_NEAR(l.content.left(), 29.7635, kEps);
    EXPECT_NEAR(l.content.top(), 42.0945, kEps);
    // The column runs author, title, picture, footer: the author starts 0.035 H below the content
    // top, each next element starts 4 below the one above, and the footer ends 0.035 H above the
    // content bottom, so the picture takes whatever height is left.
    EXPECT_NEAR(l.autor->rect.top(), l.content.top() + 0.035 * H, kEps);
    EXPECT_NEAR(l.autor->rect.left(), l.content.left() + 0.05 * W, kEps);
    EXPECT_NEAR(l.titulo->rect.top(), l.autor->rect.bottom() + 4, kEps);
    EXPECT_NEAR(l.imagem.top(), l.titulo->rect.bottom() + 4, kEps);
    EXPECT_NEAR(l.rodape->rect.top(), l.imagem.bottom() + 4, kEps);
    EXPECT_NEAR(l.rodape->rect.bottom(), l.content.bottom() - 0.035 * H, kEps);
    // Crop button 5/5 inside the box, radius 18; badge 6/6 inside the content box.
    EXPECT_DOUBLE_EQ(l.imagemCrop.radius(), 18);
    EXPECT_NEAR(l.imagemCrop.rect.right(), l.imagem.right() - 5, kEps);
    EXPECT_NEAR(l.imagemCrop.rect.top(), l.imagem.top() + 5, kEps);
    EXPECT_NEAR(l.badge.right(), l.content.right() - 6, kEps);
    EXPECT_NEAR(l.badge.top(), l.content.top() + 6, kEps);

    // Texts too tall for the page leave the picture box at no height, never less.
    CapaFields cheio = textos();
    // 600 letters at a start of 0.2 H fill more than the column, which would give the picture a
    // negative height without the clamp at zero.
    cheio.titulo = QString(600, QLatin1Char('m'));
    cheio.fontSizeTituloMultiplier = 0.2;
    EXPECT_GE(capa(cheio).imagem.height(), 0);
}

TEST(LayoutCapa, FullScreenPictureFillsTheMarginBoxAndNeverMoves) {
    CapaFields f = textos();
    // capa_modelo_2 is the full-screen template: the picture fills the margin box and the texts
    // lie over it.
    f.templateId = QStringLiteral("capa_modelo_2");
    f.imagemMargemPercent = 10;
    // A picture offset is set, yet the picture's top and bottom below stay at the margin box.
    f.imagemOffsetY = 0.1;
    const CapaLayout l = capa(f);
    EXPECT_TRUE(l.fullScreen);
    // In full screen the content is the whole page; only the picture uses the margin.
    EXPECT_EQ(l.content, QRectF(0, 0, W, H));
    EXPECT_NEAR(l.imagem.left(), 29.7635, kEps);
    EXPECT_NEAR(l.imagem.top(), 42.0945, kEps);
    EXPECT_NEAR(l.imagem.bottom(), H - 42.0945, kEps);
    // The crop button, 50 from the left, sits below the author line and the title.
    EXPECT_EQ(l.imagemCrop.rect.left(), 50);
    EXPECT_EQ(l.imagemCrop.rect.size(), QSizeF(36, 36));
    // The crop button sits 4 below the title's bottom, which clears the author line above the
    // title.
    EXPECT_NEAR(l.imagemCrop.rect.top(), l.titulo->rect.bottom() + 4, kEps);
    EXPECT_FALSE(l.imagemCrop.rect.intersects(l.autor->rect));
    EXPECT_FALSE(l.imagemCrop.rect.intersects(l.rodape->rect));
    // Texts filling the page: the button stays on the page, 10 from the top at least.
    CapaFields cheio = f;
    cheio.titulo = QString(600, QLatin1Char('m'));
    cheio.fontSizeTituloMultiplier = 0.2;
    const CapaLayout full = capa(cheio);
    // Even when the title pushes far down, the button is kept between 10 from the top and the page
    // bottom.
    EXPECT_GE(full.imagemCrop.rect.top(), 10);
    EXPECT_LE(full.imagemCrop.rect.bottom(), H);
    // The full-screen template gives white text with a shadow.
    EXPECT_EQ(l.color, QColor(Qt::white));
    EXPECT_TRUE(l.shadow);
}

TEST(LayoutCapa, OffsetsMoveOnlyTheirElement) {
    const CapaLayout base = capa(textos());
    struct Case {
        double offset;
        double moved;
    };
    // A positive offset moves up: 0.05 moves the title by −0.05 H = −21.04725, and −0.1 moves it
    // down by 0.1 H = 42.0945.
    for (const Case c : {Case{0.05, -21.04725}, Case{-0.1, 42.0945}}) {
        CapaFields f = textos();
        f.tituloOffsetY = c.offset;
        const CapaLayout l = capa(f);
        EXPECT_NEAR(l.titulo->rect.top() - base.titulo->rect.top(), c.moved, 1e-6);
        // The other elements keep their boxes, so an offset shifts one element and does not reflow
        // the column.
        EXPECT_EQ(l.imagem, base.imagem);
        EXPECT_EQ(l.rodape->rect, base.rodape->rect);
        EXPECT_EQ(l.autor->rect, base.autor->rect);
    }
    CapaFields f = textos();
    f.imagemOffsetY = 0.05;
    f.autorOffsetY = -0.05;
    f.rodapeOffsetY = 0.1;
    const CapaLayout l = capa(f);
    EXPECT_NEAR(l.imagem.top() - base.imagem.top(), -21.04725, 1e-6);
    // The crop button moves with its picture, by the same −0.05 H.
    EXPECT_NEAR(l.imagemCrop.rect.top() - base.imagemCrop.rect.top(), -21.04725, 1e-6);
    // The author offset −0.05 moves down by 0.05 H; the footer's 0.1 moves up by 0.1 H.
    EXPECT_NEAR(l.autor->rect.top() - base.autor->rect.top(), 21.04725, 1e-6);
    EXPECT_NEAR(l.rodape->rect.top() - base.rodape->rect.top(), -42.0945, 1e-6);
    EXPECT_EQ(l.titulo->rect, base.titulo->rect);
}

TEST(LayoutCapa, TemplateColoursDropEveryHashThenReadAsThePrintReadsThem) {
    struct Case {
        QString text;
        QColor colour;
    };
    // Every '#' anywhere is removed first, so '##00FF00' and '00#00FF' both read as six hex
    // digits; eight digits end with the alpha (0x80 last), three digits expand to six, and bad
    // digits, an empty string or a lone '#' give black.
    for (const Case& c :
         {Case{"#FFFFFF", QColor(255, 255, 255)}, Case{"#000000", QColor(0, 0, 0)},
          Case{"#FFF", QColor(255, 255, 255, 255)},
          Case{"#33669980", QColor(0x33, 0x66, 0x99, 0x80)}, Case{"##00FF00", QColor(0, 255, 0)},
          Case{"00#00FF", QColor(0, 0, 255)}, Case{"#GG0000", QColor(Qt::black)},
          Case{"", QColor(Qt::black)}, Case{"#", QColor(Qt::black)}}) {
        EXPECT_EQ(coverTextColor(c.text), c.colour) << c.text.toStdString();
        // The parsed colour must reach the title's style through the template config, not only the
        // helper.
        const CapaLayout l = capa(textos(), modeloCapa({{"textColor", c.text.toStdString()}}));
        EXPECT_EQ(l.titulo->style.color, c.colour) << c.text.toStdString();
    }
    // A template without "textColor" draws in black; without "hasTitulo" shows the title.
    const CapaLayout padrao = capa(textos(), modeloCapa(json::Json::object()));
    EXPECT_EQ(padrao.color, QColor(Qt::black));
    EXPECT_TRUE(padrao.titulo.has_value());
    EXPECT_FALSE(capa(textos(), modeloCapa({{"hasTitulo", false}})).titulo.has_value());
}

// ---------------------------------------------------------------------------------------------

ContraCapaLayout contra(ContraCapaFields f, double margem = 0) {
    // The template always comes from the registry by templateId; margem is the cover's margin
    // percent, which the back cover takes as its own.
    const ContraCapaModel c(std::move(f));
    const TemplateDefinition t = TemplateRegistry::getContraCapa(c.templateId);
    return layoutContraCapa({.contraCapa = c,
                             .modelo = t,
                             .fonteContraCapa = QStringLiteral("Trovaleza"),
                             .margemCapaPercent = margem});
}

TEST(LayoutContraCapa, CoverMarginAndPaddingOnAllSides) {
    // A 10 percent cover margin insets the content by 0.1 W and 0.1 H on each side.
    const ContraCapaLayout l = contra({.contatos = QStringLiteral("contato@exemplo.com")}, 10);
    EXPECT_NEAR(l.content.left(), 29.7635, kEps);
    EXPECT_NEAR(W - l.content.right(), 29.7635, kEps);
    EXPECT_NEAR(l.content.top(), 42.0945, kEps);
    EXPECT_NEAR(H - l.content.bottom(), 42.0945, kEps);
    // The inner box is padded 20.83445 = 0.07 W inside the content, the same amount at the bottom
    // as at the left.
    EXPECT_NEAR(l.inner.left() - l.content.left(), 20.83445, kEps);
    EXPECT_NEAR(l.content.bottom() - l.inner.bottom(), 20.83445, kEps);
    // The contacts sit on the inner box's bottom edge.
    EXPECT_NEAR(l.contatos.rect.bottom(), l.inner.bottom(), kEps);
    EXPECT_NEAR(l.badge.right(), l.content.right() - 6, kEps);
}

TEST(LayoutContraCapa, TemplatesWithAndWithoutPictures) {
    // biografiaFontSize 10 is honoured by the first template and overridden by the second.
    ContraCapaFields f{.biografia = QStringLiteral("Nasceu no sertão."),
                       .contatos = QStringLiteral("a\nb"),
                       .biografiaFontSize = 10};
    const ContraCapaLayout um = contra(f);
    EXPECT_DOUBLE_EQ(um.biografia.fontUnits, 10);
    ASSERT_TRUE(um.logo && um.apoio);
    // The biography fills a band 0.25 H tall and stops 10 left of the logo.
    EXPECT_NEAR(um.biografia.rect.height(), 0.25 * H, kEps); // as tall as its band
    EXPECT_NEAR(um.biografia.rect.right(), um.logo->left() - 10, kEps);
    // The logo is 0.25 W by 0.2 H in the top-right of the inner box; the sponsor picture runs from
    // 0.25 H below the inner top to 10 above the contacts.
    EXPECT_NEAR(um.logo->width(), 0.25 * W, kEps);
    EXPECT_NEAR(um.logo->height(), 0.2 * H, kEps);
    EXPECT_NEAR(um.logo->right(), um.inner.right(), kEps);
    EXPECT_NEAR(um.apoio->top(), um.inner.top() + 0.25 * H, kEps);
    EXPECT_NEAR(um.apoio->bottom(), um.contatos.rect.top() - 10, kEps);
    // Logo crop: radius 14, standing 10 out beyond the top-right corner; sponsor: 18, 5 inside.
    EXPECT_DOUBLE_EQ(um.logoCrop.radius(), 14);
    EXPECT_NEAR(um.logoCrop.rect.right(), um.logo->right() + 10, kEps);
    EXPECT_NEAR(um.logoCrop.rect.top(), um.logo->top() - 10, kEps);
    EXPECT_DOUBLE_EQ(um.apoioCrop.radius(), 18);
    EXPECT_NEAR(um.apoioCrop.rect.right(), um.apoio->right() - 5, kEps);
    EXPECT_NEAR(um.apoioCrop.rect.top(), um.apoio->top() + 5, kEps);

    // Template two ignores the field's size and sets the biography at 12, with no logo or sponsor
    // box, so the biography takes the full inner width down to 10 above the contacts.
    f.templateId = QStringLiteral("contracapa_modelo_2");
    const ContraCapaLayout dois = contra(f);
    EXPECT_DOUBLE_EQ(dois.biografia.fontUnits, 12);
    EXPECT_FALSE(dois.logo || dois.apoio);
    EXPECT_NEAR(dois.biografia.rect.top(), dois.inner.top(), kEps);
    EXPECT_NEAR(dois.biografia.rect.bottom(), dois.contatos.rect.top() - 10, kEps);
    EXPECT_NEAR(dois.biografia.rect.width(), dois.inner.width(), kEps);

    // The contacts are as high as their text.
    f.contatos = QStringLiteral("a\nb\nc\nd");
    EXPECT_GT(contra(f).contatos.rect.height(), 1.9 * dois.contatos.rect.height());
}

TEST(LayoutContraCapa, OffsetsMoveOnlyTheirElementAndAlignmentFollowsTheWord) {
    // Only the biography text is set; the other fields keep their defaults.
    ContraCapaFields f{.biografia = QStringLiteral("Bio")};
    const ContraCapaLayout base = contra(f);
    // The logo offset 0.1 raises the logo and its crop button by 0.1 H.
    f.logoOffsetY = 0.1;
    const ContraCapaLayout l = contra(f);
    EXPECT_NEAR(l.logo->top() - base.logo->top(), -42.0945, 1e-6);
    EXPECT_NEAR(l.logoCrop.rect.top() - base.logoCrop.rect.top(), -42.0945, 1e-6);
    EXPECT_EQ(l.biografia.rect, base.biografia.rect);
    // Dereferencing is sound here because the default template has both pictures.
    EXPECT_EQ(*l.apoio, *base.apoio);
    f.logoOffsetY = 0;
    f.biografiaOffsetY = -0.05;
    f.imagensApoioOffsetY = 0.05;
    f.contatosOffsetY = 0.1;
    const ContraCapaLayout m = contra(f);
    // −0.05 moves the biography down by 0.05 H; 0.05 raises the sponsor by 0.05 H; 0.1 raises the
    // contacts by 0.1 H.
    EXPECT_NEAR(m.biografia.rect.top() - base.biografia.rect.top(), 21.04725, 1e-6);
    EXPECT_NEAR(m.apoio->top() - base.apoio->top(), -21.04725, 1e-6);
    EXPECT_NEAR(m.contatos.rect.top() - base.contatos.rect.top(), -42.0945, 1e-6);
    EXPECT_EQ(*m.logo, *base.logo);

    // Defaults with no alignment word set.
    EXPECT_EQ(base.biografia.style.alignment, Qt::AlignJustify); // "justify"
    EXPECT_EQ(base.contatos.style.alignment, Qt::AlignLeft);     // "left"
    f.biografiaTextAlign = QStringLiteral("center");
    // An unknown word falls back to justify, not to the field's default left.
    f.contatosTextAlign = QStringLiteral("outra");
    EXPECT_EQ(contra(f).biografia.style.alignment, Qt::AlignHCenter);
    EXPECT_EQ(contra(f).contatos.style.alignment, Qt::AlignJustify);
}

} // namespace
} // namespace trovaleza::pageviews
