/*
 * Checks that CordelModel::fromJson refuses a booklet with any text field longer than
 * kMaxCaracteresPorCampo, or any list longer than kMaxEntradasPorLista, with one sentence that
 * names the field and where it sits. It also checks that values exactly at the limits open and
 * that excessoNoCordel finds nothing in such a booklet once written back. Lengths count UTF-16
 * code units, so the helper builds texts from one-unit and two-unit characters.
 */
#include "core/errors/errors.h"
#include "data/models/booklet_limits.h"
#include "data/models/cordel_model.h"

#include <gtest/gtest.h>

#include <string>

using namespace trovaleza;

namespace {

// `count` UTF-16 code units of text: "ç" is one, "🐂" (beyond the basic plane) two.
std::string text(qsizetype count, const char* unit = "a") {
    std::string out;
    // width is the UTF-16 length of one unit: 1 for "a" or "ç", 2 for "🐂".
    const qsizetype width = QString::fromUtf8(unit).size();
    // count / width copies are made, so an odd count of two-unit characters rounds down:
    // text(100001, "🐂") gives 50000 oxen, only 100000 units.
    for (qsizetype i = 0; i < count / width; ++i)
        out += unit;
    return out;
}

json::Json bookletWithBlock(const std::string& blockText) {
    json::Json bloco = {{"Id", "b"}, {"Tipo", "texto"}, {"Texto", blockText}};
    // The row's first block is an empty object, so the text block is block 2 in the refusal
    // sentence.
    json::Json linha = {{"Id", "l"}, {"Blocos", json::Json::array({json::Json::object(), bloco})}};
    // The row sits in the back cover's flexible rows, giving "da linha 1 da contracapa".
    return {{"ContraCapa",
             {{"TipoDiagramacao", "flexivel"}, {"LinhasFlexiveis", json::Json::array({linha})}}}};
}

QString openError(const json::Json& booklet) {
    try {
        CordelModel::fromJson(booklet);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(BookletLimits, EveryKindOfFieldBeyondTheLimitIsRefusedByName) {
    const qsizetype over = kMaxCaracteresPorCampo + 1;
    json::Json pages = json::Json::array();
    for (int i = 0; i < 3; ++i)
        pages.push_back({{"Texto", i == 2 ? text(over) : "Verso"}});
    json::Json templateConfig = json::Json::object();
    // The long string is nested inside an array under TemplateConfig, yet the sentence names only
    // "TemplateConfig" and the page.
    templateConfig["TemplateConfig"]["x"] = json::Json::array({text(over)});
    json::Json manyPages = json::Json::array();
    // i runs from 0 to kMaxEntradasPorLista inclusive, one entry more than allowed: 10.001 against
    // 10.000 in the sentence.
    for (qsizetype i = 0; i <= kMaxEntradasPorLista; ++i)
        manyPages.push_back(json::Json::object());

    struct Case {
        const char* name;
        json::Json booklet;
        QString message;
    };
    // Numbers in the sentences use dots as thousands separators, and a cover title of 10 × 1024 ×
    // 1024 = 10485760 units is reported in full.
    const Case cases[] = {
        {"cover title", {{"Capa", {{"Titulo", text(10 * 1024 * 1024)}}}},
         "O cordel não pode ser aberto: o título da capa tem 10.485.760 caracteres, "
         "e o limite é de 100.000."},
        {"cover text read aloud", {{"Capa", {{"Texto", text(over)}}}},
         "O cordel não pode ser aberto: o texto da capa tem 100.001 caracteres, e o "
         "limite é de 100.000."},
        {"third page", {{"Paginas", pages}},
         "O cordel não pode ser aberto: o texto da página 3 tem 100.001 caracteres, e "
         "o limite é de 100.000."},
        {"back cover", {{"ContraCapa", {{"Biografia", text(over, "ç")}}}},
         "O cordel não pode ser aberto: a biografia da contracapa tem 100.001 "
         "caracteres, e o limite é de 100.000."},
        {"flexible block", bookletWithBlock(text(over + 1, "🐂")),
         "O cordel não pode ser aberto: o texto do bloco 2 da linha 1 da contracapa "
         "tem 100.002 caracteres, e o limite é de 100.000."},
        {"catalogue title", {{"DocTitulo", text(over)}},
         "O cordel não pode ser aberto: o título do catálogo tem 100.001 "
         "caracteres, e o limite é de 100.000."},
        {"an author given as a list",
         {{"DocAutores", json::Json::array({"Ana", json::Json::array({text(over)})})}},
         "O cordel não pode ser aberto: os autores do catálogo têm "
         "100.005 caracteres, e o limite é de 100.000."},
        {"password hash", {{"SenhaBloqueioHash", text(over)}},
         "O cordel não pode ser aberto: o campo \"SenhaBloqueioHash\" do cordel tem 100.001 "
         "caracteres, e o limite é de 100.000."},
        {"template settings", {{"Paginas", json::Json::array({templateConfig})}},
         "O cordel não pode ser aberto: o campo \"TemplateConfig\" da página 1 tem 100.001 "
         "caracteres, e o limite é de 100.000."},
        {"too many pages", {{"Paginas", manyPages}},
         "O cordel não pode ser aberto: a lista \"Paginas\" do cordel tem 10.001 entradas, e o "
         "limite é de 10.000."},
    };
    // SCOPED_TRACE adds the case name to any failure, since all cases share one expectation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(openError(c.booklet), c.message);
    }
}

TEST(BookletLimits, FieldsAndListsAtTheLimitOpen) {
    const qsizetype limit = kMaxCaracteresPorCampo;
    json::Json pages = json::Json::array();
    // kMaxEntradasPorLista − 1 empty pages plus the text page below make exactly the list limit.
    for (qsizetype i = 0; i < kMaxEntradasPorLista - 1; ++i)
        pages.push_back(json::Json::object());
    // Each "ç" is one unit, so this page holds exactly the limit.
    pages.push_back({{"Texto", text(limit, "ç")}});
    // With the limit of 100.000, text() makes 50000 oxen, exactly limit units.
    json::Json booklet = bookletWithBlock(text(limit, "🐂"));
    booklet["Capa"] = {{"Titulo", text(limit)}};
    booklet["Paginas"] = pages;

    const CordelModel cordel = CordelModel::fromJson(booklet);
    EXPECT_EQ(cordel.capa->titulo.size(), limit);
    ASSERT_EQ(cordel.paginas->size(), kMaxEntradasPorLista);
    EXPECT_EQ(cordel.paginas->last()->texto.size(), limit);
    // at(1) is the text block that follows the empty object added by bookletWithBlock.
    EXPECT_EQ(cordel.contraCapa->linhasFlexiveis->at(0)->blocos.at(1)->texto.size(), limit);
    // Writing the at-limit model back produces nothing that excessoNoCordel counts as over a
    // limit.
    EXPECT_EQ(excessoNoCordel(cordel.toJson()), std::nullopt);
}
