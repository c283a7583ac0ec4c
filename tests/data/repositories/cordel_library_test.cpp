/*
 * Tests `CordelRepository` on `.crd` packages, which are zip archives built in memory by `package`
 * and written into temporary folders. `peekCrdMetadata` reads a package's cover title, author,
 * template mark and thumbnail, falling back to the file name and "Desconhecido".
 * `listLocalProjects` lists the storage folder's own packages, then those in its "baixados"
 * subfolder. Along the way it copies the example package from the asset bundle into "baixados" and
 * restores saves interrupted before the package was written. Three temporary folders are used:
 * assets for the bundle, storage for the library, and the repository's temp folder, which reads
 * must leave empty.
 */
#include "core/assets/asset_bundle.h"
#include "core/log/log.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/zip/zip_archive.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

// Name of the example package; `SetUp` puts it under "assets/example", and listings copy it into
// "baixados" under the same name.
const QString kExample = QStringLiteral("Trovaleza_ontem_hoje_e_sempre.crd");

// Either part can be left out to build a package missing its JSON or its thumbnail. The thumbnail
// is stored uncompressed, so its bytes appear verbatim in the archive, which the damaged case at
// 357 relies on.
QByteArray package(const std::optional<QByteArray>& json,
                   const std::optional<QByteArray>& thumb = {},
                   const QString& thumbName = QStringLiteral("thumb.png")) {
    std::vector<zip::MemoryEntry> entries;
    if (json)
        entries.push_back({QStringLiteral("projeto.json"), *json});
    if (thumb)
        entries.push_back({thumbName, *thumb, zip::Compression::Store});
    return zip::buildArchive(entries);
}

// The title and author are inserted with `arg` and no escaping, so callers pass text without
// quotes or backslashes.
QByteArray cardJson(const char* titulo, const char* autor, bool isTemplate = false) {
    return QStringLiteral(R"({"Capa":{"Titulo":"%1","Autor":"%2"},"IsTemplate":%3})")
        .arg(QString::fromUtf8(titulo), QString::fromUtf8(autor),
             isTemplate ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

// The repository reads its assets from a folder holding a small example package.
class LibraryTest : public ::testing::Test {
protected:
    // Each test gets an asset folder holding the example, which is why most listings end with
    // "Exemplo".
    void SetUp() override {
        ASSERT_TRUE(test::writeFile(m_assets.filePath("assets/example/" + kExample),
                                    package(cardJson("Exemplo", "Trovaleza"))));
    }

    QString file(const QString& name) const { return m_storage.filePath(name); }
    QStringList titles(const std::vector<CordelMetadata>& cards) const {
        QStringList out;
        for (const CordelMetadata& c : cards)
            out << c.titulo();
        return out;
    }

    QTemporaryDir m_assets;
    QTemporaryDir m_storage;
    QTemporaryDir m_temp;
    // Members are initialised in declaration order, so the three folders exist before the
    // repository is built from their paths.
    CordelRepository m_repo{std::make_shared<FolderAssetBundle>(m_assets.path()), m_temp.path()};
};

} // namespace

TEST_F(LibraryTest, PeekReadsTitleAuthorMarkAndThumbnail) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* titulo;
        const char* autor;
        bool isTemplate;
        bool hasThumb;
    };
    const QByteArray png("\x89PNG fake");
    // A package with only a thumbnail takes its title from the file name without ".crd".
    // "sem.capa.crd" gives "sem.capa", so only the last extension is removed. Null title and mark
    // count as missing, and the thumbnail is also found under "assets/thumb.png".
    const std::vector<Case> cases = {
        {"completo.crd", package(cardJson("Lampião", "Ana e Bia", true), png), "Lampião",
         "Ana e Bia", true, true},
        {"so_thumb.crd", package({}, png), "so_thumb", "Desconhecido", false, true},
        {"sem.capa.crd", package(QByteArray(R"({"Paginas":[]})")), "sem.capa", "Desconhecido",
         false, false},
        {"nulos.crd", package(QByteArray(R"({"Capa":{"Titulo":null},"IsTemplate":null})")), "nulos",
         "Desconhecido", false, false},
        {"assets_thumb.crd", package(cardJson("T", "A"), png, "assets/thumb.png"), "T", "A", false,
         true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::writeFile(file(c.name), c.bytes));
        // The second argument sets `isDownloaded`; without it the card is not downloaded, as 351
        // checks.
        const auto card = m_repo.peekCrdMetadata(file(c.name), true);
        ASSERT_TRUE(card) << c.name;
        EXPECT_EQ(card->path(), file(c.name));
        EXPECT_EQ(card->titulo(), QString::fromUtf8(c.titulo)) << c.name;
        EXPECT_EQ(card->autor(), QString::fromUtf8(c.autor)) << c.name;
        EXPECT_EQ(card->isTemplate(), c.isTemplate) << c.name;
        EXPECT_TRUE(card->isDownloaded());
        EXPECT_EQ(card->thumbnail().has_value(), c.hasThumb) << c.name;
        if (c.hasThumb) {
            EXPECT_EQ(*card->thumbnail(), png);
        }
    }
    EXPECT_FALSE(m_repo.peekCrdMetadata(file("completo.crd"))->isDownloaded());
}

TEST_F(LibraryTest, ALibraryListingCanLeaveThumbnailsInThePackagesAndReadThemLater) {
    const QByteArray png("\x89PNG fake");
    QByteArray damaged = package(cardJson("Danificado", "D"), png);
    // Changing one stored byte leaves the archive's recorded CRC unchanged, so reading that
    // thumbnail fails the check.
    damaged.replace(png, QByteArray("\x89PNG fakf")); // stored: the CRC no longer matches
    const struct {
        const char* name;
        QByteArray bytes;
        bool hasThumb;
    } cases[] = {
        {"a_completo.crd", package(cardJson("Lampião", "Ana"), png), true},
        {"b_assets.crd", package(cardJson("T", "A"), png, "assets/thumb.png"), true},
        {"c_vazia.crd", package(cardJson("Vazia", "V"), QByteArray()), false},
        {"d_sem.crd", package(cardJson("Sem", "S")), false},
        {"e_danificado.crd", damaged, false},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(test::writeFile(file(c.name), c.bytes));

    // Both modes must give the same cards in the same order. In the left-in-package mode no
    // thumbnail is loaded, but `thumbnailInPackage` and `readThumbnail` must agree with what the
    // copying mode found. An empty thumbnail entry counts as none.
    const auto copied = m_repo.listLocalProjects(m_storage.path());
    const auto left =
        m_repo.listLocalProjects(m_storage.path(), CordelRepository::Thumbnails::LeftInPackage);
    // The same cards in the same order; the damaged package gives none either way.
    EXPECT_EQ(titles(left), (QStringList{"Lampião", "T", "Vazia", "Sem", "Exemplo"}));
    ASSERT_EQ(titles(left), titles(copied));
    for (std::size_t i = 0; i < left.size(); ++i) {
        const std::string name = left[i].path().toStdString();
        EXPECT_FALSE(left[i].thumbnail()) << name;
        EXPECT_EQ(left[i].hasThumbnail(), copied[i].hasThumbnail()) << name;
        EXPECT_EQ(left[i].thumbnailInPackage(), copied[i].hasThumbnail()) << name;
        EXPECT_EQ(left[i].isDownloaded(), copied[i].isDownloaded()) << name;
        EXPECT_EQ(m_repo.readThumbnail(left[i].path()), copied[i].thumbnail()) << name;
    }
    EXPECT_EQ(m_repo.readThumbnail(file("a_completo.crd")), png);
    EXPECT_FALSE(m_repo.readThumbnail(file("e_danificado.crd")));
    EXPECT_FALSE(m_repo.readThumbnail(file("nenhum.crd")));
}

TEST_F(LibraryTest, PeekGivesNoneForUnreadablePackagesAndWritesNothing) {
    // Besides non-zip data, invalid UTF-8, truncated JSON and an array root, a wrong type for
    // `Titulo`, `Autor`, `Capa` or `IsTemplate` rejects the whole package, whereas null fell back
    // to defaults.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"vazio.crd", QByteArray()},
        {"texto.crd", QByteArray("não sou zip")},
        {"utf8.crd", package(QByteArray("{\"Capa\":{\"Titulo\":\"\xff\xfe\"}}"))},
        {"json.crd", package(QByteArray("{\"Capa\":"))},
        {"array.crd", package(QByteArray("[1,2]"))},
        {"titulo.crd", package(QByteArray(R"({"Capa":{"Titulo":7}})"))},
        {"autor.crd", package(QByteArray(R"({"Capa":{"Autor":false}})"))},
        {"capa.crd", package(QByteArray(R"({"Capa":"x"})"))},
        {"marca.crd", package(QByteArray(R"({"IsTemplate":"true"})"))},
    };
    for (const auto& [name, bytes] : cases)
        ASSERT_TRUE(test::writeFile(file(name), bytes));
    const QStringList before =
        QDir(m_storage.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(m_repo.peekCrdMetadata(file(name))) << name;
    EXPECT_FALSE(m_repo.peekCrdMetadata(file("nenhum.crd")));
    // Peeking must not create or change files in either the storage or the temp folder.
    EXPECT_EQ(QDir(m_storage.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty());
}

TEST_F(LibraryTest, MissingStorageFolderGivesEmptyListAndCreatesNothing) {
    const QString missing = file("nao_existe");
    // The example is not provisioned here, since "baixados" would have to be created inside a
    // folder that does not exist.
    EXPECT_TRUE(m_repo.listLocalProjects(missing).empty());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(LibraryTest, ListsOwnPackagesThenDownloadedWithTheProvisionedExample) {
    ASSERT_TRUE(test::writeFile(file("b.crd"), package(cardJson("Bê", "B"))));
    ASSERT_TRUE(test::writeFile(file("A.CRD"), package(cardJson("Á", "A"))));
    ASSERT_TRUE(test::writeFile(file("quebrado.crd"), "lixo"));
    ASSERT_TRUE(test::writeFile(file("notas.txt"), "x"));
    ASSERT_TRUE(QDir().mkpath(file("pasta.crd")));
    ASSERT_TRUE(test::writeFile(file("baixados/sub/escondido.crd"), package(cardJson("X", "X"))));
    ASSERT_TRUE(test::writeFile(file("baixados/Baixado.Crd"), package(cardJson("Baixado", "C"))));

    log::Capture capture;
    auto cards = m_repo.listLocalProjects(m_storage.path());
    // The ".crd" extension matches in any case ("A.CRD", "Baixado.Crd"). Damaged packages, other
    // extensions, folders named like packages and subfolders of "baixados" are skipped. Own
    // packages come before downloaded ones, and the provisioned example comes last.
    EXPECT_EQ(titles(cards), (QStringList{"Á", "Bê", "Baixado", "Exemplo"}));
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_FALSE(cards[1].isDownloaded());
    EXPECT_TRUE(cards[2].isDownloaded());
    EXPECT_TRUE(cards[3].isDownloaded());
    const QString example = file("baixados/" + kExample);
    EXPECT_EQ(cards[3].path(), example);
    EXPECT_TRUE(capture.contains("Cordel de exemplo provisionado em baixados: " + example));

    // Present: not written again. Deleted by the user: back at the next listing.
    capture.clear();
    // A second listing finds the example already present and logs nothing; after its removal the
    // next listing writes it again and the count stays 4.
    m_repo.listLocalProjects(m_storage.path());
    EXPECT_FALSE(capture.contains("provisionado"));
    ASSERT_TRUE(QFile::remove(example));
    EXPECT_EQ(m_repo.listLocalProjects(m_storage.path()).size(), 4u);
    EXPECT_TRUE(QFileInfo(example).size() > 0);
}

TEST_F(LibraryTest, RestoresInterruptedSavesOnlyWhenThePackageIsMissing) {
    const QByteArray good = package(cardJson("Recuperado", "R"));
    // Missing package, two leftovers: the first listed is restored, both stay.
    ASSERT_TRUE(test::writeFile(file("cordel.crd.bak"), good));
    ASSERT_TRUE(
        test::writeFile(file("cordel.crd.new_1700000000000.tmp"), package(cardJson("Outro", "O"))));
    // Empty package beside a good ".bak": its name is known, so the listing leaves it.
    ASSERT_TRUE(test::writeFile(file("vazio.crd"), {}));
    ASSERT_TRUE(test::writeFile(file("vazio.crd.bak"), good));
    // Leftovers that are not packages.
    ASSERT_TRUE(test::writeFile(file("lixo.CRD.bak"), "não é zip"));
    ASSERT_TRUE(test::writeFile(file("semjson.crd.new_5.tmp"), package({}, QByteArray("png"))));

    log::Capture capture;
    // "cordel.crd" is missing, so the contents of its ".bak" are copied to that name, and "Outro"
    // from the ".tmp" never appears. "vazio.crd" exists, so its ".bak" is not used, and being
    // empty it is not listed.
    const auto cards = m_repo.listLocalProjects(m_storage.path());
    EXPECT_EQ(titles(cards), (QStringList{"Recuperado", "Exemplo"}));
    EXPECT_EQ(cards[0].path(), file("cordel.crd"));
    EXPECT_EQ(test::readFile(file("cordel.crd")), good);
    EXPECT_TRUE(capture.contains("Auto-Recovery na listagem de projetos: Restaurando " +
                                 file("cordel.crd.bak") + " -> " + file("cordel.crd")));
    EXPECT_TRUE(QFileInfo::exists(file("cordel.crd.bak")));
    EXPECT_TRUE(QFileInfo::exists(file("cordel.crd.new_1700000000000.tmp")));

    EXPECT_EQ(QFileInfo(file("vazio.crd")).size(), 0);
    // A leftover that is not a zip is logged and not restored. One that is a zip without
    // "projeto.json" is also not restored, but nothing is logged for it.
    EXPECT_TRUE(
        capture.contains("Arquivo temporário inválido ignorado: " + file("lixo.CRD.bak") + ": "));
    EXPECT_TRUE(QFileInfo::exists(file("lixo.CRD.bak")));
    EXPECT_FALSE(QFileInfo::exists(file("lixo.CRD")));
    EXPECT_FALSE(QFileInfo::exists(file("semjson.crd")));
    EXPECT_FALSE(capture.contains("semjson"));
}

TEST_F(LibraryTest, ProvisioningProblemsAreLoggedNotThrown) {
    QTemporaryDir empty;
    const CordelRepository noAssets(std::make_shared<FolderAssetBundle>(empty.path()),
                                    m_temp.path());
    log::Capture capture;
    // With no example in the assets, a warning is logged and nothing is written.
    noAssets.provisionarExemplosEmBaixados(file("baixados"));
    EXPECT_TRUE(capture.contains("Aviso ao carregar asset de exemplo " + kExample + ": "));
    EXPECT_FALSE(QFileInfo::exists(file("baixados/" + kExample)));

    ASSERT_TRUE(test::writeFile(file("arquivo"), "x"));
    capture.clear();
    // "baixados" cannot be created under a regular file; the error is logged and the call returns
    // normally.
    m_repo.provisionarExemplosEmBaixados(file("arquivo/baixados"));
    EXPECT_TRUE(capture.contains("Erro ao provisionar exemplos em baixados: "));
}
