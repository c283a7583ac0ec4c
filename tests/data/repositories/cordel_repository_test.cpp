/*
 * Tests how the repository saves a booklet's working folder as a ".crd" package and opens packages
 * into numbered working folders. The RepositoryTest fixture gives each test a folder for packages
 * and pictures, a folder for working folders and a repository built on both. errorOf turns a
 * thrown Error into its message, so cases can be compared as text. The tests cover how pictures
 * are gathered and renamed, refused saves, thumbnails, opening errors, recovery from leftovers,
 * hostile entries and paths, oversized archives, the shipped packages and stopping reads at
 * shutdown.
 */
#include "core/assets/asset_bundle.h"
#include "core/log/log.h"
#include "data/repositories/cordel_repository.h"
#include "data/repositories/repository_support.h"
#include "support/booklets.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace trovaleza;
using test::entryNames;
using test::folderNames;
using test::packageJson;

namespace {

class RepositoryTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QByteArray package(const std::vector<zip::MemoryEntry>& entries) const {
        return zip::buildArchive(entries);
    }
    // Returns the Error's message, or the "<sem erro>" sentinel when the call returns normally.
    // Other exception types pass through.
    template <typename F> QString errorOf(F&& call) const {
        try {
            call();
        } catch (const Error& e) {
            return e.message();
        }
        return QStringLiteral("<sem erro>");
    }

    QTemporaryDir m_dir;  // packages and pictures
    QTemporaryDir m_temp; // working folders
    // Members are built in declaration order, so m_temp exists before the repository receives its
    // path.
    CordelRepository m_repo{test::sourceAssets(), m_temp.path()};
};

QString str(const json::Json& v) {
    return json::fromStd(v.get<std::string>());
}

} // namespace

// The working folder holds files the booklet names and files it does not. Pictures come from three
// places: the folder itself, elsewhere on disk, and paths that leave the folder.
TEST_F(RepositoryTest, SaveCarriesEveryPictureAndReopensIntoANewWorkingFolder) {
    // A working folder as an earlier open left it, plus pictures picked from elsewhere.
    const QString base = file("trabalho");
    ASSERT_TRUE(test::writeFile(base + "/assets/capa.png", "capa-antiga"));
    ASSERT_TRUE(test::writeFile(base + "/thumb.png", "thumb-antiga"));
    ASSERT_TRUE(test::writeFile(base + "/audio_cache/a1.mp3", "audio"));
    // Sits in a sub-folder of audio_cache and is missing from the expected entries below, so it
    // must not be packaged.
    ASSERT_TRUE(test::writeFile(base + "/audio_cache/sub/nao.mp3", "x"));
    // No field names this picture, so it must be left out of the package.
    ASSERT_TRUE(test::writeFile(base + "/assets/esquecida.png", "nao nomeada"));
    ASSERT_TRUE(test::writeFile(file("segredo.png"), "fora da pasta"));
    const QString logo = file("escolhidas/logo.png");
    // This picture shares the name capa.png with the cover picture, so the package stores it as
    // assets/capa_2.png.
    const QString otherCapa = file("escolhidas/capa.png"); // same file name, different picture
    const QString pagina = file("escolhidas/pagina.jpg");
    ASSERT_TRUE(test::writeFile(logo, "logo"));
    ASSERT_TRUE(test::writeFile(otherCapa, "outra capa"));
    ASSERT_TRUE(test::writeFile(pagina, "pagina"));
    const QString frame = QStringLiteral("assets/images/frames/borda_cordel_3.png");

    CordelModel cordel = CordelModel::vazio();
    auto bloco = CapaBlocoModel::novaImagem(120.0)->copyWith({.imagemUrl = otherCapa});
    cordel = cordel.copyWith({
        .capa = cordel.capa->copyWith(
            {.imagemUrl = QStringLiteral("assets/capa.png"),
             .bordaUrl = frame,
             .tipoDiagramacao = QStringLiteral("flexivel"),
             .linhasFlexiveis = LinhasFlexiveis{CapaLinhaModel::simples(bloco)}}),
        .paginas =
            PaginaList{test::pagina(PaginaFields{.imagemUrl = pagina}),
                       test::pagina(PaginaFields{.imagemUrl = pagina}),
                       test::pagina(PaginaFields{.imagemUrl = QStringLiteral("../segredo.png")})},
        .contraCapa = cordel.contraCapa->copyWith(
            {.imagemLogoUrl = logo, .imagensApoioUrl = file("escolhidas/sumiu.png")}),
        .baseDir = base,
    });

    // The save must create the missing folders.
    const QString target = file("novo/sub/meu.cordel.crd"); // folder does not exist yet
    log::Capture capture;
    m_repo.salvarPacote(cordel, target, std::nullopt);

    EXPECT_TRUE(capture.contains("Pacote .crd gerado com sucesso em: " + target));
    EXPECT_EQ(folderNames(file("novo/sub")), QStringList{"meu.cordel.crd"});
    EXPECT_TRUE(folderNames(m_temp.path()).isEmpty()); // save work folder removed
    // The same page picture named twice is stored once. Unnamed files and the sub-folder sound are
    // absent.
    EXPECT_EQ(entryNames(target),
              (QStringList{"assets/", "assets/capa.png", "assets/capa_2.png", "assets/logo.png",
                           "assets/pagina.jpg", "audio_cache/", "audio_cache/a1.mp3",
                           "projeto.json", "thumb.png"}));

    const json::Json root = packageJson(target);
    EXPECT_EQ(str(root["Capa"]["ImagemUrl"]), "assets/capa.png");
    EXPECT_EQ(str(root["Capa"]["BordaUrl"]), frame);
    EXPECT_EQ(str(root["Capa"]["LinhasFlexiveis"][0]["Blocos"][0]["ImagemUrl"]),
              "assets/capa_2.png");
    EXPECT_EQ(str(root["Paginas"][0]["ImagemUrl"]), "assets/pagina.jpg");
    EXPECT_EQ(str(root["Paginas"][1]["ImagemUrl"]), "assets/pagina.jpg");
    EXPECT_EQ(str(root["Paginas"][2]["ImagemUrl"]), ""); // outside the working folder
    EXPECT_EQ(str(root["ContraCapa"]["ImagemLogoUrl"]), "assets/logo.png");
    EXPECT_EQ(str(root["ContraCapa"]["ImagensApoioUrl"]), ""); // picked elsewhere, gone since
    // Replacing values keeps the writer's key order.
    json::Json expected = cordel.toJson();
    std::vector<std::string> keys, expectedKeys;
    for (auto it = root["Capa"].begin(); it != root["Capa"].end(); ++it)
        keys.push_back(it.key());
    for (auto it = expected["Capa"].begin(); it != expected["Capa"].end(); ++it)
        expectedKeys.push_back(it.key());
    EXPECT_EQ(keys, expectedKeys);

    const CordelModel opened = m_repo.abrirArquivoCrd(target);
    ASSERT_TRUE(opened.baseDir && opened.path);
    EXPECT_EQ(*opened.path, target);
    const QString work = *opened.baseDir;
    // The open extracts into a new folder under m_temp with a numeric name, and neither group nor
    // others can read it.
    EXPECT_EQ(QFileInfo(work).absolutePath(), QDir(m_temp.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(work).fileName().contains(QRegularExpression("^[0-9]+$")));
    EXPECT_EQ(QFileInfo(work).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(test::readFile(work + "/" + *opened.capa->imagemUrl), QByteArray("capa-antiga"));
    EXPECT_EQ(
        test::readFile(work + "/" + *(*opened.capa->linhasFlexiveis)[0]->blocos[0]->imagemUrl),
        QByteArray("outra capa"));
    EXPECT_EQ(test::readFile(work + "/thumb.png"), QByteArray("thumb-antiga"));
    EXPECT_EQ(test::readFile(work + "/audio_cache/a1.mp3"), QByteArray("audio"));
    // The booklet's JSON is read, not extracted into the working folder. Pictures nothing names
    // are not extracted either.
    EXPECT_FALSE(QFileInfo::exists(work + "/projeto.json"));
    EXPECT_FALSE(QFileInfo::exists(work + "/assets/esquecida.png"));

    // A second open takes another folder; a given thumbnail replaces the old one.
    const CordelModel again = m_repo.abrirArquivoCrd(target);
    EXPECT_NE(*again.baseDir, work);
    EXPECT_EQ(*again.path, target);
    // Saving with a thumbnail replaces thumb.png, and no extra file appears next to the target.
    m_repo.salvarPacote(opened, target, QByteArray("thumb-nova"));
    EXPECT_EQ(folderNames(file("novo/sub")), QStringList{"meu.cordel.crd"});
    const zip::ZipReader reader = zip::ZipReader::fromFile(target);
    EXPECT_EQ(reader.read(reader.indexOf("thumb.png")), QByteArray("thumb-nova"));
    // Pictures are stored uncompressed, while projeto.json is compressed.
    EXPECT_TRUE(reader.entry(reader.indexOf("assets/capa.png")).stored);
    EXPECT_FALSE(reader.entry(reader.indexOf("projeto.json")).stored);
}

// A save never reports success for a package that lacks what the booklet refers to, and a
// refused save leaves the previous package byte for byte.
TEST_F(RepositoryTest, PicturesGoneFromTheWorkingFolderComeFromThePackageOrTheSaveIsRefused) {
    // Each case opens the package, deletes its working folder and saves again. The picture must
    // then come from the package the booklet was opened from, or the save is refused.
    const QString original = file("cordel.crd");
    const QString base = file("trabalho");
    ASSERT_TRUE(test::writeFile(base + "/assets/capa.png", "capa"));
    m_repo.salvarPacote(test::bookletWithCoverPicture(base, "assets/capa.png"), original,
                        QByteArray("thumb"));

    struct Case {
        const char* name;
        bool keepPath;      // the booklet still knows the package it was opened from
        const char* target; // relative to the test folder
        bool refused;
    };
    const Case cases[] = {
        {"saved in place", true, "cordel.crd", false},
        {"saved as a new file", true, "copia.crd", false},
        {"no package to take it from", false, "cordel.crd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CordelModel opened = m_repo.abrirArquivoCrd(original);
        // Stands for another program that deleted the working folder.
        ASSERT_TRUE(QDir(*opened.baseDir).removeRecursively()); // another program cleaned up
        if (!c.keepPath)
            opened = opened.copyWith({.clearPath = true});
        const QString target = file(c.target);
        const QByteArray before = test::readFile(target);
        // An empty brace means no thumbnail, so the package keeps its own.
        const QString message = errorOf([&] { m_repo.salvarPacote(opened, target, {}); });
        if (c.refused) {
            EXPECT_TRUE(message.startsWith("O cordel não foi salvo: a imagem \"assets/capa.png\""))
                << message.toStdString();
            EXPECT_EQ(test::readFile(target), before);
            // copia.crd is present because the second case wrote it. The refused save adds nothing
            // beside it.
            EXPECT_EQ(folderNames(m_dir.path()), (QStringList{"copia.crd", "cordel.crd",
                                                              "trabalho"}));
            continue;
        }
        EXPECT_EQ(message, "<sem erro>");
        const zip::ZipReader reader = zip::ZipReader::fromFile(target);
        EXPECT_EQ(reader.read(reader.indexOf("assets/capa.png")), QByteArray("capa"));
        EXPECT_EQ(reader.read(reader.indexOf("thumb.png")), QByteArray("thumb"));
        EXPECT_EQ(str(packageJson(target)["Capa"]["ImagemUrl"]), "assets/capa.png");
    }
    // The working folders from the opens were deleted above, so an empty folder shows the saves
    // left none behind.
    EXPECT_TRUE(folderNames(m_temp.path()).isEmpty());
}

TEST_F(RepositoryTest, AFolderNamedAsTheTargetIsRefusedAndLeftAsItIs) {
    const QString target = file("x.crd");
    // A folder with a file inside stands where the package would go.
    ASSERT_TRUE(test::writeFile(target + "/meu.txt", "da pessoa"));
    const QString message = errorOf([&] {
        m_repo.salvarPacote(test::bookletWithCoverPicture({}, {}), target, QByteArray("t"));
    });
    EXPECT_TRUE(message.startsWith("Já existe uma pasta com esse nome: " + target))
        << message.toStdString();
    // The folder and its file stay, and no temporary package or ".bak" appears next to them.
    EXPECT_EQ(folderNames(m_dir.path()), QStringList{"x.crd"});
    EXPECT_EQ(folderNames(target), QStringList{"meu.txt"});
    EXPECT_TRUE(folderNames(m_temp.path()).isEmpty());
}

// An autosave makes no thumbnail: the package keeps the one the last full save wrote, also for a
// booklet whose working folder never had one (a new booklet saved for the first time).
TEST_F(RepositoryTest, ASaveWithoutAThumbnailKeepsThePackagesThumbnail) {
    // A new booklet starts with no thumbnail in its working folder. Only the first save gives one.
    const QString target = file("novo.crd");
    CordelModel fresh = m_repo.abrirCrdDosAssets();
    QFile::remove(*fresh.baseDir + "/thumb.png");
    m_repo.salvarPacote(fresh, target, QByteArray("miniatura"));
    fresh = fresh.copyWith({.path = target});
    // Two autosaves in a row, so the second one keeps a thumbnail taken from a package that was
    // itself written by an autosave.
    for (int autosave = 0; autosave < 2; ++autosave) {
        m_repo.salvarPacote(fresh, target, std::nullopt);
        const zip::ZipReader reader = zip::ZipReader::fromFile(target);
        ASSERT_GE(reader.indexOf("thumb.png"), 0);
        EXPECT_EQ(reader.read(reader.indexOf("thumb.png")), QByteArray("miniatura"));
    }
}

TEST_F(RepositoryTest, OpeningReadsDotSegmentsAndClearsPicturesThePackageLacks) {
    json::Json doc = test::bookletWithCoverPicture({}, "assets/capa.png").toJson();
    doc["ContraCapa"]["ImagemLogoUrl"] = "assets/nao_existe.png";
    const QString path = file("pontos.crd");
    // Entry names with "./" segments must open as their plain paths.
    ASSERT_TRUE(test::writeFile(
        path, package({{.name = "./projeto.json", .data = json::dumpCompact(doc)},
                       {.name = "./assets/capa.png", .data = "capa"},
                       {.name = "assets/./outra.png", .data = "outra"}})));
    log::Capture capture;
    const CordelModel opened = m_repo.abrirArquivoCrd(path);
    EXPECT_EQ(*opened.capa->imagemUrl, "assets/capa.png");
    EXPECT_EQ(test::readFile(*opened.baseDir + "/assets/capa.png"), QByteArray("capa"));
    EXPECT_EQ(test::readFile(*opened.baseDir + "/assets/outra.png"), QByteArray("outra"));
    // The logo names a picture the package lacks. The open clears it and logs that, so the later
    // save is not refused.
    EXPECT_EQ(opened.contraCapa->imagemLogoUrl.value_or(QString()), QString());
    EXPECT_TRUE(capture.contains("Imagem ausente do pacote ignorada: assets/nao_existe.png"));
    // ... so the booklet saves again without refusing.
    m_repo.salvarPacote(opened, path, std::nullopt);
}

TEST_F(RepositoryTest, OpeningFailuresCarryTheirMessages) {
    ASSERT_TRUE(test::writeFile(file("vazio.crd"), {}));
    ASSERT_TRUE(test::writeFile(file("texto.crd"), "não é zip"));
    ASSERT_TRUE(test::writeFile(file("semjson.crd"), package({{"thumb.png", "x"}})));
    ASSERT_TRUE(test::writeFile(file("utf8.crd"),
                                package({{"projeto.json", "{\"DocLocal\":\"\xc3\x28\"}"}})));
    ASSERT_TRUE(test::writeFile(file("lista.crd"), package({{"projeto.json", "[]"}})));
    ASSERT_TRUE(
        test::writeFile(file("tipo.crd"), package({{"projeto.json", R"({"IsTemplate":"sim"})"}})));
    struct Case {
        const char* name;
        QString message; // the whole message, or its start followed by "*"
    };
    // "*" accepts any error. The JSON root being a list, or a field having the wrong type, only
    // has to fail.
    const Case cases[] = {
        {"nenhum.crd",
         "O arquivo de cordel não foi encontrado ou está vazio: " + file("nenhum.crd")},
        {"vazio.crd", "O arquivo de cordel não foi encontrado ou está vazio: " + file("vazio.crd")},
        {"texto.crd", "O arquivo não é um pacote do Trovaleza (não está no formato ZIP)."},
        {"semjson.crd", "Arquivo projeto.json não encontrado no pacote .crd."},
        {"utf8.crd", "O arquivo projeto.json não está codificado em UTF-8 válido."},
        {"lista.crd", "*"},
        {"tipo.crd", "*"},
    };
    for (const Case& c : cases) {
        const QString got = errorOf([&] { m_repo.abrirArquivoCrd(file(c.name)); });
        EXPECT_NE(got, "<sem erro>") << c.name;
        if (c.message != "*") {
            EXPECT_EQ(got, c.message) << c.name;
        }
    }
    // A failed open must not change the empty file.
    EXPECT_EQ(QFileInfo(file("vazio.crd")).size(), 0);
}

// A damaged or missing package is restored from a leftover only when that leftover holds a
// booklet.
TEST_F(RepositoryTest, OpeningRestoresFromLeftoversThatHoldABooklet) {
    m_repo.salvarPacote(test::bookletWithCoverPicture({}, {}, "Antigo"), file("ref.crd"),
                        std::nullopt);
    const QByteArray good = test::readFile(file("ref.crd"));

    // Missing package, ".bak" present: copied back, ".bak" stays.
    ASSERT_TRUE(test::writeFile(file("a.crd.bak"), good));
    log::Capture capture;
    const CordelModel a = m_repo.abrirArquivoCrd(file("a.crd"));
    EXPECT_EQ(a.capa->titulo, "Antigo");
    EXPECT_EQ(*a.path, file("a.crd"));
    EXPECT_EQ(test::readFile(file("a.crd")), good);
    EXPECT_TRUE(QFileInfo::exists(file("a.crd.bak")));
    EXPECT_TRUE(capture.contains("Auto-Recovery ativado: Restaurando " + file("a.crd.bak") +
                                 " para " + file("a.crd")));

    // Empty package; a temporary package that failed verification (no booklet inside) is
    // passed over for the one that holds a booklet.
    ASSERT_TRUE(test::writeFile(file("b.crd"), {}));
    // A temporary package without projeto.json is skipped, while the one holding a booklet is
    // used. The skipped leftover is not touched.
    const QByteArray noJson = package({{"thumb.png", "x"}});
    ASSERT_TRUE(test::writeFile(file("b.crd.new_1000.tmp"), noJson));
    ASSERT_TRUE(test::writeFile(file("b.crd.new_2000.tmp"), good));
    EXPECT_EQ(m_repo.abrirArquivoCrd(file("b.crd")).capa->titulo, "Antigo");
    EXPECT_EQ(test::readFile(file("b.crd")), good);
    EXPECT_EQ(test::readFile(file("b.crd.new_1000.tmp")), noJson);

    // Only unusable leftovers: nothing is restored over the empty package.
    ASSERT_TRUE(test::writeFile(file("c.crd"), {}));
    // Neither leftover holds a booklet, so the open fails with the same message as for a missing
    // package and the empty file stays empty.
    ASSERT_TRUE(test::writeFile(file("c.crd.tmp"), noJson));
    ASSERT_TRUE(test::writeFile(file("c.crd.bak"), "lixo"));
    EXPECT_EQ(errorOf([&] { m_repo.abrirArquivoCrd(file("c.crd")); }),
              "O arquivo de cordel não foi encontrado ou está vazio: " + file("c.crd"));
    EXPECT_EQ(QFileInfo(file("c.crd")).size(), 0);
}

TEST_F(RepositoryTest, HostileEntriesAndPicturePathsStayInsideTheWorkingFolder) {
    // Six picture fields point outside the working folder in various forms. Only BordaUrl
    // "assets\ok.png" names an entry inside it.
    const QByteArray json =
        R"({"Capa":{"Titulo":"T","ImagemUrl":"/etc/passwd","BordaUrl":"assets\\ok.png"},)"
        R"("ContraCapa":{"ImagemLogoUrl":"..\\..\\x.png","ImagensApoioUrl":"C:\\x.png",)"
        R"("BordaUrl":"\\\\host\\share\\x.png"},)"
        R"("Paginas":[{"ImagemUrl":"assets/../../y.png"},{"ImagemUrl":"//host/z.png"}]})";
    // Seven entries are refused: parent segments, an absolute path, a drive letter, backslash
    // forms, a network share and a name the working folder uses for itself. "assets\ok.png" is
    // read as assets/ok.png.
    ASSERT_TRUE(
        test::writeFile(file("mau.crd"), package({{"../fora.txt", "x"},
                                                  {"assets/../../fora2.txt", "x"},
                                                  {"/tmp/abs_trovaleza.txt", "x"},
                                                  {"C:/x.txt", "x"},
                                                  {"..\\win.txt", "x"},
                                                  {"\\\\host\\x.txt", "x"},
                                                  {"assets\\ok.png", "ok"},
                                                  {".trovaleza.lock", "x"},
                                                  {"assets/", {}, zip::Compression::Deflate, true},
                                                  {"projeto.json", json}})));

    log::Capture capture;
    const CordelModel cordel = m_repo.abrirArquivoCrd(file("mau.crd"));
    const QString work = *cordel.baseDir;
    EXPECT_EQ(folderNames(m_temp.path()), QStringList{QFileInfo(work).fileName()});
    // ".trovaleza.lock" is there because the working folder creates it, not because it came from
    // the package.
    EXPECT_EQ(folderNames(work), (QStringList{".trovaleza.lock", "assets"})); // the folder's own
    EXPECT_EQ(folderNames(work + "/assets"), QStringList{"ok.png"});
    EXPECT_EQ(folderNames(m_dir.path()), QStringList{"mau.crd"});
    EXPECT_FALSE(QFileInfo::exists("/tmp/abs_trovaleza.txt"));
    EXPECT_EQ(capture.lines().filter("Entrada insegura ignorada no pacote").size(), 7);

    EXPECT_EQ(*cordel.capa->imagemUrl, "");
    EXPECT_EQ(*cordel.capa->bordaUrl, "assets/ok.png");
    EXPECT_EQ(*cordel.contraCapa->imagemLogoUrl, "");
    EXPECT_EQ(*cordel.contraCapa->imagensApoioUrl, "");
    EXPECT_EQ(*cordel.contraCapa->bordaUrl, "");
    EXPECT_EQ(*cordel.paginas->at(0)->imagemUrl, "");
    EXPECT_EQ(*cordel.paginas->at(1)->imagemUrl, "");
    // Each of the six refused paths is logged once and its field is cleared.
    EXPECT_EQ(capture.lines().filter("Caminho de imagem inseguro ignorado no pacote").size(), 6);
}

TEST_F(RepositoryTest, AbsurdUnpackedSizeIsRefusedBeforeExtracting) {
    QByteArray bytes =
        package({{"projeto.json", "{}"}, {"assets/grande.png", QByteArray(1000, 'a')}});
    // Declare an uncompressed size of 3 GiB for the picture in the central directory.
    const int cd = bytes.lastIndexOf("PK\x01\x02");
    ASSERT_GT(cd, 0);
    const quint32 huge = 3u * 1024 * 1024 * 1024;
    // Offset 24 of a central directory header is the 4-byte little-endian uncompressed size. 3 GiB
    // is above the 2 GiB limit that the message names.
    for (int i = 0; i < 4; ++i)
        bytes[cd + 24 + i] = char((huge >> (8 * i)) & 0xff);
    ASSERT_TRUE(test::writeFile(file("bomba.crd"), bytes));
    EXPECT_EQ(errorOf([&] { m_repo.abrirArquivoCrd(file("bomba.crd")); }),
              "O pacote .crd é grande demais para ser aberto: mais de 2 GiB descompactados.");
    // No working folder remains after the refusal.
    EXPECT_TRUE(folderNames(m_temp.path()).isEmpty());
}

// A new booklet has no package path but does have a working folder. Its contents match the blank
// model with one page.
TEST_F(RepositoryTest, NewBookletComesFromTheShippedBlankPackage) {
    const CordelModel cordel = m_repo.abrirCrdDosAssets();
    EXPECT_FALSE(cordel.path.has_value());
    ASSERT_TRUE(cordel.baseDir.has_value());
    EXPECT_TRUE(QFileInfo(*cordel.baseDir).isDir());
    EXPECT_FALSE(cordel.isTemplate);
    ASSERT_EQ(cordel.paginas->size(), 1);
    EXPECT_EQ(cordel.paginas->at(0)->templateId, "pagina_modelo_1");
    EXPECT_EQ(cordel.capa->titulo, CordelModel::vazio().capa->titulo);

    QTemporaryDir assets;
    ASSERT_TRUE(test::writeFile(assets.filePath("assets/templates/Novo_Cordel.crd"),
                                package({{"thumb.png", "x"}})));
    // The repository reads a template from an asset bundle that lacks projeto.json. The message
    // names the template, not a package.
    CordelRepository broken(std::make_shared<FolderAssetBundle>(assets.path()), m_temp.path());
    EXPECT_EQ(errorOf([&] { broken.abrirCrdDosAssets(); }),
              "Arquivo projeto.json não encontrado no template.");
}

TEST_F(RepositoryTest, ShippedExampleIsAValidPackageWithPagesAndThumbnail) {
    const QString example =
        QStringLiteral(TROVALEZA_SOURCE_DIR) + "/assets/example/Trovaleza_ontem_hoje_e_sempre.crd";
    const CordelModel cordel = m_repo.abrirArquivoCrd(example);
    EXPECT_GE(cordel.paginas->size(), 3);
    EXPECT_LE(cordel.paginas->size(), 4);
    for (const PaginaPtr& p : *cordel.paginas)
        EXPECT_FALSE(p->texto.trimmed().isEmpty());
    const auto card = m_repo.peekCrdMetadata(example);
    ASSERT_TRUE(card && card->thumbnail());
    // The thumbnail must begin with the PNG signature bytes.
    EXPECT_TRUE(card->thumbnail()->startsWith("\x89PNG"));
}

// When the program ends, an open still extracting gives up, and nothing reads for the screens any
// more; a save still writes its package to the end.
TEST_F(RepositoryTest, ReadsGiveUpWhenTheProgramEndsButSavesDoNot) {
    // With 5000 sound entries, extraction takes long enough to be caught while it is running.
    std::vector<zip::MemoryEntry> entries = {{"projeto.json", R"({"Capa":{"Titulo":"Peleja"}})"}};
    for (int i = 0; i < 5000; ++i)
        entries.push_back({QStringLiteral("audio_cache/%1.mp3").arg(i), "som"});
    ASSERT_TRUE(test::writeFile(file("peleja.crd"), package(entries)));
    // Reads are stopped for every repository, so the guard turns them back on even if an assertion
    // ends the test early.
    const auto resume = qScopeGuard([] { CordelRepository::resumeReads(); });

    QString message;
    std::thread opening(
        [&] { message = errorOf([&] { m_repo.abrirArquivoCrd(file("peleja.crd")); }); });
    // The open is extracting: its working folder holds the first sounds.
    const bool extracting = test::waitUntil(
        [&] {
            const QStringList folders = folderNames(m_temp.path());
            return !folders.isEmpty() &&
                   QFileInfo::exists(m_temp.filePath(folders.first() + "/audio_cache/0.mp3"));
        },
        60000);
    // Stops reads while the other thread is extracting. The join then waits for that open to give
    // up.
    CordelRepository::abandonReads();
    opening.join();
    ASSERT_TRUE(extracting);
    EXPECT_EQ(message.toStdString(),
              "A leitura do pacote foi interrompida: o programa está sendo encerrado.");
    // The open that gave up removes its working folder.
    EXPECT_TRUE(folderNames(m_temp.path()).isEmpty()) << "the working folder went with the open";

    // While reads are stopped, these screen reads return nothing instead of throwing.
    EXPECT_FALSE(m_repo.peekCrdMetadata(file("peleja.crd")).has_value());
    EXPECT_TRUE(m_repo.listLocalProjects(m_dir.path()).empty());
    EXPECT_FALSE(m_repo.readThumbnail(file("peleja.crd")).has_value());

    // The save reads the replaced package for what the booklet names and checks what it wrote.
    const QString picture = file("capa.png");
    ASSERT_TRUE(test::writeFile(picture, QByteArray("pixels").repeated(1000)));
    // The save runs while reads are still stopped and must complete anyway.
    m_repo.salvarPacote(test::bookletWithCoverPicture({}, picture, "Salvo"), file("salvo.crd"),
                        QByteArray("miniatura"));
    // Only after resumeReads can the saved package be opened and peeked again.
    CordelRepository::resumeReads();
    const CordelModel salvo = m_repo.abrirArquivoCrd(file("salvo.crd"));
    EXPECT_EQ(salvo.capa->titulo, "Salvo");
    EXPECT_EQ(test::readFile(*salvo.baseDir + "/" + *salvo.capa->imagemUrl),
              QByteArray("pixels").repeated(1000));
    EXPECT_EQ(m_repo.peekCrdMetadata(file("peleja.crd"))->titulo(), "Peleja");
}
