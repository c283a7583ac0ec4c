#include "presentation/pages/editor/style_routing.h"

#include "support/booklets.h"

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace Qt::StringLiterals;

namespace {

CapaBlocoPtr texto(const QString& id, qint64 flex = 1) {
    return std::make_shared<const CapaBlocoModel>(
        CapaBlocoModel{.id = id, .texto = u"t"_s, .fontSize = 20, .flex = flex});
}
CapaBlocoPtr imagem(const QString& id) {
    return std::make_shared<const CapaBlocoModel>(CapaBlocoModel{.id = id, .tipo = TipoBloco::imagem});
}
CapaLinhaPtr linha(const QString& id, QList<CapaBlocoPtr> blocos) {
    return std::make_shared<const CapaLinhaModel>(CapaLinhaModel{.id = id, .blocos = blocos});
}
// Inner page k of a booklet built here: font size 13 + k, header multiplier 0.5 + k.
PaginaPtr pagina(int k) {
    return test::pagina(PaginaFields{.fontSize = 13.0 + k, .headerFontSizeMultiplier = 0.5 + k});
}

// Cover and back cover flexible: the cover's first row holds only a picture, its second row a
// text block; the back cover has one single row and one row of two blocks.
CordelModel flexivel(int paginas = 2) {
    CordelModel c;
    c.capa = std::make_shared<const CapaModel>(CapaFields{
        .tipoDiagramacao = u"flexivel"_s,
        .linhasFlexiveis = LinhasFlexiveis{linha(u"r1"_s, {imagem(u"i1"_s)}),
                                           linha(u"r2"_s, {texto(u"t1"_s), imagem(u"i2"_s)})}});
    c.contraCapa = std::make_shared<const ContraCapaModel>(ContraCapaFields{
        .tipoDiagramacao = u"flexivel"_s,
        .linhasFlexiveis =
            LinhasFlexiveis{linha(u"s1"_s, {texto(u"u1"_s)}),
                            linha(u"s2"_s, {texto(u"u2"_s, 20), texto(u"u3"_s, 80)})}});
    c.paginas = test::paginas(paginas, pagina);
    return c;
}

CordelModel classico(int paginas = 2) {
    return test::folheto(paginas, pagina);
}

const CapaBlocoPtr& bloco(const LinhasFlexiveis& linhas, int r, int b) {
    return linhas.at(r)->blocos.at(b);
}

} // namespace

TEST(StyleRouting, DefaultKeyFollowsThePageOnScreen) {
    struct Case {
        const char* name;
        CordelModel cordel;
        int page;
        std::optional<QString> key;
    };
    const CordelModel vazioFlex = [] {
        CordelModel c = classico();
        c.capa = c.capa->copyWith({.tipoDiagramacao = u"flexivel"_s});
        return c;
    }();
    const Case cases[] = {
        {"classic cover", classico(), 0, u"capa_titulo"_s},
        {"flexible cover skips a picture-only row", flexivel(), 0, u"flexivel_bloco_t1"_s},
        {"flexible cover without rows", vazioFlex, 0, u"capa_titulo"_s},
        {"inner page", classico(), 2, u"pagina_body"_s},
        {"classic back cover", classico(), 3, u"contracapa_biografia"_s},
        {"flexible back cover", flexivel(), 3, u"flexivel_bloco_u1"_s},
        {"the add card is no page", classico(), 4, std::nullopt},
    };
    for (const auto& c : cases) {
        StyleRouting r(c.cordel, c.page, std::nullopt, std::nullopt);
        EXPECT_EQ(r.effectiveKey(), c.key) << c.name;
    }
    // The derived flexible key carries its block as the target.
    StyleRouting r(flexivel(), 0, std::nullopt, std::nullopt);
    ASSERT_TRUE(r.targetBlock());
    EXPECT_EQ(r.targetBlock()->id, u"t1"_s);
    EXPECT_EQ(r.values().size, 20.0);
}

TEST(StyleRouting, ClassicCoverShowsAndChangesTheTitle) {
    const CordelModel c = classico();
    StyleRouting r(c, 0, std::nullopt, std::nullopt);
    EXPECT_EQ(r.values().size, c.capa->fontSizeTituloMultiplier);
    EXPECT_EQ(r.values().bold, c.capa->boldTitulo);
    EXPECT_FALSE(r.values().align);

    // The alignment does not travel to the cover.
    const auto change = r.styleChange(0.1, u"left"_s, true);
    const auto* e = std::get_if<AtualizarEstiloCapa>(&change);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->campo, u"titulo"_s);
    EXPECT_EQ(e->multiplicador, 0.1);
    EXPECT_EQ(e->bold, true);
}

TEST(StyleRouting, StoredKeysRouteToTheirEvents) {
    const CordelModel c = classico(3);
    // Header without a size sends nothing; with one it addresses the told inner page.
    StyleRouting header(c, 2, u"pagina_header"_s, 2);
    EXPECT_TRUE(
        std::holds_alternative<std::monostate>(header.styleChange(std::nullopt, u"left"_s, true)));
    const auto h = header.styleChange(1.2, std::nullopt, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<AlterarTamanhoFonteCabecalhoPagina>(h));
    EXPECT_EQ(std::get<AlterarTamanhoFonteCabecalhoPagina>(h).indice, 2);
    EXPECT_EQ(header.values().size, 3.5);

    StyleRouting body(c, 1, std::nullopt, std::nullopt);
    const auto b = body.styleChange(std::nullopt, u"center"_s, std::nullopt);
    const auto& eb = std::get<AtualizarEstiloPagina>(b);
    EXPECT_EQ(eb.indice, 0);
    EXPECT_FALSE(eb.fontSize);
    EXPECT_EQ(eb.textAlign, u"center"_s);

    StyleRouting contatos(c, 4, u"contracapa_contatos"_s, std::nullopt);
    const auto k = contatos.styleChange(11.0, std::nullopt, false);
    EXPECT_EQ(std::get<AtualizarEstiloContraCapa>(k).campo, u"contatos"_s);
    EXPECT_EQ(contatos.values().align, c.contraCapa->contatosTextAlign);

    // Picture keys show nothing and send nothing; so does the line height of a text key.
    StyleRouting logo(c, 4, u"contracapa_logo"_s, std::nullopt);
    EXPECT_FALSE(logo.values().size);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(logo.styleChange(12.0, u"left"_s, true)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(body.lineHeightChange(1.5)));

    // The papiro text only changes the screen's own size.
    StyleRouting papiro(c, 1, u"papiro_body"_s, std::nullopt, 22.0);
    EXPECT_EQ(papiro.values().size, 22.0);
    EXPECT_EQ(std::get<DefinirFontePapiro>(papiro.styleChange(26.0, {}, {})).fontSize, 26.0);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(papiro.styleChange({}, u"left"_s, {})));
}

TEST(StyleRouting, InnerIndexIsTheToldPageKeptWithinTheBooklet) {
    const CordelModel c = classico(2);
    EXPECT_EQ(StyleRouting::indiceInterno(c, 0, std::nullopt), 0);
    EXPECT_EQ(StyleRouting::indiceInterno(c, 2, std::nullopt), 1);
    EXPECT_EQ(StyleRouting::indiceInterno(c, 3, std::nullopt), 1); // back cover
    EXPECT_EQ(StyleRouting::indiceInterno(c, 1, 5), 1);
    EXPECT_EQ(StyleRouting::indiceInterno(classico(0), 1, std::nullopt), 0);
    // Without inner pages the page keys show nothing rather than read past the list.
    StyleRouting r(classico(0), 1, u"pagina_body"_s, std::nullopt);
    EXPECT_FALSE(r.values().size);
}

TEST(StyleRouting, FlexibleChangesSendTheWholeRowListWithTheBlockReplaced) {
    const CordelModel c = flexivel();
    StyleRouting r(c, 3, u"flexivel_bloco_u3"_s, std::nullopt);
    ASSERT_TRUE(r.targetBlock());
    const auto change = r.styleChange(30.0, std::nullopt, true);
    const auto* e = std::get_if<AtualizarLinhasContraCapaFlexivel>(&change);
    ASSERT_TRUE(e);
    const auto& old = *c.contraCapa->linhasFlexiveis;
    ASSERT_EQ(e->linhas.size(), 2);
    EXPECT_EQ(bloco(e->linhas, 1, 1)->fontSize, 30.0);
    EXPECT_TRUE(bloco(e->linhas, 1, 1)->bold);
    EXPECT_EQ(bloco(e->linhas, 1, 1)->textAlign, bloco(old, 1, 1)->textAlign);
    EXPECT_EQ(bloco(e->linhas, 1, 0)->fontSize, bloco(old, 1, 0)->fontSize);
    // No block of the new list is one of the old list's (texts are written in place).
    EXPECT_NE(bloco(e->linhas, 0, 0), bloco(old, 0, 0));
    EXPECT_EQ(e->linhas.at(1)->id, u"s2"_s);

    // The line height goes to the cover's rows on the cover.
    StyleRouting capa(c, 0, std::nullopt, std::nullopt);
    const auto lh = capa.lineHeightChange(1.6);
    EXPECT_EQ(bloco(std::get<AtualizarLinhasCapaFlexivel>(lh).linhas, 1, 0)->lineHeight, 1.6);

    // A key without a matching block shows nothing but still sends the unchanged list.
    StyleRouting perdido(c, 0, u"flexivel_bloco_zz"_s, std::nullopt);
    EXPECT_FALSE(perdido.targetBlock());
    EXPECT_FALSE(perdido.values().size);
    const auto sent = perdido.styleChange(40.0, std::nullopt, std::nullopt);
    ASSERT_TRUE(std::holds_alternative<AtualizarLinhasCapaFlexivel>(sent));
    EXPECT_EQ(bloco(std::get<AtualizarLinhasCapaFlexivel>(sent).linhas, 1, 0)->fontSize, 20.0);

    // On an inner page a flexible key has no rows to change.
    StyleRouting miolo(c, 1, u"flexivel_bloco_u1"_s, std::nullopt);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(miolo.styleChange(30.0, {}, {})));
}

TEST(StyleRouting, ColumnProportionShownFromTheFlexShares) {
    struct Case {
        qint64 a, b;
        double shown;
    };
    for (const auto& c : {Case{1, 1, 0.5}, Case{20, 80, 0.2}, Case{10, 90, 0.2}, Case{90, 10, 0.8},
                          Case{0, 0, 0.5}, Case{30, 70, 0.3}}) {
        const auto l = linha(u"r"_s, {texto(u"a"_s, c.a), texto(u"b"_s, c.b)});
        EXPECT_DOUBLE_EQ(StyleRouting::proportionOf(*l), c.shown) << c.a << "/" << c.b;
    }
}

TEST(StyleRouting, ColumnProportionChangeRoundsAndClamps) {
    struct Case {
        double fraction;
        qint64 first, second;
    };
    const CordelModel c = flexivel();
    for (const auto& k :
         {Case{0.333, 33, 67}, Case{0.1, 20, 80}, Case{0.95, 80, 20}, Case{0.5, 50, 50}}) {
        StyleRouting r(c, 3, std::nullopt, std::nullopt);
        const auto change = r.columnProportionChange(k.fraction);
        const auto& linhas = std::get<AtualizarLinhasContraCapaFlexivel>(change).linhas;
        EXPECT_EQ(bloco(linhas, 1, 0)->flex, k.first) << k.fraction;
        EXPECT_EQ(bloco(linhas, 1, 1)->flex, k.second) << k.fraction;
        EXPECT_EQ(bloco(linhas, 0, 0)->flex, 1);
    }
}

TEST(StyleRouting, TwoBlockRowPrefersTheSelectedBlocksRow) {
    CordelModel c = flexivel();
    c.capa = c.capa->copyWith(
        {.linhasFlexiveis = LinhasFlexiveis{linha(u"a"_s, {texto(u"x1"_s), texto(u"x2"_s)}),
                                            linha(u"b"_s, {texto(u"y1"_s, 3), texto(u"y2"_s)}),
                                            linha(u"c"_s, {texto(u"z1"_s)})}});
    EXPECT_EQ(StyleRouting(c, 0, std::nullopt, std::nullopt).twoBlockRow()->id, u"a"_s);
    EXPECT_EQ(StyleRouting(c, 0, u"flexivel_bloco_y2"_s, std::nullopt).twoBlockRow()->id, u"b"_s);
    EXPECT_DOUBLE_EQ(StyleRouting(c, 0, u"flexivel_bloco_y2"_s, std::nullopt).columnProportion(),
                     0.75);
    // A block in a row of one: the first row of two is taken.
    EXPECT_EQ(StyleRouting(c, 0, u"flexivel_bloco_z1"_s, std::nullopt).twoBlockRow()->id, u"a"_s);
    // Inner pages, classic covers and the add card have no such row, and no change.
    EXPECT_FALSE(StyleRouting(c, 1, std::nullopt, std::nullopt).twoBlockRow());
    EXPECT_FALSE(StyleRouting(classico(), 0, std::nullopt, std::nullopt).twoBlockRow());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        StyleRouting(c, 4, std::nullopt, std::nullopt).columnProportionChange(0.4)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        StyleRouting(c, 4, u"capa_titulo"_s, std::nullopt).styleChange(1.0, {}, {})));
}
