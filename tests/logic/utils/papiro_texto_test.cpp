/*
 * Checks the stanza-paging helpers: joining page texts into one text, splitting a text into
 * stanzas at blank lines, grouping stanzas into page texts, and two ways of writing edited text
 * back onto a page list. aplicarTexto regroups every stanza at a fixed count per page and keeps
 * each surviving page's fields. derramarTexto keeps each existing page's own stanza count, and
 * keeps the page itself where its text is unchanged. Pages are shared pointers to const models, so
 * the tests compare fields, or compare the pointers themselves when they check that a page was
 * reused.
 */
#include "logic/utils/papiro_texto.h"

#include <gtest/gtest.h>

namespace trovaleza {
namespace {

// Builds a page whose texto and conteudo both hold the given text, on top of any other fields
// passed in campos.
PaginaPtr pagina(QString texto, PaginaFields campos = {}) {
    campos.texto = texto;
    campos.conteudo = texto;
    return std::make_shared<const PaginaModel>(std::move(campos));
}

// Stanzas primeira through ultima, each of two lines, separated by one blank line. estrofes(1, 2)
// gives "verso 1a\nverso 1b\n\nverso 2a\nverso 2b", so the text splits back into exactly ultima -
// primeira + 1 stanzas.
QString estrofes(int primeira, int ultima) {
    QStringList s;
    for (int i = primeira; i <= ultima; ++i)
        s << QStringLiteral("verso %1a\nverso %1b").arg(i);
    return s.join(QStringLiteral("\n\n"));
}

TEST(PapiroTexto, JoinTrimsEveryPageAndKeepsEmptyPagesAsBlankLines) {
    const PaginaList paginas = {pagina(QStringLiteral("  um\ndois \n")), pagina(QString()),
                                pagina(QStringLiteral("\ntres"))};
    // Each page is trimmed and the pages are joined by a blank line, so the empty middle page adds
    // a blank line of its own: "um\ndois" + "\n\n" + "" + "\n\n" + "tres".
    EXPECT_EQ(papiro::juntarPaginas(paginas), QStringLiteral("um\ndois\n\n\n\ntres"));
    EXPECT_EQ(papiro::juntarPaginas({}), QString());
}

TEST(PapiroTexto, StanzasSplitAtBlankLinesOfAnyFormButNeverAtASingleBreak) {
    // The separators here are an empty line, a line of spaces and a tab, three empty lines, and a
    // CRLF blank line. Leading and trailing spaces of each stanza are dropped.
    const QString texto = QStringLiteral("  a1\na2\n\nb1\n \t \nc1\n\n\n\nd1\r\n\r\ne1  \n");
    EXPECT_EQ(papiro::dividirEstrofes(texto),
              (QStringList{QStringLiteral("a1\na2"), QStringLiteral("b1"), QStringLiteral("c1"),
                           QStringLiteral("d1"), QStringLiteral("e1")}));
    // A text of blank lines only gives no stanzas at all, not one empty stanza.
    EXPECT_TRUE(papiro::dividirEstrofes(QStringLiteral("\n \n\n\t\n")).isEmpty());
}

TEST(PapiroTexto, SevenStanzasGroupedByThreeSevenAndTen) {
    const QStringList sete = papiro::dividirEstrofes(estrofes(1, 7));
    ASSERT_EQ(sete.size(), 7);
    struct Caso {
        int k;
        QStringList paginas;
    };
    const Caso casos[] = {
        {3, {estrofes(1, 3), estrofes(4, 6), estrofes(7, 7)}},
        {7, {estrofes(1, 7)}},
        {10, {estrofes(1, 7)}},
        // A count below one counts as three.
        {0, {estrofes(1, 3), estrofes(4, 6), estrofes(7, 7)}},
        {-2, {estrofes(1, 3), estrofes(4, 6), estrofes(7, 7)}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(papiro::agruparEstrofes(sete, c.k), c.paginas) << "k = " << c.k;
    // No stanzas still give one page, with empty text.
    EXPECT_EQ(papiro::agruparEstrofes({}, 3), QStringList{QString()});
}

TEST(PapiroTexto, ExistingPagesKeepAllButTheirTextAndMissingOnesGetTheDefaults) {
    PaginaFields estilo;
    estilo.numeroPagina = 41;
    estilo.fontSize = 22;
    estilo.textAlign = QStringLiteral("center");
    estilo.bold = true;
    estilo.isBloqueada = true;
    estilo.templateId = QStringLiteral("pagina_modelo_3");
    estilo.templateConfig = json::Json::object({{"cor", "azul"}});
    estilo.tituloPagina = QStringLiteral("Titulo\nAutor");
    estilo.imagemUrl = QStringLiteral("assets/a.png");
    estilo.headerFontSizeMultiplier = 1.4;
    const PaginaList duas = {pagina(QStringLiteral("velho"), estilo), pagina(QStringLiteral("x"))};

    // Seven stanzas at three per page need three pages. The two given pages are reused in order
    // and the third is made new.
    const PaginaList novas = papiro::aplicarTexto(duas, estrofes(1, 7), 3);
    ASSERT_EQ(novas.size(), 3);
    const PaginaModel& primeira = *novas[0];
    EXPECT_EQ(primeira.texto, estrofes(1, 3));
    EXPECT_EQ(primeira.conteudo, estrofes(1, 3));
    EXPECT_EQ(primeira.numeroPagina, 41);
    EXPECT_EQ(primeira.fontSize, 22);
    EXPECT_EQ(primeira.textAlign, QStringLiteral("center"));
    EXPECT_TRUE(primeira.bold);
    EXPECT_TRUE(primeira.isBloqueada()); // a locked page takes its new text too
    EXPECT_EQ(primeira.templateId, QStringLiteral("pagina_modelo_3"));
    EXPECT_EQ(primeira.templateConfig, estilo.templateConfig);
    EXPECT_EQ(primeira.tituloPagina, estilo.tituloPagina);
    EXPECT_EQ(primeira.imagemUrl, estilo.imagemUrl);
    EXPECT_EQ(primeira.headerFontSizeMultiplier, 1.4);

    const PaginaModel& nova = *novas[2];
    // A new page is numbered by its position, third here, and gets the default style.
    EXPECT_EQ(nova.numeroPagina, 3);
    EXPECT_EQ(nova.texto, estrofes(7, 7));
    EXPECT_EQ(nova.conteudo, estrofes(7, 7));
    EXPECT_EQ(nova.fontSize, 18);
    EXPECT_EQ(nova.textAlign, QStringLiteral("justify"));
    EXPECT_FALSE(nova.bold);
    EXPECT_FALSE(nova.isBloqueada());
    EXPECT_EQ(nova.templateId, QStringLiteral("pagina_modelo_1"));
    EXPECT_EQ(nova.headerFontSizeMultiplier, 1.0);
    EXPECT_FALSE(nova.templateConfig || nova.tituloPagina || nova.autorPagina || nova.imagemUrl);
}

TEST(PapiroTexto, ShorterTextDropsTheExtraPagesAndBlankTextLeavesOneEmptyPage) {
    PaginaList cinco;
    for (int i = 0; i < 5; ++i) {
        PaginaFields campos;
        campos.imagemUrl = QStringLiteral("assets/%1.png").arg(i);
        cinco << pagina(estrofes(i * 3 + 1, i * 3 + 3), campos);
    }
    // Six stanzas at three per page fill two pages, so pages three to five are dropped. The kept
    // second page still carries its own image.
    const PaginaList duas = papiro::aplicarTexto(cinco, estrofes(1, 6), 3);
    ASSERT_EQ(duas.size(), 2);
    EXPECT_EQ(duas[1]->imagemUrl, QStringLiteral("assets/1.png"));

    // A blank text keeps only the first page, emptied.
    const PaginaList vazia = papiro::aplicarTexto(cinco, QStringLiteral("\n  \n\n"), 3);
    ASSERT_EQ(vazia.size(), 1);
    EXPECT_EQ(vazia[0]->texto, QString());
    EXPECT_EQ(vazia[0]->imagemUrl, QStringLiteral("assets/0.png"));

    // Round trip with the default count: the same stanzas on the same pages.
    const PaginaList ida = papiro::aplicarTexto(cinco, papiro::juntarPaginas(cinco), 3);
    // Fifteen stanzas, three from each of the five pages, land back on the same five pages.
    ASSERT_EQ(ida.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ida[i]->texto, cinco[i]->texto);
}

TEST(PapiroTexto, PouringKeepsEveryPageAndFillsTrailingEmptyPagesBeforeNewOnes) {
    PaginaFields centro;
    centro.fontSize = 16;
    centro.textAlign = QStringLiteral("center");
    centro.templateId = QStringLiteral("pagina_modelo_2");
    centro.imagemUrl = QStringLiteral("assets/p.png");
    centro.tituloPagina = QStringLiteral("Titulo");
    // Two stanzas, one, then an empty page in its own style.
    const PaginaList paginas = {pagina(estrofes(1, 2)), pagina(estrofes(3, 3)),
                                pagina(QString(), centro)};

    // The same stanzas: the very same pages.
    const PaginaList iguais = papiro::derramarTexto(paginas, papiro::juntarPaginas(paginas));
    // This is pointer equality: unchanged pages come back as the very same objects.
    EXPECT_EQ(iguais, paginas);

    // Nine stanzas: 2 and 1 as before, three on the empty page, then new pages in its style.
    const PaginaList mais = papiro::derramarTexto(paginas, estrofes(1, 9));
    ASSERT_EQ(mais.size(), 4);
    // Pages whose stanzas did not change are reused as they are.
    EXPECT_EQ(mais[0], paginas[0]);
    EXPECT_EQ(mais[1], paginas[1]);
    EXPECT_EQ(mais[2]->texto, estrofes(4, 6));
    EXPECT_EQ(mais[2]->imagemUrl, QStringLiteral("assets/p.png"));
    const PaginaModel& nova = *mais[3];
    EXPECT_EQ(nova.texto, estrofes(7, 9));
    // The new page is numbered after the three given ones.
    EXPECT_EQ(nova.numeroPagina, 4);
    EXPECT_EQ(nova.fontSize, 16);
    EXPECT_EQ(nova.textAlign, QStringLiteral("center"));
    EXPECT_EQ(nova.templateId, QStringLiteral("pagina_modelo_2"));
    // A page's own content is not copied to the new one.
    EXPECT_FALSE(nova.imagemUrl || nova.tituloPagina);

    // A blank text empties the pages without dropping any.
    const PaginaList nada = papiro::derramarTexto(paginas, QStringLiteral("\n \n"));
    ASSERT_EQ(nada.size(), 3);
    for (const PaginaPtr& p : nada)
        EXPECT_TRUE(p->texto.isEmpty());
    // An empty list with no text still yields one page.
    ASSERT_EQ(papiro::derramarTexto({}, QString()).size(), 1);
}

TEST(PapiroTexto, TypedCountIsAWholeNumberOfAtLeastOneElseThree) {
    const std::pair<const char*, int> casos[] = {{"5", 5}, {" 12 ", 12}, {"abc", 3}, {"", 3},
                                                 {"0", 3}, {"-2", 3},    {"2.5", 3}};
    for (const auto& [campo, k] : casos)
        EXPECT_EQ(papiro::lerEstrofesPorPagina(QString::fromLatin1(campo)), k) << campo;
}

} // namespace
} // namespace trovaleza
