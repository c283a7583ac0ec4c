/*
 * Tests how SettingsService loads and saves its JSON config in the user's config folder. The setup
 * is test::TempUserFolders for the home and config folders, a folder-backed asset bundle for
 * shipped defaults and templates, and a LoginStartup that only records its calls. Loading falls
 * back to constructor defaults on any unreadable file, copies bundled .crd templates into the
 * storage folder once, and re-protects a plain or loosely permissioned API key. Saving writes the
 * file owner-only and then applies the start-at-login choice. The tests also check that the key
 * never appears in logs and that saves from separate service objects keep their order.
 */
#include "core/assets/asset_bundle.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "data/services/settings_service.h"
#include "platform/key_protector.h"
#include "platform/login_startup.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace trovaleza {
namespace {

using json::Json;

// Keeps each apply call, so tests can check whether it ran, how often and with which executable
// path.
class RecordingStartup : public LoginStartup {
public:
    void apply(bool enabled, const QString& executablePath) override {
        calls.emplace_back(enabled, executablePath);
    }
    std::vector<std::pair<bool, QString>> calls;
};

// A path with no build folder above it, so isDevelopmentRun is false and startup is applied.
const QString kExecutable = QStringLiteral("/opt/trovaleza/trovaleza");

class SettingsServiceTest : public ::testing::Test {
protected:
    // By default the asset bundle points at an empty folder. Shipped defaults and templates exist
    // only once a test adds them with addAsset.
    SettingsServiceTest() {
        assetRoot = folders.root() + QStringLiteral("/bundle");
        QDir().mkpath(assetRoot);
        library = folders.root() + QStringLiteral("/biblioteca");
    }

    // Builds a fresh service on each call. All of them share one recorder, so startup calls add up
    // across services within a test.
    SettingsService service(std::shared_ptr<const AssetBundle> assets = nullptr) {
        if (!assets)
            assets = std::make_shared<FolderAssetBundle>(assetRoot);
        return SettingsService(
            {.loginStartup = startup, .assets = assets, .executablePath = kExecutable});
    }
    void addAsset(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(test::writeFile(assetRoot + QLatin1Char('/') + name, bytes));
    }
    QString configPath() const { return SettingsService::settingsFilePath(); }
    void writeConfig(const QByteArray& text) { ASSERT_TRUE(test::writeFile(configPath(), text)); }
    Json storedConfig() const { return json::parseObject(test::readFile(configPath())); }
    // Takes the service by value and blocks with QCoro::waitFor, so the call returns only after
    // loading or saving has finished.
    SettingsModel load(SettingsService s) { return QCoro::waitFor(s.loadSettings()); }
    void save(SettingsService s, const SettingsModel& m) { QCoro::waitFor(s.saveSettings(m)); }

    // Constructor defaults with the default storage folder, as loading gives when nothing reads.
    SettingsModel fallback() const {
        return SettingsModel{.storagePath =
                                 folders.home() + QStringLiteral("/Documents/Trovaleza")};
    }

    test::TempUserFolders folders;
    std::shared_ptr<RecordingStartup> startup = std::make_shared<RecordingStartup>();
    QString assetRoot;
    QString library;
};

TEST_F(SettingsServiceTest, FileLivesInTheUsersConfigFolder) {
    EXPECT_EQ(configPath(), folders.configHome() + QStringLiteral("/trovaleza/config.json"));
    EXPECT_EQ(QCoro::waitFor(service().getDefaultStoragePath()),
              folders.home() + QStringLiteral("/Documents/Trovaleza"));
}

TEST_F(SettingsServiceTest, WithoutAFileTheShippedDefaultGivesTheConstructorDefaults) {
    const auto shipped = std::make_shared<FolderAssetBundle>(QStringLiteral(TROVALEZA_SOURCE_DIR));
    // The source tree's own config asset must decode to exactly the constructor defaults.
    EXPECT_EQ(load(service(shipped)), fallback());
    EXPECT_FALSE(QFileInfo::exists(configPath())) << "loading writes nothing";
    EXPECT_FALSE(QFileInfo::exists(fallback().storagePath));
}

TEST_F(SettingsServiceTest, WithoutAFileOrAShippedDefaultLoadsTheConstructorDefaults) {
    log::Capture log;
    EXPECT_EQ(load(service()), fallback());
    // With the empty bundle the default asset is missing; this is logged, and the defaults are
    // still returned.
    EXPECT_TRUE(log.contains("Erro ao carregar asset default: "));
    writeConfig("");
    EXPECT_EQ(load(service()), fallback()) << "an empty file reads the shipped default";
}

TEST_F(SettingsServiceTest, AnUnreadableFileFallsBackToTheConstructorDefaultsWhole) {
    addAsset("assets/config.json", R"({"TtsSpeed": 0.9})");
    // 100000 levels of nesting, far past the 64-level limit named in the error message.
    const QByteArray deep = R"({"TtsSpeed": 0.7, "Recentes": )" + QByteArray(100000, '[') +
                            QByteArray(100000, ']') + "}";
    // Each case breaks a different layer: two valid JSON values of the wrong type, truncated JSON,
    // an unterminated string holding a key, an array at the top level, bytes that are not UTF-8,
    // and excessive nesting.
    const QByteArray cases[] = {
        R"({"TtsSpeed": 0.7, "AutosaveIntervalSeconds": 30.0})",
        R"({"TtsSpeed": 0.7, "Recentes": "a.crd"})",
        R"({"TtsSpeed": 0.7,)",
        R"({"GeminiApiKey": "AIzaSyPlainKey0123 )",
        "[1, 2]",
        "\xff\xfe{}",
        deep,
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.left(60).toStdString());
        writeConfig(text);
        log::Capture log;
        // The whole file is discarded. Neither its TtsSpeed of 0.7 nor the shipped 0.9 survives,
        // and the result equals fallback().
        EXPECT_EQ(load(service()), fallback());
        EXPECT_TRUE(log.contains("Erro ao carregar configurações: "));
        EXPECT_FALSE(log.contains("AIigNpPpvpvGrq8390")) << "the key is never logged";
        if (text == deep) {
            EXPECT_TRUE(log.contains("O arquivo config.json está corrompido: tem listas ou "
                                     "objetos aninhados em mais de 64 níveis."));
        }
    }
}

TEST_F(SettingsServiceTest, AFileWithOnlyAStoragePathCopiesTheTemplatesAtLoad) {
    addAsset("assets/templates/Novo_Cordel.crd", "novo");
    addAsset("assets/templates/sub/Outro.CRD", "outro");
    addAsset("assets/templates/capas.json", "[]");
    addAsset("assets/example/Exemplo.crd", "exemplo");
    // The config names only the storage folder, so every other field comes from defaults.
    writeConfig(Json{{"StoragePath", json::toStd(library)}}.dump().c_str());

    log::Capture log;
    const SettingsModel s = load(service());
    EXPECT_TRUE(s.storagePathDefinido);
    EXPECT_EQ(s.larguraMaxPercentualTela, 100.0);
    EXPECT_TRUE(s.featureFlags.isEmpty());
    EXPECT_TRUE(s.modelosPadraoExtraidos);
    // .crd files match in any letter case and are copied flat out of subfolders; the JSON file and
    // the example are left behind.
    EXPECT_EQ(QDir(library).entryList(QDir::Files), (QStringList{"Novo_Cordel.crd", "Outro.CRD"}));
    EXPECT_EQ(test::readFile(library + "/Outro.CRD"), "outro");
    EXPECT_TRUE(
        log.contains("Modelo padrão extraído com sucesso: " + library + "/Novo_Cordel.crd"));

    // Loading rewrote the file, so the copy flag and the defaults for fields the file lacked are
    // now stored.
    const Json stored = storedConfig();
    EXPECT_EQ(stored["ModelosPadraoExtraidos"], true);
    EXPECT_EQ(stored["LarguraMaxPercentualTela"], 100.0);
    EXPECT_EQ(stored["FeatureFlags"], Json::object());
}

TEST_F(SettingsServiceTest, SavingBeforeTheCopyCopiesOnceKeepsExistingAndWritesOnce) {
    addAsset("assets/templates/A.crd", "novo A");
    addAsset("assets/templates/B.crd", "novo B");
    // The library already has its own A.crd, and the copy must not overwrite it.
    ASSERT_TRUE(test::writeFile(library + "/A.crd", "meu A"));

    log::Capture log;
    save(service(), SettingsModel{.storagePath = library, .storagePathDefinido = true});
    EXPECT_EQ(test::readFile(library + "/A.crd"), "meu A");
    EXPECT_EQ(test::readFile(library + "/B.crd"), "novo B");
    EXPECT_EQ(storedConfig()["ModelosPadraoExtraidos"], true);
    // One saved line and one startup call, so copying during the save does not trigger a second
    // write.
    EXPECT_EQ(log.lines().filter("Configurações salvas em: ").size(), 1);
    EXPECT_EQ(startup->calls.size(), 1u);
}

TEST_F(SettingsServiceTest, SavingStillWritesWhenTheCopyFindsNothingOrFails) {
    const SettingsModel s{.storagePath = library, .storagePathDefinido = true, .ttsSpeed = 0.75};
    save(service(), s);
    EXPECT_EQ(load(service()), s) << "nothing to copy: written with the copy still pending";

    addAsset("assets/templates/A.crd", "A");
    // A regular file where the storage folder should be makes the template copy fail. The error is
    // logged and the settings are still saved.
    ASSERT_TRUE(test::writeFile(folders.root() + "/ocupado", "um arquivo, não uma pasta"));
    const SettingsModel blocked = s.copyWith({.storagePath = folders.root() + "/ocupado"});
    log::Capture log;
    save(service(), blocked);
    EXPECT_TRUE(log.contains("Erro ao extrair modelos padrão: "));
    EXPECT_EQ(load(service()), blocked);
}

TEST_F(SettingsServiceTest, WritesTheFileByteForByteOwnerOnlyAndAppliesStartupOnEverySave) {
    log::Capture log;
    save(service(), SettingsModel());
    // A default model must serialise to exactly the fixture's bytes, which fixes key order,
    // spacing and number format.
    EXPECT_EQ(test::readFile(configPath()),
              test::readFile(test::fixturePath("settings/config_defaults.json")));
    EXPECT_EQ(test::fileMode(configPath()), 0600);
    EXPECT_TRUE(log.contains("Configurações salvas em: " + configPath()));

    save(service(), SettingsModel{.iniciarComWindows = true});
    save(service(), SettingsModel());
    using Call = std::pair<bool, QString>;
    // apply runs on every save, for false as well as true, each time with the configured
    // executable path.
    EXPECT_EQ(startup->calls,
              (std::vector<Call>{{false, kExecutable}, {true, kExecutable}, {false, kExecutable}}));
}

TEST_F(SettingsServiceTest, StartupIsLeftAloneForADevelopmentRunOrAFailedWrite) {
    // A CMakeCache.txt in a folder above the executable marks it as a development run.
    ASSERT_TRUE(test::writeFile(folders.root() + "/build/CMakeCache.txt", ""));
    const QString devExecutable = folders.root() + "/build/src/host/trovaleza";
    EXPECT_TRUE(SettingsService::isDevelopmentRun(devExecutable));
    EXPECT_FALSE(SettingsService::isDevelopmentRun(kExecutable));
    SettingsService dev({.loginStartup = startup,
                         .assets = std::make_shared<FolderAssetBundle>(assetRoot),
                         .executablePath = devExecutable});
    save(dev, SettingsModel{.iniciarComWindows = true});
    EXPECT_TRUE(QFileInfo::exists(configPath()));
    EXPECT_TRUE(startup->calls.empty());

    QFile::remove(configPath());
    QDir(QFileInfo(configPath()).absolutePath()).removeRecursively();
    // A file where the config folder should be makes the write fail, and startup must not be
    // applied after a failed write.
    ASSERT_TRUE(test::writeFile(QFileInfo(configPath()).absolutePath(), "bloqueia a pasta"));
    log::Capture log;
    save(service(), SettingsModel{.iniciarComWindows = true});
    EXPECT_TRUE(log.contains("Erro ao salvar configurações: "));
    EXPECT_TRUE(startup->calls.empty());
}

TEST_F(SettingsServiceTest, StartupFailureIsLogged) {
    struct Failing : LoginStartup {
        void apply(bool, const QString&) override { throw Error("sem permissão"); }
    };
    SettingsService s({.loginStartup = std::make_shared<Failing>(),
                       .assets = std::make_shared<FolderAssetBundle>(assetRoot),
                       .executablePath = kExecutable});
    log::Capture log;
    save(s, SettingsModel());
    // The thrown Error's message appears in the log line, and the save still completes.
    EXPECT_TRUE(log.contains("Erro ao atualizar registro do Windows: sem permissão"));
}

TEST_F(SettingsServiceTest, TheSpeechKeyIsStoredProtectedAndReadBack) {
    const QString secret = QStringLiteral("AIzaSy-segredo-123");
    log::Capture log;
    save(service(), SettingsModel{.geminiApiKey = secret});
    const QByteArray file = test::readFile(configPath());
    // The file holds neither the plain key nor its base64, and the field is not written empty, so
    // the stored value is a protected form of the key.
    EXPECT_FALSE(file.contains(secret.toUtf8()));
    EXPECT_FALSE(file.contains(secret.toUtf8().toBase64()));
    EXPECT_FALSE(file.contains("\"GeminiApiKey\": \"\""));
    // The key file used for protection is owner-only as well.
    EXPECT_EQ(test::fileMode(LocalKeyProtector::defaultKeyFilePath()), 0600);
    EXPECT_EQ(load(service()).geminiApiKey, secret);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

TEST_F(SettingsServiceTest, APlainKeyFromAnOlderFileIsProtectedAtLoad) {
    // The unknown field must survive when load rewrites the file.
    writeConfig(R"({"GeminiApiKey": "AIzaSyPlainKey0123", "ChaveDeOutraVersao": 7})");
    // Group and others can read the file beforehand, so the 0600 check below shows that load
    // tightened it.
    ASSERT_TRUE(QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ReadGroup | QFile::ReadOther));
    log::Capture log;
    const SettingsModel s = load(service());
    EXPECT_EQ(s.geminiApiKey, QStringLiteral("AIigNpPpvpvGrq8390"));
    // Rewritten at once, nothing else changed, closed to others.
    EXPECT_FALSE(test::readFile(configPath()).contains("AIigNpPpvpvGrq8390"));
    EXPECT_EQ(storedConfig()["ChaveDeOutraVersao"], 7);
    EXPECT_EQ(test::fileMode(configPath()), 0600);
    EXPECT_EQ(load(service()).geminiApiKey, QStringLiteral("AIigNpPpvpvGrq8390"));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains("AIigNpPpvpvGrq8390")) << line.toStdString();
}

TEST_F(SettingsServiceTest, AKeyFileOthersCanReadIsClosedToThemWhenRead) {
    save(service(), SettingsModel{.geminiApiKey = QStringLiteral("segredo")});
    const QString keyFile = LocalKeyProtector::defaultKeyFilePath();
    ASSERT_TRUE(QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::ReadOther));
    // The mode is 0644 before reading, and reading the key must bring it back to 0600.
    ASSERT_EQ(test::fileMode(keyFile), 0644);
    EXPECT_EQ(load(service()).geminiApiKey, QStringLiteral("segredo"));
    EXPECT_EQ(test::fileMode(keyFile), 0600);
}

TEST_F(SettingsServiceTest, AProtectedKeyThatNoLongerOpensReadsAsEmpty) {
    save(service(), SettingsModel{.ttsPitch = 1.25, .geminiApiKey = QStringLiteral("segredo")});
    // Kept so the test can confirm the discarded protected value is not quoted in the log.
    const std::string stored = storedConfig()["GeminiApiKey"].get<std::string>();
    // Without the key file the stored value can no longer be opened.
    QFile::remove(LocalKeyProtector::defaultKeyFilePath());

    log::Capture log;
    const SettingsModel s = load(service());
    EXPECT_EQ(s.geminiApiKey, QString());
    EXPECT_EQ(s.ttsPitch, 1.25) << "the rest of the file still reads";
    // Exactly one log line, reporting the key as discarded.
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.contains("descartada"));
    EXPECT_FALSE(log.lines().first().contains(QString::fromStdString(stored)));
}

TEST_F(SettingsServiceTest, SavesFromTwoServicesRunInTheOrderIssued) {
    SettingsService first = service();
    SettingsService second = service();
    // Six saves alternate between two service objects, and all are issued before any is awaited.
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 1; i <= 6; ++i)
        tasks.push_back((i % 2 ? first : second)
                            .saveSettings(SettingsModel{.autosaveIntervalSeconds = i * 10}));
    for (auto& t : tasks)
        QCoro::waitFor(t);
    // The file holds the last save issued, 6*10, so saves were not reordered across service
    // objects.
    EXPECT_EQ(load(second).autosaveIntervalSeconds, 60);
}

} // namespace
} // namespace trovaleza
