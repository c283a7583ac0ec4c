// Packages come from catalogue feeds and other people's disks: every damaged or hostile one is
// refused with a Portuguese sentence, leaves no working folder behind and never takes the
// program down.

#include "core/log/log.h"
#include "data/models/booklet_limits.h"
#include "data/repositories/cordel_repository.h"
#include "data/repositories/repository_support.h"
#include "data/services/remote_catalog_service.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace trovaleza;
using test::folderNames;

namespace {

// A projeto.json nested `levels` deep in all: the root, "Capa", its "TemplateConfig" and then
// lists inside lists, as a hostile package would carry them.
QByteArray deepProjetoJson(int levels) {
    const int lists = levels - 3;
    return QByteArray(R"({"Capa":{"Titulo":"Fundo","TemplateConfig":{"x":)") +
           QByteArray(lists, '[') + QByteArray(lists, ']') + "}}}";
}

QByteArray deepPackage(int levels) {
    return zip::buildArchive({{"projeto.json", deepProjetoJson(levels)}});
}

// Texts of the libraries and the system that must never reach a poet.
const char* const kJargon[] = {
    "json.exception",   "parse_error", "Multi-disk", "archive",      "Is a directory",
    "Invalid argument", "CRC",         "libzip",     "No such file", "zip_"};

void expectNoJargon(const QString& message) {
    for (const char* word : kJargon)
        EXPECT_FALSE(message.contains(QLatin1String(word), Qt::CaseInsensitive))
            << message.toStdString();
}

class HostilePackages : public ::testing::Test {
protected:
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The message of the failed open, or "<sem erro>".
    QString openError(const QString& path, QString* detail = nullptr) {
        try {
            m_repo.abrirArquivoCrd(path);
        } catch (const Error& e) {
            if (detail)
                *detail = e.detail();
            return e.message();
        }
        return QStringLiteral("<sem erro>");
    }

    QTemporaryDir m_dir;  // storage folder
    QTemporaryDir m_temp; // working folders
    CordelRepository m_repo{test::sourceAssets(), m_temp.path()};
};

} // namespace

TEST_F(HostilePackages, NestingDeeperThanSixtyFourLevelsIsRefusedByOpenListingAndFeedScan) {
    const QByteArray hostile = deepPackage(100000);
    EXPECT_LT(hostile.size(), 1024) << "a tiny download";
    ASSERT_TRUE(test::writeFile(file("fundo.crd"), hostile));
    ASSERT_TRUE(test::writeFile(file("raso.crd"), deepPackage(64)));

    QString detail;
    const QString error = openError(file("fundo.crd"), &detail);
    EXPECT_EQ(error, "O arquivo projeto.json do pacote está corrompido: tem listas ou objetos "
                     "aninhados em mais de 64 níveis.");
    EXPECT_TRUE(folderNames(m_temp.path()).isEmpty()) << "the refused open's folder is gone";

    // 64 levels are still a booklet.
    const CordelModel raso = m_repo.abrirArquivoCrd(file("raso.crd"));
    EXPECT_EQ(raso.capa->titulo, "Fundo");
    ASSERT_TRUE(raso.capa->templateConfig);

    log::Capture log;
    QStringList titles;
    for (const CordelMetadata& card : m_repo.listLocalProjects(m_dir.path()))
        titles << card.titulo();
    EXPECT_TRUE(titles.contains("Fundo"));
    EXPECT_EQ(titles.count("Fundo"), 1) << "only the 64-level package has a card";
    EXPECT_FALSE(m_repo.peekCrdMetadata(file("fundo.crd")));
    EXPECT_TRUE(log.contains("64 níveis"));

    log.clear();
    const QList<RemoteCordelItem> items =
        CordelRemoteSourceService::scanFolder(m_dir.path(), "https://exemplo.org/feed");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].titulo, "Fundo");
    EXPECT_TRUE(log.contains("Erro ao ler .crd para feed (" + file("fundo.crd") + ")"));
    EXPECT_TRUE(log.contains("64 níveis"));
}

TEST_F(HostilePackages, DamagedPackagesAreRefusedWithAPortugueseSentenceAndLeaveNoFolder) {
    const QByteArray json = R"({"Capa":{"Titulo":"Bom","ImagemUrl":"assets/capa.png"}})";
    const QByteArray picture = QByteArray("pixels-da-capa-").repeated(40);
    const QByteArray good = zip::buildArchive(
        {{"projeto.json", json}, {"assets/capa.png", picture, zip::Compression::Store}});

    QByteArray multiVolume = good;
    multiVolume[multiVolume.size() - 22 + 4] = 1; // the end record's "number of this disk"
    QByteArray badCrc = good;
    badCrc[badCrc.indexOf("pixels-da-capa-") + 100] = 'X';

    struct Case {
        const char* name;
        QByteArray bytes;
        QString message; // the whole sentence, or its start followed by "*"
        bool detailKept; // the library's own text is there for the log
    };
    const Case cases[] = {
        {"bad JSON", zip::buildArchive({{"projeto.json", R"({"Capa":{"Titulo":"Bom"},)"}}),
         "O arquivo projeto.json do pacote está corrompido (linha 1, coluna 26).", true},
        {"wrong type", zip::buildArchive({{"projeto.json", R"({"Capa":{"Titulo":7}})"}}),
         "O arquivo projeto.json do pacote está corrompido: valor de tipo inválido na chave "
         "\"Titulo\": esperado texto.",
         false},
        {"multi-volume ZIP", multiVolume,
         "O pacote usa um formato de ZIP que o Trovaleza não lê (vários volumes).", true},
        {"content that fails its check", badCrc,
         "O pacote está danificado: em \"assets/capa.png\", o conteúdo não confere com o "
         "original.",
         true},
        {"a file where a folder is",
         zip::buildArchive({{"projeto.json", json}, {"assets/capa.png", picture}, {"assets", "x"}}),
         "O pacote está danificado: \"assets\" é ao mesmo tempo um arquivo e uma pasta.", false},
        {"a folder where a file is",
         zip::buildArchive({{"assets/capa.png", picture},
                            {"assets/capa.png/x.png", "x"},
                            {"projeto.json", json}}),
         "O pacote está danificado: \"assets/capa.png\" é ao mesmo tempo um arquivo e uma pasta.",
         false},
        {"a file where the folder of a picture named twice is",
         zip::buildArchive({{"projeto.json", json},
                            {"assets", "x"},
                            {"assets/./capa.png", picture},
                            {"assets/capa.png", picture}}),
         "O pacote está danificado: \"assets\" é ao mesmo tempo um arquivo e uma pasta.", false},
        {"a name that is the folder itself",
         zip::buildArchive({{"assets/capa.png", picture}, {"assets/.", "x"}}),
         "O pacote está danificado: \"assets/.\" é ao mesmo tempo um arquivo e uma pasta.", false},
        {"cut in half", good.left(good.size() / 2),
         "O pacote está danificado ou incompleto: ele começa como um arquivo ZIP, mas o final do "
         "arquivo está faltando ou estragado.",
         true},
        {"cut before its last bytes", good.left(good.size() - 10),
         "O pacote está danificado ou incompleto: ele começa como um arquivo ZIP, mas o final do "
         "arquivo está faltando ou estragado.",
         true},
        {"not a ZIP file at all", "Versos soltos, sem pacote nenhum.",
         "O arquivo não é um pacote do Trovaleza (não está no formato ZIP).", true},
        {"one picture under two names",
         zip::buildArchive(
             {{"projeto.json", json}, {"assets/./capa.png", picture}, {"assets/capa.png", "x"}}),
         "O pacote está danificado: \"assets/capa.png\" aparece duas vezes nele (também como "
         "\"assets/./capa.png\").",
         false},
        {"one picture under two names, the plain one first, beside their folder",
         zip::buildArchive({{"projeto.json", json},
                            {"assets/", {}, zip::Compression::Store, true},
                            {"assets/capa.png", picture},
                            {"assets/./capa.png", "x"}}),
         "O pacote está danificado: \"assets/capa.png\" aparece duas vezes nele (também como "
         "\"assets/./capa.png\").",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::writeFile(file("c.crd"), c.bytes));
        QString detail;
        const QString message = openError(file("c.crd"), &detail);
        if (c.message.endsWith('*'))
            EXPECT_TRUE(message.startsWith(c.message.chopped(1))) << message.toStdString();
        else
            EXPECT_EQ(message, c.message);
        expectNoJargon(message);
        EXPECT_EQ(!detail.isEmpty(), c.detailKept) << detail.toStdString();
        EXPECT_TRUE(folderNames(m_temp.path()).isEmpty()) << "no working folder left behind";
    }
    ASSERT_TRUE(test::writeFile(file("c.crd"), good));
    EXPECT_EQ(m_repo.abrirArquivoCrd(file("c.crd")).capa->titulo, "Bom") << "the fixture is sound";
}

// A package whose texts would take the window minutes to lay out is refused when it is read, on
// the worker that reads it, with the field named; the library shows no card for it.
TEST_F(HostilePackages, EnormousTextsAndEntryCountsAreRefusedBeforeAnythingIsLaidOut) {
    const std::string tenMegabytes(10 * 1024 * 1024, 'a');
    json::Json longTitle = {{"Capa", {{"Titulo", tenMegabytes}}}};
    json::Json page = {{"NumeroPagina", 1}, {"Texto", tenMegabytes}};
    json::Json longPage = {{"Paginas", json::Json::array({page})}};
    std::vector<zip::MemoryEntry> many = {{"projeto.json", R"({"Capa":{"Titulo":"Muitos"}})"}};
    for (int i = 0; i < 10000; ++i)
        many.push_back({QStringLiteral("audio_cache/%1.mp3").arg(i), "x"});

    const struct {
        const char* name;
        QByteArray package;
        QString message;
    } cases[] = {
        {"a 10 MB cover title", zip::buildArchive({{"projeto.json", json::dumpCompact(longTitle)}}),
         "O cordel não pode ser aberto: o título da capa tem 10.485.760 caracteres, "
         "e o limite é de 100.000."},
        {"a 10 MB page", zip::buildArchive({{"projeto.json", json::dumpCompact(longPage)}}),
         "O cordel não pode ser aberto: o texto da página 1 tem 10.485.760 "
         "caracteres, e o limite é de 100.000."},
        {"10 001 entries", zip::buildArchive(many),
         "O cordel não pode ser aberto: o pacote tem 10.001 entradas, e o limite é de 10.000."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::writeFile(file("enorme.crd"), c.package));
        EXPECT_EQ(openError(file("enorme.crd")), c.message);
        EXPECT_TRUE(folderNames(m_temp.path()).isEmpty()) << "no working folder left behind";
        EXPECT_FALSE(m_repo.peekCrdMetadata(file("enorme.crd")).has_value());
    }

    // Just under both limits: it opens whole.
    many.pop_back();
    many[0].data = json::dumpCompact(
        json::Json{{"Capa", {{"Titulo", std::string(kMaxCaracteresPorCampo, 'a')}}}});
    ASSERT_TRUE(test::writeFile(file("grande.crd"), zip::buildArchive(many)));
    const CordelModel cordel = m_repo.abrirArquivoCrd(file("grande.crd"));
    EXPECT_EQ(cordel.capa->titulo.size(), kMaxCaracteresPorCampo);
    EXPECT_TRUE(QFileInfo::exists(*cordel.baseDir + "/audio_cache/9998.mp3"));
    EXPECT_EQ(m_repo.peekCrdMetadata(file("grande.crd"))->titulo().size(), kMaxCaracteresPorCampo);
}

namespace {

// A booklet whose projeto.json holds exactly `bytes` bytes: a title, then spaces (the limit is on
// the bytes stored, and spaces cost a reader little).
QByteArray bookletOfBytes(qint64 bytes) {
    QByteArray json = R"({"Capa":{"Titulo":"Longo"}})";
    return json + QByteArray(bytes - json.size(), ' ');
}

// A booklet of `pages` pages of verses at the field limit.
CordelModel bookletOfLongPages(int pages) {
    const QString verse(kMaxCaracteresPorCampo, QLatin1Char('a'));
    PaginaList list;
    for (int i = 1; i <= pages; ++i)
        list.append(
            std::make_shared<const PaginaModel>(PaginaFields{.numeroPagina = i, .texto = verse}));
    return CordelModel::vazio().copyWith({.paginas = list});
}

} // namespace

// A booklet of thousands of long pages is refused from the size its package declares, before a
// byte of it is read; one at the limit opens. A save never writes one past the limit.
TEST_F(HostilePackages, TheWholeBookletIsRefusedPastItsLimitBeforeItIsRead) {
    ASSERT_TRUE(
        test::writeFile(file("grande.crd"),
                        zip::buildArchive({{"projeto.json", bookletOfBytes(kMaxBytesDoCordel)}})));
    EXPECT_EQ(m_repo.abrirArquivoCrd(file("grande.crd")).capa->titulo, "Longo");
    EXPECT_EQ(m_repo.peekCrdMetadata(file("grande.crd"))->titulo(), "Longo");

    ASSERT_TRUE(test::writeFile(
        file("enorme.crd"),
        zip::buildArchive({{"projeto.json", bookletOfBytes(kMaxBytesDoCordel + 1)}})));
    EXPECT_EQ(openError(file("enorme.crd")),
              "O cordel não pode ser aberto: o texto do cordel tem 16.000.001 bytes, e o limite é "
              "de 16.000.000 (16 MB).");
    EXPECT_TRUE(folderNames(m_temp.path()).isEmpty()) << "no working folder left behind";
    EXPECT_FALSE(m_repo.peekCrdMetadata(file("enorme.crd")).has_value());

    // A save that would write a booklet too large to open keeps the previous package.
    const QByteArray before = test::readFile(file("grande.crd"));
    try {
        m_repo.salvarPacote(bookletOfLongPages(161), file("grande.crd"), std::nullopt);
        ADD_FAILURE() << "the save went through";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("O cordel não foi salvo: o texto do cordel tem 16."))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().endsWith("e o limite é de 16.000.000 (16 MB). O arquivo anterior "
                                         "foi mantido."))
            << e.message().toStdString();
    }
    EXPECT_EQ(test::readFile(file("grande.crd")), before);
}
