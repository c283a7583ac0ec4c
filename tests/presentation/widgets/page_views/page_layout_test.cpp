/*
 * Tests layoutPagina and the font helpers against known numbers. The pagina helper builds a
 * PaginaModel, looks up its template in TemplateRegistry, and lays it out with the Trovaleza font
 * and margins of 29.4 and 20.8 percent by default. The tests then read back rects and font units:
 * margins, half-size fonts with a floor for the page number, how each of the three templates
 * stacks its boxes, alignment words, fallback family lists, and heights that never go negative.
 */
#include "data/services/template_registry.h"
#include "presentation/widgets/page_views/page_layout.h"

#include <gtest/gtest.h>

namespace trovaleza::pageviews {
namespace {

// Tolerance for edges computed from products of percents and page sizes.
constexpr double kEps = 1e-6;

PaginaLayout pagina(PaginaFields f, double left = 29.4, double top = 20.8) {
    const PaginaModel p(std::move(f));
    const TemplateDefinition t = TemplateRegistry::getPagina(p.templateId);
    return layoutPagina({.pagina = p,
                         .modelo = t,
                         .fonteMiolo = QStringLiteral("Trovaleza"),
                         .marginLeftPercent = left,
                         .marginTopPercent = top});
}

TEST(LayoutPagina, MarginsArePercentsTimesFourThousandthsOfThePage) {
    const PaginaLayout l = pagina({});
    // Each margin is percent × 0.004 × the page dimension, the same on both sides. 29.4 × 0.004 =
    // 0.1176 of the width at left and at right.
    EXPECT_NEAR(l.column.left(), 29.4 * 0.004 * kPageWidth, kEps); // 35.00188
    EXPECT_NEAR(kPageWidth - l.column.right(), 29.4 * 0.004 * kPageWidth, kEps);
    EXPECT_NEAR(l.column.top(), 20.8 * 0.004 * kPageHeight, kEps); // 35.022624
    EXPECT_NEAR(kPageHeight - l.column.bottom(), 20.8 * 0.004 * kPageHeight, kEps);
    EXPECT_NEAR(l.body.rect.width(), kPageWidth - 2 * 29.4 * 0.004 * kPageWidth, kEps);

    const PaginaLayout none = pagina({}, 0, 0);
    // Zero margins leave the column as the whole page.
    EXPECT_EQ(none.column, QRectF(0, 0, kPageWidth, kPageHeight));
}

TEST(LayoutPagina, StoredSizesAreDrawnAtHalfAndThePageNumberAtLeastNine) {
    struct Case {
        double fontSize;
        double body;
        double numero;
    };
    // Body units are half the stored fontSize, and the number uses the larger of that and 9. 18
    // gives 9 and 9, 14 gives 7 but the number stays 9, 30 gives 15 and 15.
    for (const Case c : {Case{18, 9, 9}, Case{14, 7, 9}, Case{24, 12, 12}, Case{30, 15, 15}}) {
        const PaginaLayout l = pagina({.fontSize = c.fontSize});
        EXPECT_DOUBLE_EQ(l.body.fontUnits, c.body) << c.fontSize;
        EXPECT_DOUBLE_EQ(l.numero.fontUnits, c.numero) << c.fontSize;
        // The QFont itself carries the size: pageFontUnits reads it back within 1e-3.
        EXPECT_NEAR(pageFontUnits(l.body.style.font), c.body, 1e-3);
        EXPECT_TRUE(l.numero.style.font.bold());
        ASSERT_TRUE(l.body.style.lineHeight.has_value());
        // The body's line height is fixed at 1.5 × its units, for example 13.5 for 9.
        EXPECT_DOUBLE_EQ(*l.body.style.lineHeight, 1.5 * c.body);
    }
}

TEST(LayoutPagina, HeaderSizeIsTemplateSizeTimesMultiplierHalved) {
    const PaginaLayout l =
        pagina({.templateId = QStringLiteral("pagina_modelo_2"), .headerFontSizeMultiplier = 1.5});
    ASSERT_TRUE(l.header.has_value());
    // 12 = template size × 1.5 / 2, so this template's header size is 16.
    EXPECT_DOUBLE_EQ(l.header->fontUnits, 12);
    EXPECT_TRUE(l.header->style.font.bold());
    EXPECT_EQ(l.header->style.alignment, Qt::AlignHCenter);
}

TEST(LayoutPagina, EachTemplateStacksItsElements) {
    // Modelo 1 (and an unknown id, which falls back to it): only the verses and the number.
    for (const QString id : {"pagina_modelo_1", "sem_modelo"}) {
        const PaginaLayout l = pagina({.templateId = id});
        EXPECT_FALSE(l.header || l.dividerBand || l.imagem) << id.toStdString();
        EXPECT_NEAR(l.body.rect.top(), l.column.top(), kEps);
        // The verses end 5 above the page number, and the number sits on the column's bottom.
        EXPECT_NEAR(l.body.rect.bottom(), l.numero.rect.top() - 5, kEps);
        EXPECT_NEAR(l.numero.rect.bottom(), l.column.bottom(), kEps);
    }
    // Modelo 2: header (sized to its two-line hint while empty), 4, divider band of 8, verses.
    const PaginaLayout two = pagina({.templateId = QStringLiteral("pagina_modelo_2")});
    ASSERT_TRUE(two.header && two.dividerBand);
    EXPECT_FALSE(two.imagem);
    // One line's height in the header style, measured on a single letter. The empty header must be
    // about two of these, within 0.5.
    const double oneLine =
        measureText(QStringLiteral("x"), two.header->style, two.column.width()).height;
    EXPECT_NEAR(two.header->rect.height(), 2 * oneLine, 0.5);
    EXPECT_NEAR(two.dividerBand->top(), two.header->rect.bottom() + 4, kEps);
    EXPECT_DOUBLE_EQ(two.dividerBand->height(), 8);
    EXPECT_NEAR(two.body.rect.top(), two.dividerBand->bottom(), kEps);
    // A one-line header takes one line.
    const PaginaLayout titled = pagina(
        {.templateId = QStringLiteral("pagina_modelo_2"), .tituloPagina = QStringLiteral("A")});
    EXPECT_NEAR(titled.header->rect.height(), oneLine, 0.5);
    // Modelo 3: a full-width picture box of half the stored height, 6, verses.
    const PaginaLayout three = pagina({.templateId = QStringLiteral("pagina_modelo_3")});
    ASSERT_TRUE(three.imagem);
    EXPECT_FALSE(three.header || three.dividerBand);
    // 75 units high, half of the stored height, while the width spans the column.
    EXPECT_DOUBLE_EQ(three.imagem->height(), 75);
    EXPECT_NEAR(three.imagem->width(), three.column.width(), kEps);
    EXPECT_NEAR(three.body.rect.top(), three.imagem->bottom() + 6, kEps);
    // Crop button 5/5 inside the box's top-right corner, radius 9; badge 6/6 from the page's.
    EXPECT_DOUBLE_EQ(three.imagemCrop.radius(), 9);
    EXPECT_NEAR(three.imagemCrop.rect.right(), three.imagem->right() - 5, kEps);
    EXPECT_NEAR(three.imagemCrop.rect.top(), three.imagem->top() + 5, kEps);
    // A 19 × 19 badge 6 from the top and right page edges, so its left is kPageWidth − 6 − 19.
    EXPECT_EQ(three.badge, QRectF(kPageWidth - 25, 6, 19, 19));
}

TEST(LayoutPagina, AlignmentWordsAndFallbackFamilies) {
    EXPECT_EQ(pagina({.textAlign = QStringLiteral("left")}).body.style.alignment, Qt::AlignLeft);
    EXPECT_EQ(pagina({.textAlign = QStringLiteral("center")}).body.style.alignment,
              Qt::AlignHCenter);
    EXPECT_EQ(pagina({.textAlign = QStringLiteral("right")}).body.style.alignment, Qt::AlignRight);
    // Only the exact lowercase words left, center and right map to their alignments. Any other
    // string, empty or capitalised included, gives justify.
    for (const QString w : {"justify", "", "Center", "qualquer"})
        EXPECT_EQ(pagina({.textAlign = w}).body.style.alignment, Qt::AlignJustify);

    EXPECT_EQ(innerPageFallbacks(QStringLiteral("Courier")),
              QStringList({"Courier New", "Courier", "monospace"}));
    EXPECT_EQ(innerPageFallbacks(QStringLiteral("Times New Roman")),
              QStringList({"Times", "Times New Roman", "serif"}));
    EXPECT_EQ(innerPageFallbacks(QStringLiteral("Helvetica")),
              QStringList({"Arial", "Helvetica", "sans-serif"}));
    // The family lookup is case-sensitive: "courier" finds no fallbacks.
    EXPECT_TRUE(innerPageFallbacks(QStringLiteral("courier")).isEmpty());
}

TEST(LayoutPagina, LeftoverHeightsNeverGoBelowZero) {
    // A top margin of 120 percent takes 0.48 of the height at top and at bottom, leaving 0.04 for
    // the column. That is too little for the picture box, so the body's leftover must be clamped
    // at zero.
    const PaginaLayout l = pagina({.templateId = QStringLiteral("pagina_modelo_3")}, 29.4, 120);
    EXPECT_GE(l.body.rect.height(), 0);
    EXPECT_GE(l.column.height(), 0);
}

TEST(PageFont, PointSizeMakesGlyphsAsTallAsTheUnits) {
    const QFont f = pageFont(QStringLiteral("Trovaleza"), 12, true);
    // Units set the glyph height, bold is kept, and hinting is turned off.
    EXPECT_NEAR(pageFontUnits(f), 12, 1e-6);
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(f.hintingPreference(), QFont::PreferNoHinting);
    // The shipped family is registered and used, the fallbacks follow it.
    const QFont g = pageFont(QStringLiteral("Courier"), 9, false, innerPageFallbacks("Courier"));
    // The first fallback sits at index 1, after the requested family.
    EXPECT_EQ(g.families().value(1), QStringLiteral("Courier New"));
    const TextStyle style{.font = f};
    const TextMeasure two = measureText(QStringLiteral("a\nb"), style, 200);
    EXPECT_EQ(two.lines, 2);
    // An explicit newline makes two lines, and empty text still counts as one line.
    EXPECT_EQ(measureText(QString(), style, 200).lines, 1);
    TextStyle fixed = style;
    fixed.lineHeight = 18;
    // With lineHeight fixed at 18, three lines measure 54 whatever the font.
    EXPECT_NEAR(measureText(QStringLiteral("a\nb\nc"), fixed, 200).height, 54, 0.01);
}

} // namespace
} // namespace trovaleza::pageviews
