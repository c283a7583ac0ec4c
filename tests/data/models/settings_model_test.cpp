/*
 * Tests `SettingsModel`'s JSON mapping. A default-constructed model must write the shipped
 * defaults fixture exactly. Missing or null keys take per-key defaults, some of which differ from
 * the constructor's. A wrongly typed key or a non-object root throws `JsonError` for the whole
 * read. The tests also cover how lists and numbers are read, a full round trip with flag order,
 * `copyWith`, and the `FeatureFlags` container.
 */
#include "data/models/settings_model.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace trovaleza {
namespace {

using json::Json;

TEST(SettingsModel, ConstructorDefaultsWriteTheShippedFileByteForByte) {
    const QByteArray expected = test::readFile(test::fixturePath("settings/config_defaults.json"));
    ASSERT_FALSE(expected.isEmpty());
    // Compares exact bytes, so any change in key order, default value or number formatting in
    // `toJson` shows here. The ASSERT above stops a missing or empty fixture from reaching the
    // comparison.
    EXPECT_EQ(json::dumpIndented(SettingsModel().toJson()), expected);
}

TEST(SettingsModel, EmptyObjectTakesTheDefaultsOfMissingKeys) {
    // The constructor defaults with the keys whose missing-key default differs.
    Json expected = SettingsModel().toJson();
    expected["RenderizarCapaComoImagem"] = false;
    expected["FitToHeight"] = false;
    expected["LarguraMaxPercentualTela"] = 100.0;
    expected["DefaultPageMarginLeftPercent"] = 29.4;
    expected["DefaultPageMarginTopPercent"] = 20.8;
    expected["FeatureImageEditing"] = true;
    expected["IniciarMaximizado"] = false;
    expected["AdjustmentsPanelOpen"] = false;
    expected["FeatureFlags"] = Json::object();
    EXPECT_EQ(SettingsModel::fromJson(Json::object()).toJson(), expected);

    // Nulls count as missing too.
    Json nulls = Json::object();
    // Sets every written key to null; the read must match the empty-object read exactly.
    for (const auto& [key, value] : expected.items())
        nulls[key] = nullptr;
    EXPECT_EQ(SettingsModel::fromJson(nulls).toJson(), expected);
}

TEST(SettingsModel, StoragePathDefinidoDefaultsToWhetherAFolderIsStored) {
    // With `StoragePathDefinido` absent, its value comes from whether `StoragePath` is non-empty.
    // The other keys still take their missing-key defaults, such as 100.0 and no flags.
    const SettingsModel only = SettingsModel::fromJson(Json{{"StoragePath", "/dados/cordeis"}});
    EXPECT_EQ(only.storagePath, QStringLiteral("/dados/cordeis"));
    EXPECT_TRUE(only.storagePathDefinido);
    EXPECT_EQ(only.larguraMaxPercentualTela, 100.0);
    EXPECT_TRUE(only.featureFlags.isEmpty());

    EXPECT_FALSE(SettingsModel::fromJson(Json{{"StoragePath", ""}}).storagePathDefinido);
    // An explicit false wins over a non-empty path.
    EXPECT_FALSE(
        SettingsModel::fromJson(Json{{"StoragePath", "/x"}, {"StoragePathDefinido", false}})
            .storagePathDefinido);
}

TEST(SettingsModel, WrongTypesFailTheWholeRead) {
    // Each case has one wrongly typed key, and the read throws instead of skipping it. The integer
    // key rejects 30.0, the text "30", and 10000000000, which is out of range. Booleans reject 1,
    // text keys reject numbers and booleans, list keys reject non-lists, and `FeatureFlags` must
    // be an object whose values are all booleans, with null not allowed.
    const char* const cases[] = {
        R"({"AutosaveIntervalSeconds": 30.0})",
        R"({"AutosaveIntervalSeconds": "30"})",
        R"({"AutosaveIntervalSeconds": 10000000000})",
        R"({"DefaultPageFontSize": "18"})",
        R"({"MostrarNumeroPaginaBranco": 1})",
        R"({"UltimoArquivoAberto": 5})",
        R"({"GeminiApiKey": false})",
        R"({"Recentes": "a.crd"})",
        R"({"FontesCordelsRemotas": {"a": 1}})",
        R"({"FeatureFlags": []})",
        R"({"FeatureFlags": {"tts_cordel": true, "modo_papiro": 1}})",
        R"({"FeatureFlags": {"tts_cordel": null}})",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(SettingsModel::fromJson(json::parse(text)), JsonError);
    }
    EXPECT_THROW(SettingsModel::fromJson(Json::array()), JsonError);
}

TEST(SettingsModel, ReadsListsAsTextsAndNumbersAsReals) {
    // List elements of any type become their text, including "null", unlike the strict scalar
    // keys. An integer is accepted for the real `TtsSpeed`, and the unknown "Desconhecida" key is
    // dropped on write.
    const SettingsModel s = SettingsModel::fromJson(json::parse(
        R"({"Recentes": ["a.crd", 5, 1.5, true, null], "FontesCordelsRemotas": ["https://x/feed.json"],
            "TtsSpeed": 1, "AutosaveIntervalSeconds": 45, "Desconhecida": {"x": 1}})"));
    EXPECT_EQ(s.recentes, (QStringList{"a.crd", "5", "1.5", "true", "null"}));
    EXPECT_EQ(s.fontesCordelsRemotas, QStringList{"https://x/feed.json"});
    EXPECT_EQ(s.ttsSpeed, 1.0);
    EXPECT_EQ(s.autosaveIntervalSeconds, 45);
    const QByteArray out = json::dumpCompact(s.toJson());
    // The real value is written back with a decimal part even though 1 was read.
    EXPECT_TRUE(out.contains("\"TtsSpeed\":1.0")) << out.constData();
    // The comma right after 45 shows the integer is written without a decimal part, so 45.0 would
    // fail.
    EXPECT_TRUE(out.contains("\"AutosaveIntervalSeconds\":45,")) << out.constData();
    EXPECT_FALSE(out.contains("Desconhecida"));
}

TEST(SettingsModel, RoundTripKeepsEveryFieldAndTheFlagOrder) {
    FeatureFlags flags;
    flags.set("tts_cordel", true);
    flags.set("exclusao_rapida_thumbs", false);
    flags.set("novo", true);
    const SettingsModel s{
        .defaultPageFontSize = 21.5,
        .mostrarNumeroPaginaBranco = false,
        .ultimoArquivoAberto = QStringLiteral("/c/Ação.crd"),
        .recentes = {QStringLiteral("/c/Ação.crd"), QStringLiteral("/c/b.crd")},
        .storagePath = QStringLiteral("/c"),
        .storagePathDefinido = true,
        .renderizarCapaComoImagem = false,
        .larguraMaxPercentualTela = 75.25,
        .iniciarComWindows = true,
        .ttsProvider = QStringLiteral("gemini"),
        .geminiApiKey = QStringLiteral("k"),
        .modelosPadraoExtraidos = true,
        .featureFlags = flags,
        .autosaveIntervalSeconds = 120,
        .desktopLayoutMode = QStringLiteral("classico"),
        .corLinhasGuiaImpressao = QStringLiteral("#112233"),
        .fontesCordelsRemotas = {QStringLiteral("https://exemplo.org/feed.json")},
    };
    const Json written = s.toJson();
    EXPECT_EQ(written.size(), 39u);
    // Goes through indented text and parsing, so the formatting round trips as well as the values;
    // 39 is the number of keys written.
    const SettingsModel back = SettingsModel::fromJson(json::parse(json::dumpIndented(written)));
    EXPECT_EQ(back, s);
    std::string order;
    for (const auto& [name, on] : back.featureFlags.entries())
        order += name.toStdString() + (on ? "+" : "-");
    // Flags keep insertion order through writing and reading; "+" marks on and "-" marks off.
    EXPECT_EQ(order, "tts_cordel+exclusao_rapida_thumbs-novo+");
}

TEST(SettingsModel, CopyWithChangesOnlyTheGivenFields) {
    const SettingsModel base{.recentes = {QStringLiteral("a")}, .ttsSpeed = 0.8};
    const SettingsModel copy =
        base.copyWith({.ultimoArquivoAberto = QStringLiteral("b"), .recentes = QStringList{}});
    EXPECT_EQ(copy.ultimoArquivoAberto, QStringLiteral("b"));
    EXPECT_TRUE(copy.recentes.isEmpty());
    EXPECT_EQ(copy.ttsSpeed, 0.8);
    EXPECT_EQ(base.copyWith({}), base);
    // `copyWith` leaves the model it is called on unchanged.
    EXPECT_EQ(base.recentes, QStringList{QStringLiteral("a")});
}

TEST(FeatureFlags, AbsentSwitchIsOffAndSetKeepsPosition) {
    FeatureFlags flags = FeatureFlags::defaults();
    // The default set has 11 entries, and a name not among them reads as off.
    EXPECT_EQ(flags.entries().size(), 11u);
    EXPECT_TRUE(flags.value("mudar_fonte"));
    EXPECT_FALSE(flags.value("nao_existe"));
    flags.set("mudar_fonte", false);
    // Setting an existing name changes it in place at index 3 instead of appending it.
    EXPECT_EQ(flags.entries()[3], (FeatureFlags::Entry{"mudar_fonte", false}));
}

} // namespace
} // namespace trovaleza
