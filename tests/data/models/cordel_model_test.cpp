/*
 * Tests CordelModel and its parts: the cover, pages, back cover and the cover's rows and blocks.
 * It checks the exact compact JSON of a new booklet and a byte-for-byte round trip of a fixture.
 * It covers read defaults, defaults taken from other keys, and migrations of old page headers and
 * title offsets. It covers forward slashes in picture paths, failure of the whole read on any
 * wrong type, and the read default written in place of non-finite reals. It also covers copyWith
 * sharing unchanged parts versus deepCopy, page order, author parsing and formatting, and password
 * checks. Parts are held through shared pointers, so pointer equality tells sharing from copying.
 */
#include "core/utils/password_hash_helper.h"
#include "data/models/cordel_model.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace trovaleza;
using namespace Qt::Literals::StringLiterals;

namespace {

json::Json parse(const char* text) {
    return json::parseObject(QByteArray(text));
}

CordelModel read(const char* text) {
    return CordelModel::fromJson(parse(text));
}

QByteArray write(const CordelModel& cordel) {
    return json::dumpCompact(cordel.toJson());
}

// Builds a page from its text alone; every other field keeps its PaginaFields default.
PaginaPtr pagina(const QString& texto) {
    return std::make_shared<const PaginaModel>(PaginaFields{.texto = texto});
}

} // namespace

// Derived by hand from the record tables: every key, in the writer's order.
TEST(CordelModelJson, VazioWritesTheExpectedCompactText) {
    // Reals are always written with a fraction (0.0, 10.0). The cover writes the title offset
    // under two keys, and Paginas is an empty list rather than null.
    const QByteArray expected =
        R"({"Capa":{"Titulo":"Novo Cordel","Autor":"Autor Desconhecido",)"
        R"("Rodape":"Literatura de Cordel","Texto":"Novo Cordel","ImagemUrl":null,)"
        R"("BordaUrl":null,"ImagemExpandida":false,"FontSizeTituloMultiplier":0.08,)"
        R"("FontSizeAutorMultiplier":0.035,"FontSizeRodapeMultiplier":0.035,)"
        R"("AutorOffsetY":0.0,"OriginalTitleOffsetY":0.0,"TituloOffsetY":0.0,)"
        R"("ImagemOffsetY":0.0,"RodapeOffsetY":0.0,"ImagemMargemPercent":0.0,)"
        R"("MostrarBorda":true,"BoldTitulo":true,"BoldAutor":false,"BoldRodape":false,)"
        R"("IsBloqueada":false,"TemplateId":"capa_modelo_1","TemplateConfig":null,)"
        R"("TipoDiagramacao":"classica","LinhasFlexiveis":null},"Paginas":[],)"
        R"("ContraCapa":{"Biografia":"","Contatos":"","ImagemLogoUrl":null,)"
        R"("ImagensApoioUrl":null,"BordaUrl":null,"BiografiaFontSize":10.0,)"
        R"("BiografiaTextAlign":"justify","ContatosFontSize":10.0,"ContatosTextAlign":"left",)"
        R"("BiografiaOffsetY":0.0,"LogoOffsetY":0.0,"ImagensApoioOffsetY":0.0,)"
        R"("ContatosOffsetY":0.0,"MostrarBorda":true,"BoldBiografia":false,)"
        R"("BoldContatos":false,"IsBloqueada":false,"TemplateId":"contracapa_modelo_1",)"
        R"("TemplateConfig":null,"TipoDiagramacao":"classica","LinhasFlexiveis":null},)"
        R"("Path":null,"AssetsPath":null,"UltimaPaginaLida":0,"IsTemplate":false,)"
        R"("FonteMiolo":"Trovaleza","FonteCapa":"Trovaleza","FonteContraCapa":"Trovaleza",)"
        R"("PageMarginLeftPercent":29.4,"PageMarginTopPercent":20.8,"SenhaBloqueioHash":null,)"
        R"("DocTitulo":"Novo Cordel","DocAutores":["Autor Desconhecido"],"DocLocal":"",)"
        R"("DocData":"","DocGenero":"Cultura Popular"})";
    const CordelModel vazio = CordelModel::vazio();
    EXPECT_EQ(write(vazio), expected);
    // The back cover of a new booklet is number 1. baseDir is not among the written keys, so it is
    // checked on the model.
    EXPECT_EQ(vazio.contraCapa->numero, 1);
    EXPECT_FALSE(vazio.baseDir.has_value());
}

TEST(CordelModelJson, RichFileRoundTripsByteForByte) {
    const QByteArray file = test::readFile(test::fixturePath(u"models/projeto_rico.json"_s));
    // An empty read means the fixture is missing, and the ASSERT stops the test before comparing.
    ASSERT_FALSE(file.isEmpty());
    const CordelModel cordel = CordelModel::fromJson(json::parseObject(file));
    // Byte equality also proves key order, number formatting and string escaping match the fixture
    // as stored.
    EXPECT_EQ(write(cordel), file);

    // A few values that the round trip alone would not prove were read into the right fields.
    EXPECT_EQ(cordel.paginas->size(), 2);
    EXPECT_EQ(cordel.contraCapa->numero, 3);
    EXPECT_EQ(cordel.capa->tituloOffsetY, 0.1);
    ASSERT_TRUE(cordel.capa->linhasFlexiveis.has_value());
    const CapaBlocoPtr bloco = cordel.capa->linhasFlexiveis->at(0)->blocos.at(1);
    EXPECT_EQ(bloco->altura, 120.0);
    EXPECT_EQ(bloco->imagemUrl, u"assets/xilo.png"_s);
    // A tab and a character beyond the basic plane survive the read unchanged.
    EXPECT_EQ(cordel.paginas->at(1)->texto, u"emoji 🌵 e tab\t"_s);
    EXPECT_EQ(cordel.docAutores, (QStringList{u"Ana"_s, u"Bia"_s}));
    // isBloqueada is a method on the cover and the pages, read from the file's lock flag.
    EXPECT_TRUE(cordel.capa->isBloqueada());
    EXPECT_TRUE(cordel.paginas->at(1)->isBloqueada());
}

TEST(CordelModelJson, EmptyObjectReadsTheReadDefaults) {
    const CordelModel c = read("{}");
    EXPECT_TRUE(c.paginas->isEmpty());
    // The read defaults of the cover differ from the new booklet's.
    EXPECT_EQ(c.capa->titulo, QString());
    EXPECT_EQ(c.capa->autor, QString());
    EXPECT_EQ(c.capa->rodape, QString());
    EXPECT_EQ(c.capa->texto, QString());
    EXPECT_FALSE(c.capa->boldTitulo);
    EXPECT_TRUE(c.capa->mostrarBorda);
    EXPECT_EQ(c.capa->fontSizeTituloMultiplier, 0.08);
    EXPECT_EQ(c.capa->templateId, u"capa_modelo_1"_s);
    EXPECT_FALSE(c.capa->linhasFlexiveis.has_value());
    EXPECT_EQ(c.contraCapa->numero, 1);
    EXPECT_EQ(c.contraCapa->biografiaTextAlign, u"justify"_s);
    EXPECT_EQ(c.contraCapa->contatosTextAlign, u"left"_s);
    EXPECT_EQ(c.contraCapa->templateId, u"contracapa_modelo_1"_s);
    EXPECT_EQ(c.fonteMiolo, u"Trovaleza"_s);
    EXPECT_EQ(c.fonteCapa, u"Trovaleza"_s);
    EXPECT_EQ(c.fonteContraCapa, u"Trovaleza"_s);
    EXPECT_EQ(c.pageMarginLeftPercent, 29.4);
    EXPECT_EQ(c.pageMarginTopPercent, 20.8);
    EXPECT_EQ(c.docTitulo, u"Novo Cordel"_s);
    EXPECT_EQ(c.docAutores, QStringList{u"Autor Desconhecido"_s});
    EXPECT_EQ(c.docGenero, u"Cultura Popular"_s);
    // None of the optional paths, the password hash or baseDir is set by reading an empty object.
    EXPECT_FALSE(c.path || c.assetsPath || c.senhaBloqueioHash || c.baseDir);

    // A page read from an empty object gets the page's own read defaults, such as fontSize 18.0
    // and "justify".
    const PaginaPtr p = read(R"({"Paginas":[{}]})").paginas->at(0);
    EXPECT_EQ(p->fontSize, 18.0);
    EXPECT_EQ(p->textAlign, u"justify"_s);
    EXPECT_EQ(p->templateId, u"pagina_modelo_1"_s);
    EXPECT_EQ(p->headerFontSizeMultiplier, 1.0);
    EXPECT_FALSE(p->tituloPagina || p->autorPagina || p->imagemUrl || p->templateConfig);
    // Null is the same as missing.
    EXPECT_EQ(read(R"({"FonteMiolo":null,"Capa":null,"DocGenero":null})").docGenero,
              u"Cultura Popular"_s);
}

TEST(CordelModelJson, DefaultsTakenFromOtherKeysOfTheFile) {
    // Without FonteCapa and FonteContraCapa, both take FonteMiolo; an explicit FonteCapa wins over
    // it.
    const CordelModel fonts = read(R"({"FonteMiolo":"Rye"})");
    EXPECT_EQ(fonts.fonteCapa, u"Rye"_s);
    EXPECT_EQ(fonts.fonteContraCapa, u"Rye"_s);
    EXPECT_EQ(read(R"({"FonteMiolo":"Rye","FonteCapa":"Lora"})").fonteCapa, u"Lora"_s);

    // Without DocTitulo or DocAutores, the catalogue takes the cover title, and the cover author
    // split at " e ".
    const CordelModel old = read(R"({"Capa":{"Titulo":"A Peleja","Autor":"Maria e José"}})");
    EXPECT_EQ(old.docTitulo, u"A Peleja"_s);
    EXPECT_EQ(old.docAutores, (QStringList{u"Maria"_s, u"José"_s}));
    // An empty cover author gives no authors, not the "Autor Desconhecido" default; an explicit
    // empty DocAutores also wins over a cover author.
    EXPECT_EQ(read(R"({"Capa":{"Autor":""}})").docAutores, QStringList());
    EXPECT_EQ(read(R"({"Capa":{"Autor":"X"},"DocAutores":[]})").docAutores, QStringList());
    // Entries of another type are taken in their textual form.
    EXPECT_EQ(read(R"({"DocAutores":["Ana",7,true]})").docAutores,
              (QStringList{u"Ana"_s, u"7"_s, u"true"_s}));
    // An integer is accepted where a real is stored.
    EXPECT_EQ(read(R"({"PageMarginLeftPercent":30})").pageMarginLeftPercent, 30.0);
}

TEST(CordelModelJson, PageHeaderMigration) {
    struct Case {
        const char* page;
        std::optional<QString> titulo;
        std::optional<QString> autor;
    };
    // When both header fields are strings and the author is non-empty, the author joins the title
    // after a newline and the author becomes none. An empty author is kept as "". A lone author or
    // a null author is left as read.
    const Case cases[] = {
        {R"({"TituloPagina":"A","AutorPagina":"B"})", u"A\nB"_s, std::nullopt},
        {R"({"TituloPagina":"A","AutorPagina":""})", u"A"_s, u""_s},
        {R"({"AutorPagina":"B"})", std::nullopt, u"B"_s},
        {R"({"TituloPagina":"A","AutorPagina":null})", u"A"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        const PaginaPtr p = PaginaModel::fromJson(parse(c.page));
        EXPECT_EQ(p->tituloPagina, c.titulo) << c.page;
        EXPECT_EQ(p->autorPagina, c.autor) << c.page;
    }
    const json::Json written =
        PaginaModel::fromJson(parse(R"({"TituloPagina":"A","AutorPagina":"B"})"))->toJson();
    // The merged form is what gets written: the joined title and a null author.
    EXPECT_EQ(written["TituloPagina"], "A\nB");
    EXPECT_TRUE(written["AutorPagina"].is_null());
}

TEST(CordelModelJson, TitleOffsetIsWrittenTwiceAndReadFromTituloOffsetY) {
    // The offset is written under both keys, side by side and in that order. On read only
    // TituloOffsetY counts: -0.02 wins over 0.05, and OriginalTitleOffsetY alone gives 0.0.
    const CapaPtr capa = CapaModel().copyWith({.tituloOffsetY = 0.1});
    EXPECT_EQ(json::dumpCompact(capa->toJson())
                  .count(R"("OriginalTitleOffsetY":0.1,"TituloOffsetY":0.1,)"),
              1);
    EXPECT_EQ(CapaModel::fromJson(parse(R"({"OriginalTitleOffsetY":0.05,"TituloOffsetY":-0.02})"))
                  ->tituloOffsetY,
              -0.02);
    EXPECT_EQ(CapaModel::fromJson(parse(R"({"OriginalTitleOffsetY":0.05})"))->tituloOffsetY, 0.0);
}

TEST(CordelModelJson, PicturePathsReadWithForwardSlashes) {
    // Every picture field turns backslashes into forward slashes: cover, frame, a block's drive
    // path, a page and the back cover. An empty string stays empty.
    const CordelModel c = read(R"({
        "Capa":{"ImagemUrl":"assets\\capa.png","BordaUrl":"assets\\images\\frames\\borda_cordel_2.png",
                "LinhasFlexiveis":[{"Id":"l","Blocos":[{"Id":"b","ImagemUrl":"C:\\fotos\\a.png"}]}]},
        "Paginas":[{"ImagemUrl":"assets\\p.png"}],
        "ContraCapa":{"ImagemLogoUrl":"assets\\logo.png","ImagensApoioUrl":"","BordaUrl":"a\\b"}})");
    EXPECT_EQ(c.capa->imagemUrl, u"assets/capa.png"_s);
    EXPECT_EQ(c.capa->bordaUrl, u"assets/images/frames/borda_cordel_2.png"_s);
    EXPECT_EQ(c.capa->linhasFlexiveis->at(0)->blocos.at(0)->imagemUrl, u"C:/fotos/a.png"_s);
    EXPECT_EQ(c.paginas->at(0)->imagemUrl, u"assets/p.png"_s);
    EXPECT_EQ(c.contraCapa->imagemLogoUrl, u"assets/logo.png"_s);
    EXPECT_EQ(c.contraCapa->imagensApoioUrl, u""_s); // empty stays empty, not none
    EXPECT_EQ(c.contraCapa->bordaUrl, u"a/b"_s);
}

TEST(CordelModelJson, AWrongTypeAnywhereFailsTheWholeRead) {
    // Each text puts one wrong type in a different place, and every one fails the whole read with
    // JsonError. DocAutores must be a list even though its entries may be any type.
    const char* bad[] = {
        R"({"IsTemplate":"true"})",
        R"({"UltimaPaginaLida":1.5})",
        R"({"PageMarginTopPercent":"20"})",
        R"({"FonteMiolo":12})",
        R"({"DocAutores":"Ana"})",
        R"({"Capa":[]})",
        R"({"Capa":{"Titulo":5}})",
        R"({"Capa":{"MostrarBorda":1}})",
        R"({"Capa":{"TemplateConfig":[1]}})",
        R"({"Capa":{"LinhasFlexiveis":{}}})",
        R"({"Capa":{"LinhasFlexiveis":[1]}})",
        R"({"Capa":{"LinhasFlexiveis":[{"Blocos":["x"]}]}})",
        R"({"Capa":{"LinhasFlexiveis":[{"Blocos":[{"Flex":1.5}]}]}})",
        R"({"Capa":{"LinhasFlexiveis":[{"Blocos":[{"Altura":"alto"}]}]}})",
        R"({"Capa":{"LinhasFlexiveis":[{"EspacamentoVertical":true}]}})",
        R"({"Paginas":{}})",
        R"({"Paginas":[3]})",
        R"({"Paginas":[{"NumeroPagina":1.5}]})",
        R"({"Paginas":[{"FontSize":"18"}]})",
        R"({"Paginas":[{"TituloPagina":"A","AutorPagina":4}]})",
        R"({"ContraCapa":"x"})",
        R"({"ContraCapa":{"BoldContatos":"sim"}})",
    };
    for (const char* text : bad)
        EXPECT_THROW(read(text), JsonError) << text;
    // A root that is not an object is refused.
    EXPECT_THROW(CordelModel::fromJson(json::Json::array()), JsonError);
}

TEST(CordelModelJson, NonFiniteRealsAreWrittenAsTheReadDefault) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // NaN, +inf and -inf are placed through copyWith, at three levels: cover, page and booklet.
    const CordelModel c = CordelModel::vazio().copyWith({
        .capa = CapaModel().copyWith({.fontSizeTituloMultiplier = nan}),
        .paginas = PaginaList{pagina(u"x"_s)->copyWith({.fontSize = inf})},
        .pageMarginLeftPercent = -inf,
    });
    const json::Json back = json::parseObject(write(c));
    // Each non-finite value is written as that field's read default: 0.08, 18.0 and 29.4.
    EXPECT_EQ(back["Capa"]["FontSizeTituloMultiplier"], 0.08);
    EXPECT_EQ(back["Paginas"][0]["FontSize"], 18.0);
    EXPECT_EQ(back["PageMarginLeftPercent"], 29.4);

    const CapaBlocoPtr bloco = CapaBlocoModel::novaImagem(nan);
    // Altura is optional and its read default is none, so NaN is written as null.
    EXPECT_TRUE(bloco->toJson()["Altura"].is_null()); // none, the block's read default
    EXPECT_EQ(bloco->copyWith({.lineHeight = inf})->toJson()["LineHeight"], 1.1);
}

TEST(CordelModelCopy, CordelCopyWithSharesPartsAndClears) {
    CordelModel base = CordelModel::vazio().copyWith({
        .paginas = PaginaList{pagina(u"a"_s)},
        .baseDir = u"/tmp/w"_s,
        .path = u"/x/a.crd"_s,
        .senhaBloqueioHash = u"abc"_s,
    });
    // These two fields are set directly after copyWith, so the empty copyWith below must also
    // carry fields it was not given.
    base.assetsPath = u"assets"_s;
    base.ultimaPaginaLida = 4;

    const CordelModel same = base.copyWith({});
    // Equal pointers: an empty copyWith shares the cover, page list and back cover instead of
    // copying them.
    EXPECT_EQ(same.capa, base.capa);
    EXPECT_EQ(same.paginas, base.paginas);
    EXPECT_EQ(same.contraCapa, base.contraCapa);
    EXPECT_EQ(same.baseDir, u"/tmp/w"_s);
    EXPECT_EQ(same.assetsPath, u"assets"_s);
    EXPECT_EQ(same.ultimaPaginaLida, 4);

    // A clear flag wins over a value given in the same call, so path and hash both end empty.
    const CordelModel cleared = base.copyWith({.path = u"/y/b.crd"_s,
                                               .senhaBloqueioHash = u"def"_s,
                                               .clearPath = true,
                                               .clearSenhaBloqueio = true});
    EXPECT_FALSE(cleared.path.has_value());
    EXPECT_FALSE(cleared.senhaBloqueioHash.has_value());
    EXPECT_FALSE(cleared.temSenhaProtecao());
    EXPECT_TRUE(base.temSenhaProtecao());

    // Replacing the page list in the copy leaves the base with its one page.
    const CordelModel other = base.copyWith({.paginas = PaginaList{}});
    EXPECT_NE(other.paginas, base.paginas);
    EXPECT_EQ(base.paginas->size(), 1);
}

TEST(CordelModelCopy, CoverCopiesKeepPictureDropFrameAndOwnTheirRows) {
    const CapaBlocoPtr bloco = CapaBlocoModel::novoTexto(u"verso"_s, 20.0);
    const CapaPtr capa = std::make_shared<const CapaModel>(CapaFields{
        .rodape = u"rodapé"_s,
        .imagemUrl = u"assets/a.png"_s,
        .bordaUrl = u"assets/images/frames/borda_cordel_1.png"_s,
        .templateConfig = json::Json{{"k", 1}},
        .linhasFlexiveis = LinhasFlexiveis{CapaLinhaModel::simples(bloco)},
    });

    // clearBordaUrl empties only the frame; the picture, footer and template config carry over.
    const CapaPtr semBorda = capa->copyWith({.clearBordaUrl = true});
    EXPECT_FALSE(semBorda->bordaUrl.has_value());
    EXPECT_EQ(semBorda->imagemUrl, u"assets/a.png"_s);
    EXPECT_EQ(semBorda->rodape, u"rodapé"_s);
    EXPECT_EQ(semBorda->templateConfig, capa->templateConfig);
    // std::nullopt means "not given", so the picture stays; only the clear flags empty a field.
    EXPECT_EQ(capa->copyWith({.imagemUrl = std::nullopt})->imagemUrl, u"assets/a.png"_s);

    // Rows and blocks are copied, so typing into the copy leaves the source alone.
    const CapaBlocoPtr copiedBlock = semBorda->linhasFlexiveis->at(0)->blocos.at(0);
    EXPECT_NE(copiedBlock, bloco);
    EXPECT_EQ(copiedBlock->id, bloco->id);
    // The source block keeps "verso" after this write, so the copied row holds its own block.
    copiedBlock->texto = u"novo"_s;
    EXPECT_EQ(bloco->texto, u"verso"_s);

    const LinhasFlexiveis given{CapaLinhaModel::simples(bloco)};
    // Rows passed to copyWith are taken as given, with the same pointers; only the rows carried
    // over from the source are copied.
    EXPECT_EQ(capa->copyWith({.linhasFlexiveis = given})->linhasFlexiveis->at(0), given.at(0));
    // A cover without rows stays without rows after an empty copy.
    EXPECT_FALSE(CapaModel().copyWith({})->linhasFlexiveis.has_value());

    const ContraCapaPtr contra = std::make_shared<const ContraCapaModel>(
        ContraCapaFields{.numero = 7, .biografia = u"bio"_s, .bordaUrl = u"assets/x.png"_s});
    // The back cover's copy clears its frame the same way and keeps its number and biography.
    const ContraCapaPtr contraCopy = contra->copyWith({.clearBordaUrl = true});
    EXPECT_FALSE(contraCopy->bordaUrl.has_value());
    EXPECT_EQ(contraCopy->numero, 7);
    EXPECT_EQ(contraCopy->biografia, u"bio"_s);
}

TEST(CordelModelCopy, PageCopyCarriesConfigAndOldAuthor) {
    const PaginaPtr p = std::make_shared<const PaginaModel>(PaginaFields{
        .texto = u"t"_s, .templateConfig = json::Json{{"a", 1}}, .autorPagina = u"velho"_s});
    // Fields not named in the copy carry over, including the old page author and the template
    // config.
    const PaginaPtr q = p->copyWith({.texto = u"u"_s, .isBloqueada = true});
    EXPECT_EQ(q->texto, u"u"_s);
    EXPECT_TRUE(q->isBloqueada());
    EXPECT_FALSE(p->isBloqueada());
    EXPECT_EQ(q->autorPagina, u"velho"_s);
    EXPECT_EQ(q->templateConfig, p->templateConfig);
}

TEST(CordelModelCopy, DeepCopyIsIndependentOfTheTextsWrittenInPlace) {
    const CordelModel source = CordelModel::fromJson(
        json::parseObject(test::readFile(test::fixturePath(u"models/projeto_rico.json"_s))));
    const QByteArray before = write(source);
    // deepCopy gives the copy new objects for every part, page, row and block, as the pointer
    // checks below show.
    const CordelModel copy = source.deepCopy();

    EXPECT_NE(copy.capa, source.capa);
    EXPECT_NE(copy.contraCapa, source.contraCapa);
    EXPECT_NE(copy.paginas, source.paginas);
    EXPECT_NE(copy.paginas->at(0), source.paginas->at(0));
    EXPECT_NE(copy.capa->linhasFlexiveis->at(0), source.capa->linhasFlexiveis->at(0));

    // The source is written in place after the copy, and the copy still writes the bytes saved
    // before, so no text is shared.
    source.capa->titulo = u"mudado"_s;
    source.contraCapa->contatos = u"mudado"_s;
    source.capa->linhasFlexiveis->at(0)->blocos.at(0)->texto = u"mudado"_s;
    EXPECT_EQ(write(copy), before);
}

TEST(CordelModelPages, GlobalIndexRunsFromCoverToBackCover) {
    const CordelModel c = CordelModel::vazio().copyWith(
        {.paginas = PaginaList{pagina(u"1"_s), pagina(u"2"_s), pagina(u"3"_s)}});
    // todasAsPaginas lists the cover, then the pages in order, then the back cover: 3 pages give 5
    // entries, and index 2 is the second page.
    const auto all = c.todasAsPaginas();
    ASSERT_EQ(all.size(), 5);
    EXPECT_NE(std::dynamic_pointer_cast<const CapaModel>(all.at(0)), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<const PaginaModel>(all.at(2))->texto, u"2"_s);
    // The last entry is the back cover itself, the same pointer.
    EXPECT_EQ(all.at(4), c.contraCapa);
}

TEST(CordelModelAuthors, PrefixAndSplitting) {
    struct Case {
        QString text;
        QString cleaned;
        QStringList names;
    };
    // limparPrefixoAutor strips one leading label (Autor, Autores, por, de, Escrito por) in any
    // case, with optional colon and blanks, only as a whole word. parseAutores also drops that
    // label, splits at commas and at a lower-case " e ", trims names and drops empty ones.
    const Case cases[] = {
        {u"Autor: Ana, Bia e Caio"_s, u"Ana, Bia e Caio"_s, {u"Ana"_s, u"Bia"_s, u"Caio"_s}},
        {u"AUTORES : Ana e Bia"_s, u"Ana e Bia"_s, {u"Ana"_s, u"Bia"_s}},
        {u"autor:Ana"_s, u"Ana"_s, {u"Ana"_s}},
        {u"por Ana"_s, u"Ana"_s, {u"Ana"_s}},
        {u"De Ana"_s, u"Ana"_s, {u"Ana"_s}},
        {u"Escrito  por: Zé"_s, u"Zé"_s, {u"Zé"_s}},
        {u"de"_s, u""_s, {}},
        // Names that begin with a label keep their letters.
        {u"Denise"_s, u"Denise"_s, {u"Denise"_s}},
        {u"Portela e Autoria"_s, u"Portela e Autoria"_s, {u"Portela"_s, u"Autoria"_s}},
        // Only a lower-case "e" between blanks joins names.
        {u"Ana E Bia"_s, u"Ana E Bia"_s, {u"Ana E Bia"_s}},
        {u"Ana,, Bia ,"_s, u"Ana,, Bia ,"_s, {u"Ana"_s, u"Bia"_s}},
        {u"   "_s, u""_s, {}},
        {u""_s, u""_s, {}},
    };
    for (const Case& c : cases) {
        // parseAutores gets the uncleaned text, so it must strip the label itself.
        EXPECT_EQ(CordelModel::limparPrefixoAutor(c.text), c.cleaned) << c.text.toStdString();
        EXPECT_EQ(CordelModel::parseAutores(c.text), c.names) << c.text.toStdString();
    }
}

TEST(CordelModelAuthors, Formatting) {
    // No names give "Autor Desconhecido". Two names are joined by " e ", and longer lists use
    // commas with " e " before the last.
    EXPECT_EQ(CordelModel::formatarAutores({}), u"Autor Desconhecido"_s);
    EXPECT_EQ(CordelModel::formatarAutores({u"Ana"_s}), u"Ana"_s);
    EXPECT_EQ(CordelModel::formatarAutores({u"Ana"_s, u"Bia"_s}), u"Ana e Bia"_s);
    EXPECT_EQ(CordelModel::formatarAutores({u"Ana"_s, u"Bia"_s, u"Caio"_s, u"Duda"_s}),
              u"Ana, Bia, Caio e Duda"_s);
}

TEST(CordelModelPassword, VerificarSenha) {
    const CordelModel open = CordelModel::vazio();
    // Without a hash any password opens, even an empty one; an empty hash behaves the same.
    EXPECT_TRUE(open.verificarSenha(QString()));
    EXPECT_TRUE(open.verificarSenha(u"qualquer"_s));
    EXPECT_TRUE(open.copyWith({.senhaBloqueioHash = u""_s}).verificarSenha(u"x"_s));

    const CordelModel locked =
        open.copyWith({.senhaBloqueioHash = PasswordHashHelper::hashPassword(u"segredo"_s)});
    EXPECT_TRUE(locked.verificarSenha(u"segredo"_s));
    // The check is case-sensitive, and an empty password fails once a hash is set.
    EXPECT_FALSE(locked.verificarSenha(u"Segredo"_s));
    EXPECT_FALSE(locked.verificarSenha(QString()));
}
