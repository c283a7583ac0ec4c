// Texts as long as a booklet may hold, and the shrinking of cover texts that must stay exactly as
// it was for real titles.
#include "page_view_test_support.h"

#include "data/models/booklet_limits.h"
#include "data/services/template_registry.h"
#include "presentation/widgets/page_views/capa_widget.h"
#include "presentation/widgets/page_views/contra_capa_widget.h"
#include "presentation/widgets/page_views/page_layout.h"
#include "presentation/widgets/page_views/pagina_widget.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>

namespace trovaleza::pageviews {
namespace {

// Checks the page views against fields at the booklet character limit, and checks how cover texts
// shrink. Two reference helpers redo the shrinking step by step: they lower the size by 0.5 units
// from a start until the text fits a height or a line count, and stop at a floor of 8. The first
// test requires layoutCapa's chosen sizes to equal theirs for real and extreme covers. The other
// tests cover measureTextWithin's early stop, views with a field at the limit that must show,
// paint and take one keystroke within a time bound, and a title at the limit that shrinks to the
// floor and leaves the picture box no height.
constexpr double H = kPageHeight;

// Repeats a verse until there are at least n characters, then cuts at n. The verse is 32
// characters, so n = 100 gives 100/32 + 1 = 4 copies, 128 characters, and left(100) keeps the
// first 100. The +1 keeps the result from coming up short when n is a multiple of the verse
// length. With stanzas each copy ends in a newline, so the text is many short paragraphs; without
// stanzas it is one long paragraph.
QString longText(qsizetype n, bool stanzas = false) {
    const QString verse = stanzas ? QStringLiteral("Vou contar uma peleja do sertão\n")
                                  : QStringLiteral("Vou contar uma peleja do sertão ");
    return verse.repeated(n / verse.size() + 1).left(n);
}

// The shrinking as it was done step by step, every size laid out whole.
double steppedTitle(const TextStyle& base, const QString& text, double s, double width,
                    double maxHeight) {
    // Lays out the whole text at each size. It stops at the first size that fits, or at the first
    // size at or below 8. From a start of 10 with no fit it tries 10, 9.5, …, 8 and returns 8. A
    // start already at or below 8 is returned unchanged.
    while (calcularAlturaTexto(base, text, s, width) > maxHeight && s > 8)
        s -= 0.5;
    return s;
}

// Same stepping as steppedTitle, but the test is how many lines the text wraps to at width. It
// returns the first size from start downward that gives at most maxLines lines, or 8 if none does.
// Empty text keeps start without measuring. The copy's font is replaced at each step, so the size
// passed in style.font does not matter.
double steppedLines(int maxLines, const TextStyle& style, const QString& text, double width,
                    double start) {
    if (text.isEmpty())
        return start;
    TextStyle sized = style;
    for (double s = start; s > 8; s -= 0.5) {
        sized.font = resizedPageFont(style.font, s);
        if (measureText(text, sized, width).lines <= maxLines)
            return s;
    }
    return 8;
}

// Sizes are compared with exact equality because both sides step by 0.5 from the same start. A
// different search inside layoutCapa must still land on the very same half unit.
TEST(LongFields, CoverTextsShrinkToTheSizesTheSteppingChose) {
    struct Case {
        QString titulo;
        QString autor;
        QString rodape;
        // Defaults for the cases that give only title, author and footer.
        double titleMultiplier = 0.08;
        double margem = 0;
        bool bold = true;
    };
    const QString cego = QStringLiteral("A Peleja do Cego Aderaldo com Zé Pretinho do Tucum");
    // The cases run from short real titles, through repeated titles with long authors and footers,
    // multi-line and empty fields, to runs of one wide letter that can only break at the width.
    const std::vector<Case> cases = {
        {QStringLiteral("O Pavão Misterioso"), QStringLiteral("José Camelo"),
         QStringLiteral("Literatura de Cordel")},
        {cego, QStringLiteral("Firmino Teixeira do Amaral"),
         QStringLiteral("Literatura de Cordel\nJuazeiro do Norte")},
        {cego.repeated(3), QStringLiteral("Leandro Gomes de Barros e João Martins de Athayde"),
         QStringLiteral("Folhetaria Casa dos Horóscopos, Rua do Rangel, Recife, Pernambuco, "
                        "desde mil novecentos e vinte")},
        {cego.repeated(6), QStringLiteral("Ana"), QStringLiteral("Cordel"), 0.1, 8, false},
        {QStringLiteral("Romance do Pavão\nMisterioso\nque voou da Grécia\naté o sertão"),
         QStringLiteral("Autor: José Camelo de Melo Resende"), QStringLiteral("2024"), 0.06, 4},
        {cego.repeated(14), QStringLiteral("Zé"), QString(), 0.05},
        {QStringLiteral("Peleja"), QString(), QStringLiteral("L").repeated(300), 0.08, 2},
        {QStringLiteral("W").repeated(400), QStringLiteral("M").repeated(120),
         QStringLiteral("Cordel")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titulo.left(40).toStdString());
        const CapaModel capa(CapaFields{.titulo = c.titulo,
                                        .autor = c.autor,
                                        .rodape = c.rodape,
                                        .fontSizeTituloMultiplier = c.titleMultiplier,
                                        .imagemMargemPercent = c.margem,
                                        .boldTitulo = c.bold});
        const TemplateDefinition modelo = TemplateRegistry::getCapa(capa.templateId);
        const QString fonte = QStringLiteral("Trovaleza");
        const CapaLayout l = layoutCapa({.capa = capa, .modelo = modelo, .fonteCapa = fonte});
        const double colWidth = l.titulo->rect.width();
        // The stepping measures at 90% of the page width or the title column, whichever is
        // narrower. The title's box height below is measured at the full column width.
        const double w = std::min(0.9 * kPageWidth, colWidth);
        const auto style = [&](bool bold, double units) {
            return TextStyle{.font = pageFont(fonte, units, bold),
                             .alignment = Qt::AlignHCenter,
                             .color = l.color};
        };

        const double titulo = steppedTitle(style(c.bold, l.tituloStart), c.titulo, l.tituloStart, w,
                                           l.tituloAlturaMaxima);
        EXPECT_EQ(l.titulo->fontUnits, titulo);
        // The title's box is its whole text's height, as measured before.
        EXPECT_DOUBLE_EQ(l.titulo->rect.height(),
                         measureText(c.titulo, style(c.bold, titulo), colWidth).height + 4);
        // The author is held to one line and the footer to two. Each starts from its multiplier
        // times the page height. The 8 passed to style is overwritten at each step.
        EXPECT_EQ(l.autor->fontUnits,
                  steppedLines(1, style(false, 8), c.autor, w, capa.fontSizeAutorMultiplier * H));
        EXPECT_EQ(l.rodape->fontUnits,
                  steppedLines(2, style(false, 8), c.rodape, w, capa.fontSizeRodapeMultiplier * H));
    }
}

// Checks measureTextWithin's stops. A limit above the whole height gives the whole measure. A
// lower limit stops on the line that crosses it. A line cap stops once the count passes it.
TEST(LongFields, MeasuringWithinALimitStopsOnlyPastIt) {
    const TextStyle style{.font = pageFont(QStringLiteral("Trovaleza"), 10, false)};
    const QString text = longText(10000, true);
    const TextMeasure whole = measureText(text, style, 200);

    // The limit is one unit above the full height, so nothing stops early and whole stays true.
    const TextMeasure within = measureTextWithin(text, style, 200, whole.height + 1);
    EXPECT_TRUE(within.whole);
    EXPECT_EQ(within.height, whole.height);
    EXPECT_EQ(within.lines, whole.lines);

    const TextMeasure tall = measureTextWithin(text, style, 200, 300);
    EXPECT_FALSE(tall.whole);
    // The height passes 300 while fewer lines are counted. So measuring ends on the first line
    // past the limit, not before it.
    EXPECT_GT(tall.height, 300);
    EXPECT_LT(tall.lines, whole.lines);

    const TextMeasure lines = measureTextWithin(text, style, 200, 1e9, 2);
    EXPECT_FALSE(lines.whole);
    // With a cap of 2 lines and no height limit in reach, the reported count exceeds 2 and whole
    // is false.
    EXPECT_GT(lines.lines, 2);

    // Past what a growing field shows, nothing is measured, however high the limit.
    const QString longer = longText(30000, true);
    const TextMeasure shown = measureTextWithin(longer, style, 200, 1e9);
    EXPECT_FALSE(shown.whole);
    // The height equals that of measuring only the first kShownGrowing.units characters, so the
    // rest of the 30000 is never laid out.
    EXPECT_EQ(shown.height, measureText(longer.left(kShownGrowing.units), style, 200).height);

    // A beginning ending on the first half of a surrogate pair is cut before it.
    const QString emoji = QStringLiteral("a").repeated(4095) + QStringLiteral("\U0001F600") +
                          QStringLiteral("b").repeated(20000);
    // With a limit of 50 only a beginning is measured. The check is that taking such a beginning
    // around the emoji still yields a cut measure.
    EXPECT_FALSE(measureTextWithin(emoji, style, 200, 50).whole);
}

// Generous bounds, far above what a Release build needs: work that grows with every size a
// title tries or every restyle of a whole text shows as seconds here.
constexpr qint64 kBoundMs = 2000;

// Clicks the element to focus it and moves to the end with Ctrl+End. It then sends a press whose
// key code is 0 and whose only content is the letter's text, so the letter is appended at the end.
void typeKey(PageView& view, const QString& key, const QString& letter) {
    test::clickElement(view, key);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, letter);
    QApplication::sendEvent(&view, &press);
    // Processing events here brings the deferred layout inside the caller's timing.
    QApplication::processEvents(); // the layout after the frame
}

// For each field at kMaxCaracteresPorCampo, times building, showing and grabbing the view, then
// times typing one letter and grabbing again. Each phase must stay under kBoundMs. The text must
// hold the limit and then one more character, so a keystroke at the limit is not refused.
TEST(LongFields, FieldsAtTheLimitLayOutPaintAndTakeAKeyInBoundedWork) {
    const QString limite = longText(kMaxCaracteresPorCampo);
    struct Case {
        const char* name;
        // A factory, so that constructing the view and its first setInputs fall inside the timed
        // part.
        std::function<std::unique_ptr<PageView>()> make;
        QString key;
    };
    const std::vector<Case> cases = {
        {"title",
         [&] {
             auto v = std::make_unique<CapaWidget>(test::sourceAssets());
             v->setInputs({.capa = std::make_shared<const CapaModel>(
                               CapaFields{.titulo = limite, .autor = QStringLiteral("Ana")}),
                           .modoEdicao = true});
             return v;
         },
         QStringLiteral("capa_titulo")},
        {"author",
         [&] {
             auto v = std::make_unique<CapaWidget>(test::sourceAssets());
             v->setInputs({.capa = std::make_shared<const CapaModel>(CapaFields{.autor = limite}),
                           .modoEdicao = true});
             return v;
         },
         QStringLiteral("capa_autor")},
        {"footer",
         [&] {
             auto v = std::make_unique<CapaWidget>(test::sourceAssets());
             v->setInputs({.capa = std::make_shared<const CapaModel>(CapaFields{.rodape = limite}),
                           .modoEdicao = true});
             return v;
         },
         QStringLiteral("capa_rodape")},
        {"verses",
         [&] {
             auto v = std::make_unique<PaginaWidget>();
             v->setInputs({.pagina = test::pagina({.numeroPagina = 1,
                                                   .texto = longText(kMaxCaracteresPorCampo, true),
                                                   .fontSize = 18}),
                           .modoEdicao = true});
             return v;
         },
         QStringLiteral("pagina_body")},
        {"page title",
         [&] {
             auto v = std::make_unique<PaginaWidget>();
             // The page title is set with pagina_modelo_2, the template that has a header.
             v->setInputs({.pagina = test::pagina({.numeroPagina = 1,
                                                   .texto = QStringLiteral("Verso"),
                                                   .fontSize = 18,
                                                   .templateId = QStringLiteral("pagina_modelo_2"),
                                                   .tituloPagina = limite}),
                           .modoEdicao = true});
             return v;
         },
         QStringLiteral("pagina_header")},
        {"biography",
         [&] {
             auto v = std::make_unique<ContraCapaWidget>(test::sourceAssets());
             v->setInputs({.contraCapa = std::make_shared<const ContraCapaModel>(
                               ContraCapaFields{.biografia = limite, .biografiaFontSize = 10}),
                           .modoEdicao = true});
             return v;
         },
         QStringLiteral("contracapa_biografia")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<PageView> view = c.make();
        test::showPage(*view);
        const QImage shown = view->grab().toImage();
        EXPECT_LT(timer.elapsed(), kBoundMs);
        EXPECT_FALSE(shown.isNull());
        // ASSERT, so a missing element stops this case before its text is read.
        ASSERT_TRUE(view->element(c.key).exists) << c.key.toStdString();
        EXPECT_EQ(view->element(c.key).text.size(), kMaxCaracteresPorCampo);

        timer.restart();
        typeKey(*view, c.key, QStringLiteral("á"));
        (void)view->grab();
        EXPECT_LT(timer.elapsed(), kBoundMs);
        EXPECT_EQ(view->element(c.key).text.size(), kMaxCaracteresPorCampo + 1);
    }
}

// A title at the limit fits at no size, so the layout must stop at the floor of 8. Its box then
// runs past the page bottom, the picture box gets zero height, and the title keeps being drawn
// down to the bottom.
TEST(LongFields, ATitleAtTheLimitShrinksToTheSmallestSizeAndCoversTheRestOfThePage) {
    CapaWidget view(test::sourceAssets());
    view.setInputs({.capa = std::make_shared<const CapaModel>(
                        CapaFields{.titulo = longText(kMaxCaracteresPorCampo),
                                   .autor = QStringLiteral("Ana"),
                                   .rodape = QStringLiteral("Cordel")}),
                    .modoEdicao = true});
    test::showPage(view);
    const ElementInfo titulo = view.element(QStringLiteral("capa_titulo"));
    EXPECT_LE(titulo.fontUnits, 8);
    EXPECT_GT(titulo.rect.bottom(), H); // past the page: the picture box has no room left
    EXPECT_EQ(view.element(QStringLiteral("capa_imagem")).rect.height(), 0);
    // The title's lines reach the bottom of the page.
    const QImage page = view.capture(1, Qt::white);
    // At scale 1, a strip 40 pixels tall ending 20 above the bottom edge, inset 20 from each side,
    // must hold dark pixels of the title's letters.
    EXPECT_GT(test::darkPixels(page, QRect(20, page.height() - 60, page.width() - 40, 40)), 0);
}

} // namespace
} // namespace trovaleza::pageviews
