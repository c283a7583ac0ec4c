/*
 * Tests how templates are described and loaded. TemplateDefinition reads typed keys from its JSON
 * config and falls back to defaults for missing or null keys. Its strict getters throw JsonError
 * on a wrong type, while the OrDefault getters log one line and return the default. TemplateLists
 * starts with built-in lists, and carregar replaces each kind from its catalogue in a
 * FolderAssetBundle; an unreadable catalogue keeps the built-ins, and a bad entry cuts the list
 * short at that entry. TemplateRegistry is static state that holds the built-ins until
 * inicializar, a coroutine task, loads a bundle.
 */
#include "core/assets/asset_bundle.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "data/services/template_registry.h"
#include "support/test_support.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace trovaleza;
using json::Json;

namespace {

// Builds a definition whose id is always "t", so log lines name "template t" and only the config
// varies between cases.
TemplateDefinition withConfig(const char* configJson) {
    return TemplateDefinition(QStringLiteral("t"), QStringLiteral("T"), QStringLiteral("capa"),
                              json::parse(configJson));
}

// Reduces a list to its ids in order, so a failed comparison prints short ids instead of whole
// definitions.
QStringList ids(const QList<TemplateDefinition>& list) {
    QStringList out;
    for (const TemplateDefinition& t : list)
        out << t.id();
    return out;
}

// The prefix of the log line carregar writes when a catalogue can't be loaded; for "paginas" it
// ends with "paginas.json dos assets: ", and the error text follows it.
QString loadError(const char* file) {
    return QStringLiteral("Erro ao carregar %1.json dos assets: ").arg(QLatin1String(file));
}

// An asset folder holding the given catalogues (file name under assets/templates -> text).
struct AssetFolder {
    QTemporaryDir dir;
    // Each file goes under assets/templates in the temporary folder; with an empty list nothing is
    // written, so every catalogue is missing.
    explicit AssetFolder(std::initializer_list<std::pair<const char*, QByteArray>> files) {
        for (const auto& [name, text] : files)
            EXPECT_TRUE(test::writeFile(dir.path() + "/assets/templates/" + name, text));
    }
    // The bundle is rooted at the temporary folder, so the catalogues are found at
    // assets/templates inside it.
    FolderAssetBundle bundle() const { return FolderAssetBundle(dir.path()); }
};

// One catalogue entry as JSON text, whose nome is "N " followed by the id; entry("capa_b", "capa")
// gives nome "N capa_b", which a later test checks.
QByteArray entry(const char* id, const char* tipo = "pagina") {
    return QStringLiteral(R"({"id":"%1","nome":"N %1","tipo":"%2","config":{"hasHeader":true}})")
        .arg(QLatin1String(id), QLatin1String(tipo))
        .toUtf8();
}

} // namespace

TEST(TemplateDefinition, MissingOrNullKeysGiveTheDefaults) {
    // The empty object and the one with explicit nulls must give the same results, so a null value
    // counts as a missing key.
    for (const char* config : {"{}", R"({"hasTitulo":null,"textColor":null,"imageHeight":null})"}) {
        SCOPED_TRACE(config);
        const TemplateDefinition t = withConfig(config);
        EXPECT_FALSE(t.hasHeader());
        EXPECT_FALSE(t.hasImage());
        EXPECT_EQ(t.imageHeight(), 0.0);
        EXPECT_FALSE(t.hasDivider());
        // Not every default is false or zero: the header font size is 16, title, author and footer
        // are on, and the text colour is black.
        EXPECT_EQ(t.headerFontSize(), 16.0);
        EXPECT_FALSE(t.isFullScreenImage());
        EXPECT_TRUE(t.hasTitulo());
        EXPECT_TRUE(t.hasAutor());
        EXPECT_TRUE(t.hasRodape());
        EXPECT_EQ(t.textColor(), QStringLiteral("#000000"));
        EXPECT_FALSE(t.hasTextShadow());
        EXPECT_FALSE(t.hideImages());
        EXPECT_EQ(t.biografiaFontSizeOffset(), 0.0);
    }
}

// 150 and -2 are JSON integers, but the getters must still return them as doubles.
TEST(TemplateDefinition, ReadsPresentValuesAndIntegersAsReals) {
    const TemplateDefinition t = withConfig(
        R"({"hasHeader":true,"imageHeight":150,"headerFontSize":18.5,"hasTitulo":false,
            "textColor":"#FFFFFF","biografiaFontSizeOffset":-2,"hideImages":true})");
    EXPECT_TRUE(t.hasHeader());
    EXPECT_EQ(t.imageHeight(), 150.0);
    EXPECT_EQ(t.headerFontSize(), 18.5);
    EXPECT_FALSE(t.hasTitulo());
    EXPECT_EQ(t.textColor(), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(t.biografiaFontSizeOffset(), -2.0);
    EXPECT_TRUE(t.hideImages());
}

// Each case pairs a key of the wrong JSON type with its strict getter, which must throw, and its
// OrDefault getter, which must return the default. Because hasTitulo defaults to true, its safe
// check expects true.
TEST(TemplateDefinition, WrongTypeThrowsWhileTheSafeReadGivesTheDefaultAndLogsOnce) {
    struct Case {
        const char* config;
        std::function<void(const TemplateDefinition&)> strict;
        std::function<bool(const TemplateDefinition&)> safeIsDefault;
    };
    const Case cases[] = {
        {R"({"hasHeader":"sim"})", [](auto& t) { t.hasHeader(); },
         [](auto& t) { return !t.hasHeaderOrDefault(); }},
        {R"({"hasTitulo":0})", [](auto& t) { t.hasTitulo(); },
         [](auto& t) { return t.hasTituloOrDefault(); }},
        {R"({"imageHeight":"150"})", [](auto& t) { t.imageHeight(); },
         [](auto& t) { return t.imageHeightOrDefault() == 0.0; }},
        {R"({"headerFontSize":true})", [](auto& t) { t.headerFontSize(); },
         [](auto& t) { return t.headerFontSizeOrDefault() == 16.0; }},
        {R"({"textColor":255})", [](auto& t) { t.textColor(); },
         [](auto& t) { return t.textColorOrDefault() == QStringLiteral("#000000"); }},
        {R"({"biografiaFontSizeOffset":[2]})", [](auto& t) { t.biografiaFontSizeOffset(); },
         [](auto& t) { return t.biografiaFontSizeOffsetOrDefault() == 0.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        const TemplateDefinition t = withConfig(c.config);
        EXPECT_THROW(c.strict(t), JsonError);
        // The capture starts after the strict call, so only the safe read is counted. It must log
        // exactly one line, and that line names the template id.
        log::Capture capture;
        EXPECT_TRUE(c.safeIsDefault(t));
        ASSERT_EQ(capture.lines().size(), 1);
        EXPECT_TRUE(capture.lines().first().startsWith("Configuração inválida no template t: "));
    }
}

// fromJson followed by toJson must give back the same compact bytes. Config keys therefore keep
// their written order (zeta before alfa) rather than being sorted, and 120.0 stays a real.
TEST(TemplateDefinition, JsonRoundTripKeepsConfigAndItsKeyOrder) {
    const QByteArray text =
        R"({"id":"pagina_x","nome":"Página X","tipo":"pagina","config":{"zeta":1,"headerHeight":120.0,"alfa":{"b":[1,2]}}})";
    const TemplateDefinition t = TemplateDefinition::fromJson(json::parse(text));
    EXPECT_EQ(t.id(), QStringLiteral("pagina_x"));
    EXPECT_EQ(t.nome(), QStringLiteral("Página X"));
    EXPECT_EQ(t.tipo(), QStringLiteral("pagina"));
    EXPECT_EQ(json::dumpCompact(t.toJson()), text);
}

// The cases, in order: not an object, no id, nome not a string, tipo null, no config, and config
// an array instead of an object.
TEST(TemplateDefinition, FromJsonRejectsEntriesWithoutTheRequiredFields) {
    for (const char* bad : {
             R"([1])",
             R"({"nome":"N","tipo":"capa","config":{}})",
             R"({"id":"a","nome":7,"tipo":"capa","config":{}})",
             R"({"id":"a","nome":"N","tipo":null,"config":{}})",
             R"({"id":"a","nome":"N","tipo":"capa"})",
             R"({"id":"a","nome":"N","tipo":"capa","config":[]})",
         }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TemplateDefinition::fromJson(json::parse(bad)), JsonError);
    }
}

// With no catalogue files, each kind keeps its built-ins and logs one line. The lines come in the
// fixed order capas, paginas, contracapas, and each ends with the fallback notice.
TEST(TemplateLists, WithoutCataloguesKeepsTheBuiltInsAndLogsEachKind) {
    AssetFolder folder({});
    TemplateLists lists;
    log::Capture capture;
    lists.carregar(folder.bundle());

    EXPECT_EQ(ids(lists.capas()), (QStringList{"capa_modelo_1", "capa_modelo_2"}));
    EXPECT_EQ(ids(lists.paginas()),
              (QStringList{"pagina_modelo_1", "pagina_modelo_2", "pagina_modelo_3"}));
    EXPECT_EQ(ids(lists.contracapas()),
              (QStringList{"contracapa_modelo_1", "contracapa_modelo_2"}));
    const QStringList lines = capture.lines();
    ASSERT_EQ(lines.size(), 3);
    const char* files[] = {"capas", "paginas", "contracapas"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines[i].startsWith(loadError(files[i]))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith(". Usando fallbacks em memória.")) << lines[i].toStdString();
    }
}

// A default-constructed TemplateLists already holds the built-ins, with no carregar call.
TEST(TemplateLists, BuiltInsHoldTheDocumentedLayouts) {
    const TemplateLists lists;
    const TemplateDefinition capa2 = lists.getCapa("capa_modelo_2");
    EXPECT_EQ(capa2.nome(), QStringLiteral("Capa Modelo 2"));
    EXPECT_TRUE(capa2.isFullScreenImage());
    EXPECT_EQ(capa2.textColor(), QStringLiteral("#FFFFFF"));
    EXPECT_TRUE(capa2.hasTextShadow());
    const TemplateDefinition pagina3 = lists.getPagina("pagina_modelo_3");
    EXPECT_EQ(pagina3.nome(), QStringLiteral("Página Modelo 3"));
    EXPECT_TRUE(pagina3.hasImage());
    EXPECT_EQ(pagina3.imageHeight(), 150.0);
    // Comparing the compact dump pins both the key order and the real formatting (0.0, 120.0) of a
    // built-in config.
    EXPECT_EQ(json::dumpCompact(lists.getPagina("pagina_modelo_2").config()),
              QByteArray(R"({"hasHeader":true,"hasImage":false,"imageHeight":0.0,)"
                         R"("hasDivider":true,"headerHeight":120.0,"headerFontSize":16.0})"));
    const TemplateDefinition contra2 = lists.getContraCapa("contracapa_modelo_2");
    EXPECT_EQ(contra2.tipo(), QStringLiteral("contracapa"));
    EXPECT_TRUE(contra2.hideImages());
    EXPECT_EQ(contra2.biografiaFontSizeOffset(), 2.0);
}

// A readable catalogue replaces its list wholesale in array order, even when the array is empty,
// and logs nothing. An id shared with a built-in, such as capa_modelo_1, takes the catalogue's
// data.
TEST(TemplateLists, CataloguesReplaceTheListsInArrayOrder) {
    AssetFolder folder({
        {"capas.json", "[" + entry("capa_b", "capa") + "," + entry("capa_modelo_1", "capa") + "]"},
        {"paginas.json", "[" + entry("pagina_z") + "]"},
        {"contracapas.json", "[]"},
    });
    TemplateLists lists;
    log::Capture capture;
    lists.carregar(folder.bundle());
    EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join('\n').toStdString();
    EXPECT_EQ(ids(lists.capas()), (QStringList{"capa_b", "capa_modelo_1"}));
    EXPECT_EQ(lists.capas().first().nome(), QStringLiteral("N capa_b"));
    EXPECT_EQ(ids(lists.paginas()), QStringList{"pagina_z"});
    EXPECT_TRUE(lists.contracapas().isEmpty());
}

// capas is truncated JSON and paginas is an object rather than an array, so both keep their
// built-ins. In contracapas the second entry has no config: the entry before it is kept, the one
// after it is dropped, and the log line names the bad entry.
TEST(TemplateLists, BrokenCataloguesKeepTheirListOrStopAtTheBadEntry) {
    AssetFolder folder({
        {"capas.json", "[{\"id\": "},
        {"paginas.json", R"({"id":"pagina_modelo_1"})"},
        {"contracapas.json", "[" + entry("contra_a", "contracapa") +
                                 R"(,{"id":"contra_b","nome":"B","tipo":"contracapa"},)" +
                                 entry("contra_c", "contracapa") + "]"},
    });
    TemplateLists lists;
    log::Capture capture;
    lists.carregar(folder.bundle());

    EXPECT_EQ(ids(lists.capas()), ids(TemplateLists::defaultCapas()));
    EXPECT_EQ(ids(lists.paginas()), ids(TemplateLists::defaultPaginas()));
    EXPECT_EQ(ids(lists.contracapas()), QStringList{"contra_a"});
    const QStringList lines = capture.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(loadError("capas")));
    EXPECT_TRUE(lines[1].startsWith(loadError("paginas")));
    EXPECT_TRUE(lines[2].startsWith(loadError("contracapas")));
    EXPECT_TRUE(lines[2].contains("contra_b")) << lines[2].toStdString();
}

// A lookup tries the exact id first, then the list's entry with the kind's first model id
// (pagina_modelo_1 here, found at index 1), then the built-in first entry.
TEST(TemplateLists, LookupsFallBackToTheFirstModelOfTheListThenTheBuiltIn) {
    const QByteArray paginaModelo1 =
        R"({"id":"pagina_modelo_1","nome":"Minha","tipo":"pagina","config":{"hasDivider":true}})";
    AssetFolder withFirst({{"paginas.json", "[" + entry("pagina_a") + "," + paginaModelo1 + "]"}});
    AssetFolder withoutFirst({{"paginas.json", "[" + entry("pagina_a") + "]"},
                              {"capas.json", "[]"}});

    TemplateLists a;
    a.carregar(withFirst.bundle());
    EXPECT_EQ(a.getPagina("pagina_a").id(), QStringLiteral("pagina_a"));
    EXPECT_EQ(a.getPagina("nenhum").nome(), QStringLiteral("Minha"));
    // The case differs, so no entry matches and the fallback answers.
    EXPECT_EQ(a.getPagina("PAGINA_A").nome(), QStringLiteral("Minha")) << "ids match exactly";

    TemplateLists b;
    b.carregar(withoutFirst.bundle());
    const TemplateDefinition fallback = b.getPagina("nenhum");
    EXPECT_EQ(fallback, TemplateLists::defaultPaginas().first());
    // capa_modelo_2 is among the built-ins, but the loaded capas list is empty, so the lookup
    // falls back to the built-in first cover.
    EXPECT_EQ(b.getCapa("capa_modelo_2"), TemplateLists::defaultCapas().first())
        << "an empty list falls back to the built-in first cover";
    // contracapas.json is absent, so the built-ins remain and the id is found among them.
    EXPECT_EQ(b.getContraCapa("contracapa_modelo_2").id(), QStringLiteral("contracapa_modelo_2"));
}

// The catalogues shipped in the source tree must load without a log line and equal the built-ins
// element by element, so a change on one side needs the same change on the other.
TEST(TemplateLists, ShippedCataloguesLoadCleanlyAndMatchTheBuiltIns) {
    FolderAssetBundle shipped(QStringLiteral(TROVALEZA_SOURCE_DIR));
    TemplateLists lists;
    log::Capture capture;
    lists.carregar(shipped);
    EXPECT_TRUE(capture.lines().isEmpty()) << capture.lines().join('\n').toStdString();
    EXPECT_EQ(lists.capas(), TemplateLists::defaultCapas());
    EXPECT_EQ(lists.paginas(), TemplateLists::defaultPaginas());
    EXPECT_EQ(lists.contracapas(), TemplateLists::defaultContraCapas());
}

// The first check passes only if nothing in this process has initialised the registry yet. After
// this test the registry keeps the loaded catalogues.
TEST(TemplateRegistry, HoldsTheBuiltInsUntilInitialisedThenTheBundlesCatalogues) {
    EXPECT_EQ(TemplateRegistry::paginas(), TemplateLists::defaultPaginas());

    AssetFolder folder({{"capas.json", "[" + entry("capa_nova", "capa") + "]"}});
    log::Capture capture;
    // inicializar returns a task; waitFor runs it to completion before the checks that follow.
    QCoro::waitFor(TemplateRegistry::inicializar(FolderAssetBundle(folder.dir.path())));

    // capas.json loads, so only the two missing catalogues are logged.
    EXPECT_EQ(capture.lines().size(), 2); // no paginas.json, no contracapas.json
    EXPECT_EQ(ids(TemplateRegistry::capas()), QStringList{"capa_nova"});
    EXPECT_EQ(TemplateRegistry::getCapa("capa_nova").id(), QStringLiteral("capa_nova"));
    // capas now holds only capa_nova, so capa_modelo_1 is absent and the lookup gets the built-in
    // first cover.
    EXPECT_EQ(TemplateRegistry::getCapa("capa_modelo_2"), TemplateLists::defaultCapas().first());
    EXPECT_EQ(TemplateRegistry::getPagina("pagina_modelo_3").imageHeight(), 150.0);
    EXPECT_EQ(TemplateRegistry::contracapas(), TemplateLists::defaultContraCapas());
}
