#include "core/log/log.h"
#include "data/models/cordel_model.h"
#include "data/services/remote_catalog_service.h"
#include "data/services/zip/zip_archive.h"
#include "loopback_http_server.h"
#include "support/test_support.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>

using namespace trovaleza;
using test::LoopbackHttpServer;
using Service = CordelRemoteSourceService;

namespace trovaleza {
void PrintTo(const RemoteCordelItem& item, std::ostream* out) {
    *out << json::dumpCompact(item.toJson()).toStdString();
}
} // namespace trovaleza

namespace {

// A real package: projeto.json of the empty booklet, changed by `edit`.
QByteArray package(const std::function<void(json::Json&)>& edit = {}) {
    json::Json doc = CordelModel::vazio().toJson();
    if (edit)
        edit(doc);
    return zip::buildArchive({{.name = "projeto.json", .data = json::dumpCompact(doc)},
                              {.name = "thumb.png", .data = QByteArray("png")}});
}

QByteArray feedText(const QList<RemoteCordelItem>& items) {
    return Service::generateFeedJson(items, "Feed", "").toUtf8();
}

Service service(Service::Limits limits = {}) {
    auto client = std::make_shared<QNetworkAccessManager>();
    client->setProxy(QNetworkProxy::NoProxy);
    return Service(client, limits);
}

Service::Limits shortLimits() {
    return {.feedTimeout = std::chrono::milliseconds(300),
            .downloadTimeout = std::chrono::milliseconds(300)};
}

struct Progress {
    QStringList messages;
    QList<double> fractions;
    Service::ProgressCallback callback() {
        return [this](const QString& message, double fraction) {
            messages.append(message);
            fractions.append(fraction);
        };
    }
};

SyncResult sync(const Service& s, const QString& storage, const QStringList& addresses,
                Progress* progress = nullptr) {
    return QCoro::waitFor(
        s.sincronizarFontes(storage, addresses, progress ? progress->callback() : nullptr));
}

// QCoro::waitFor never returns when the task throws: catch inside a coroutine instead.
QCoro::Task<QString> syncFailure(const Service& s, QString storage, QStringList addresses) {
    try {
        co_await s.sincronizarFontes(storage, addresses, nullptr);
    } catch (const Error& e) {
        co_return e.message();
    }
    co_return QString();
}

// Every entry below `folder`, hidden ones included, as paths relative to it.
QStringList allEntries(const QString& folder) {
    QStringList names;
    QDir dir(folder);
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        names.append(info.fileName());
    return names;
}

class CatalogueTest : public ::testing::Test {
protected:
    QTemporaryDir storage;
    LoopbackHttpServer server;
    QString baixados() const { return storage.filePath("baixados"); }
};

} // namespace

TEST_F(CatalogueTest, DownloadsEveryListedPackageThenReportsThemAsPresent) {
    const QByteArray first = package();
    const QByteArray second = package([](json::Json& d) { d["DocTitulo"] = "Segundo"; });
    server.serve("/a.crd", first);
    server.serve("/baixar", second);
    server.serve("/feed.json",
                 feedText({{.titulo = "Primeiro", .url = server.url("/a.crd")},
                           {.id = "seg", .titulo = "Segundo", .url = server.url("/baixar")}}));
    const Service s = service();

    Progress progress;
    const SyncResult run =
        sync(s, storage.path(), {"  " + server.url("/feed.json") + " "}, &progress);
    EXPECT_EQ(run.downloadedCount, 2);
    EXPECT_EQ(run.existingCount, 0);
    EXPECT_TRUE(run.warnings.isEmpty()) << run.warnings.join('\n').toStdString();
    EXPECT_EQ(allEntries(baixados()), QStringList({"a.crd", "seg.crd"}));
    EXPECT_EQ(test::readFile(baixados() + "/a.crd"), first);
    EXPECT_EQ(test::readFile(baixados() + "/seg.crd"), second);
    EXPECT_EQ(progress.messages,
              QStringList({"Lendo fonte 1/1...", "Baixando: Primeiro (1/2)...",
                           "Baixando: Segundo (2/2)...", "Sincronização concluída!"}));
    const QList<double> fractions{0.0, 0.3, 0.65, 1.0};
    ASSERT_EQ(progress.fractions.size(), fractions.size());
    for (qsizetype i = 0; i < fractions.size(); ++i)
        EXPECT_DOUBLE_EQ(progress.fractions[i], fractions[i]);

    // A package already there counts as present; an empty or torn leftover is fetched again.
    for (const QByteArray& leftover : {QByteArray(), QByteArray("PK\x03\x04 torn"),
                                       first.left(first.size() - 10)}) {
        ASSERT_TRUE(test::writeFile(baixados() + "/a.crd", leftover));
        const qsizetype requestsBefore = server.requested().size();
        progress = {};
        const SyncResult again = sync(s, storage.path(), {server.url("/feed.json")}, &progress);
        EXPECT_EQ(again.downloadedCount, 1);
        EXPECT_EQ(again.existingCount, 1);
        EXPECT_EQ(test::readFile(baixados() + "/a.crd"), first);
        EXPECT_EQ(test::readFile(baixados() + "/seg.crd"), second);
        EXPECT_EQ(server.requested().mid(requestsBefore), QStringList({"/feed.json", "/a.crd"}));
        EXPECT_EQ(progress.messages[2], "Cordel já existe: Segundo");
    }
}

// What arrives is kept only when it opens as a package; the next run asks again.
TEST_F(CatalogueTest, DownloadsThatAreNotPackagesAreRefusedAndFetchedAgainNextTime) {
    const QByteArray good = package();
    struct Case {
        const char* path;
        LoopbackHttpServer::Route route;
    };
    const Case cases[] = {
        {"/vazio.crd", {.body = {}}},
        {"/pagina.crd", {.body = "<html><body>Página não encontrada</body></html>",
                         .headers = {{"Content-Type", "text/html"}}}},
        {"/cortado.crd", {.body = good.left(good.size() / 2)}}, // complete as HTTP, not as ZIP
        {"/sem-projeto.crd", {.body = zip::buildArchive({{.name = "thumb.png", .data = "png"}})}},
        {"/desvio.crd", {.status = 302, .headers = {{"Location", "/feed.json"}}}},
    };
    QList<RemoteCordelItem> items;
    for (const Case& c : cases) {
        server.route(c.path, c.route);
        items.append({.titulo = QString::fromLatin1(c.path), .url = server.url(c.path)});
    }
    server.serve("/feed.json", feedText(items));

    const SyncResult run = sync(service(), storage.path(), {server.url("/feed.json")});
    EXPECT_EQ(run.downloadedCount, 0);
    ASSERT_EQ(run.warnings.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < run.warnings.size(); ++i)
        EXPECT_EQ(run.warnings[i], QStringLiteral("Erro ao baixar \"%1\": o arquivo recebido não "
                                                  "é um pacote de cordel (.crd)")
                                       .arg(QString::fromLatin1(cases[i].path)));
    EXPECT_TRUE(allEntries(baixados()).isEmpty()) << allEntries(baixados()).join(' ').toStdString();

    for (const Case& c : cases)
        server.serve(c.path, good);
    const SyncResult again = sync(service(), storage.path(), {server.url("/feed.json")});
    EXPECT_EQ(again.downloadedCount, qsizetype(std::size(cases)));
    EXPECT_TRUE(again.warnings.isEmpty()) << again.warnings.join('\n').toStdString();
}

// A feed of 100,000 packages: read without stalling the window, and the items it cannot fetch
// summed up in one warning.
TEST_F(CatalogueTest, AHugeFeedIsReadOffTheWindowThreadWithOneWarningForItsRefusedItems) {
    QList<RemoteCordelItem> items;
    items.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        items.append({.id = QString::number(i),
                      .titulo = QStringLiteral("Cordel %1").arg(i),
                      .autores = {QStringLiteral("Autora")},
                      .url = QStringLiteral("ftp://exemplo.org/cordel_%1.crd").arg(i)});
    server.serve("/grande.json", feedText(items));
    const Service s = service();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    tick.start(5);
    const SyncResult run = sync(s, storage.path(), {server.url("/grande.json")});
    tick.stop();
    EXPECT_EQ(run.warnings,
              QStringList({"100000 cordéis do feed foram ignorados: endereço não suportado (use "
                           "http ou https). O primeiro é \"Cordel 0\"."}));
    EXPECT_LT(longest, 2000) << "the event loop stood still for " << longest << " ms";
    EXPECT_TRUE(allEntries(baixados()).isEmpty());
}

TEST_F(CatalogueTest, AFeedNestedTooDeepIsRefusedWithAPortugueseWarning) {
    server.serve("/fundo.json",
                 "{\"cordeis\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}");
    const SyncResult run = sync(service(), storage.path(), {server.url("/fundo.json")});
    ASSERT_EQ(run.warnings.size(), 1);
    EXPECT_EQ(run.warnings[0], "Erro na fonte " + server.url("/fundo.json") +
                                   ": O feed está corrompido: tem listas ou objetos aninhados em "
                                   "mais de 64 níveis.");
}

TEST_F(CatalogueTest, MergesFeedsInOrderAndTurnsEachFailureIntoAWarning) {
    server.serve("/ok.json", feedText({{.titulo = "Bom", .url = server.url("/bom.crd")},
                                       {.titulo = "Sumido", .url = server.url("/sumido.crd")}}));
    server.serve("/bom.crd", package());
    server.serve("/broken.json", "{\"nome\": ");
    server.serve("/notalist.json", R"({"cordeis": {"a": 1}})");
    server.serve("/latin1.json", "{\"nome\": \"Cora\xe7\xe3o\"}");
    server.route("/erro.json", {.status = 500, .body = "{}"});
    const QString missing = server.url("/missing.json");
    const Service s = service();

    log::Capture log;
    Progress progress;
    const SyncResult run =
        sync(s, storage.path(),
             {server.url("/broken.json"), "", "ftp://x/feed.json", "HTTP://x/feed.json",
              " " + missing + " ", server.url("/notalist.json"), server.url("/latin1.json"),
              server.url("/erro.json"), server.url("/ok.json")},
             &progress);
    EXPECT_EQ(run.downloadedCount, 1);
    ASSERT_EQ(run.warnings.size(), 6) << run.warnings.join('\n').toStdString();
    EXPECT_TRUE(run.warnings[0].startsWith("Erro na fonte " + server.url("/broken.json") +
                                           ": O feed está corrompido (linha 1, coluna "));
    EXPECT_EQ(run.warnings[1],
              "Erro na fonte " + missing + ": Falha ao obter feed (" + missing + "): Código 404");
    EXPECT_TRUE(run.warnings[2].contains("cordeis"));
    EXPECT_TRUE(run.warnings[3].endsWith(": O feed não está em UTF-8 válido."));
    EXPECT_TRUE(run.warnings[4].endsWith("Código 500"));
    EXPECT_EQ(run.warnings[5], "Erro ao baixar \"Sumido\": HTTP 404");
    EXPECT_EQ(progress.messages.first(), "Lendo fonte 1/6...");
    EXPECT_EQ(progress.messages[5], "Lendo fonte 6/6...");
    EXPECT_DOUBLE_EQ(progress.fractions[5], 5.0 / 6 * 0.3);
    for (const QString& warning : run.warnings)
        EXPECT_TRUE(log.contains(warning));
    EXPECT_EQ(allEntries(baixados()), QStringList({"bom.crd"}));
}

TEST_F(CatalogueTest, NoValidAddressWarnsAtOnceAndCreatesNothing) {
    Progress progress;
    const SyncResult run =
        sync(service(), storage.path(), {"   ", "ftp://example.org/feed.json"}, &progress);
    EXPECT_EQ(run.downloadedCount, 0);
    EXPECT_EQ(run.existingCount, 0);
    EXPECT_EQ(run.warnings, QStringList({"Nenhuma URL de fonte válida informada."}));
    EXPECT_TRUE(progress.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(baixados()));
}

TEST_F(CatalogueTest, DownloadFolderThatCannotBeMadeEndsTheRun) {
    ASSERT_TRUE(test::writeFile(baixados(), "a file in the way"));
    const Service s = service();
    EXPECT_EQ(QCoro::waitFor(syncFailure(s, storage.path(), {server.url("/feed.json")})),
              "Não foi possível criar a pasta de downloads: " + baixados());
}

// Both deadlines are totals: the server keeps sending a byte every 20 ms, so the transfer is
// never silent.
TEST_F(CatalogueTest, TimeOutsGiveWarningsAndLeaveNoFile) {
    server.route("/slow.json", {.behaviour = LoopbackHttpServer::Behaviour::Trickle});
    server.route("/slow.crd", {.behaviour = LoopbackHttpServer::Behaviour::Trickle});
    server.serve("/feed.json", feedText({{.titulo = "Lento", .url = server.url("/slow.crd")}}));
    const Service s = service(shortLimits());

    for (int round = 0; round < 3; ++round) {
        const SyncResult run =
            sync(s, storage.path(), {server.url("/slow.json"), server.url("/feed.json")});
        EXPECT_EQ(run.downloadedCount, 0);
        EXPECT_EQ(run.warnings,
                  QStringList({"Erro na fonte " + server.url("/slow.json") +
                                   ": Falha ao obter feed (" + server.url("/slow.json") +
                                   "): tempo limite de 300 ms esgotado",
                               "Erro ao baixar \"Lento\": tempo limite de 300 ms esgotado"}));
        EXPECT_TRUE(allEntries(baixados()).isEmpty());
        // Whatever the stopped transfers still have queued runs now, with nothing to resume.
        QTest::qWait(100);
    }
    server.serve("/slow.crd", package());
    EXPECT_EQ(sync(s, storage.path(), {server.url("/feed.json")}).downloadedCount, 1);
}

TEST_F(CatalogueTest, FailedDownloadsLeaveNothingThatCountsAsPresent) {
    const QByteArray big = package() + QByteArray(4000, 'x');
    server.route("/cut.crd",
                 {.body = package(), .behaviour = LoopbackHttpServer::Behaviour::Truncated});
    server.serve("/big.crd", big);
    server.serve("/feed.json", feedText({{.titulo = "Cortado", .url = server.url("/cut.crd")},
                                         {.titulo = "Grande", .url = server.url("/big.crd")}}));
    Service::Limits limits;
    limits.maxBodyBytes = 2000;
    const Service s = service(limits);

    const SyncResult run = sync(s, storage.path(), {server.url("/feed.json")});
    EXPECT_EQ(run.downloadedCount, 0);
    ASSERT_EQ(run.warnings.size(), 2);
    // Qt's own text stays in the log; the poet reads Portuguese.
    EXPECT_EQ(run.warnings[0],
              "Erro ao baixar \"Cortado\": o servidor encerrou a conexão antes do fim");
    EXPECT_EQ(run.warnings[1],
              "Erro ao baixar \"Grande\": o arquivo excede o limite de 2000 bytes");
    EXPECT_TRUE(allEntries(baixados()).isEmpty());

    // The next run tries again instead of counting a partial file as present.
    const SyncResult again = sync(service(), storage.path(), {server.url("/feed.json")});
    EXPECT_EQ(again.existingCount, 0);
    EXPECT_EQ(again.downloadedCount, 1);
    EXPECT_EQ(test::readFile(baixados() + "/big.crd"), big);
}

TEST_F(CatalogueTest, HostileItemsWriteNothingOutsideTheDownloadFolder) {
    const QString secret = storage.filePath("segredo.crd");
    ASSERT_TRUE(test::writeFile(secret, "local file"));
    server.serve("/pkg.crd", package());
    server.route("/para-pacote",
                 {.status = 302, .headers = {{"Location", server.url("/pkg2.crd").toUtf8()}}});
    server.serve("/pkg2.crd", package());
    server.route(
        "/para-arquivo.crd",
        {.status = 302, .headers = {{"Location", QUrl::fromLocalFile(secret).toEncoded()}}});
    server.serve("/feed.json",
                 feedText({
                     {.titulo = "Local", .url = QUrl::fromLocalFile(secret).toString()},
                     {.titulo = "Dados", .url = "data:application/octet-stream;base64,eA=="},
                     {.titulo = "Desvio", .url = server.url("/para-arquivo.crd")},
                     {.id = "seguido", .titulo = "Seguido", .url = server.url("/para-pacote")},
                     {.titulo = "Subida", .url = server.url("/pkg.crd/..%2F..%2Fsubida.crd")},
                     {.id = "../../fora", .titulo = "Id", .url = server.url("/baixar-id?x")},
                     {.titulo = "Dispositivo", .url = server.url("/pkg.crd#CON.crd")},
                 }));
    server.serve("/pkg.crd/..%2F..%2Fsubida.crd", package());
    server.serve("/CON.crd", package());
    server.serve("/baixar-id", package());
    server.serve("/feed2.json",
                 feedText({{.titulo = "Dispositivo", .url = server.url("/CON.crd")}}));

    const SyncResult run =
        sync(service(), storage.path(), {server.url("/feed.json"), server.url("/feed2.json")});
    ASSERT_EQ(run.warnings.size(), 2) << run.warnings.join('\n').toStdString();
    // Qt itself refuses to follow a redirect to a local file; an http one is followed.
    EXPECT_EQ(run.warnings[0], "Erro ao baixar \"Desvio\": o endereço redireciona para " +
                                   QUrl::fromLocalFile(secret).toString() +
                                   ", que não pode ser seguido (HTTP 302)");
    EXPECT_EQ(run.warnings[1], "2 cordéis do feed foram ignorados: endereço não suportado (use "
                               "http ou https). O primeiro é \"Local\".");
    EXPECT_EQ(run.downloadedCount, 5);
    EXPECT_EQ(allEntries(baixados()), QStringList({"cordel_5.crd", "cordel_6.crd", "cordel_8.crd",
                                                   "pkg.crd", "seguido.crd"}));
    EXPECT_EQ(allEntries(storage.path()), QStringList({"baixados", "segredo.crd"}));
    EXPECT_EQ(test::readFile(secret), "local file");
}

TEST(CatalogueFileName, ChoosesASafePlainName) {
    struct Case {
        RemoteCordelItem item;
        int position;
        QString expected;
    };
    const Case cases[] = {
        {{.url = "https://h/x/Cordel%20Novo.CRD"}, 0, "Cordel%20Novo.CRD"},
        {{.url = "https://h/x/Cordel Novo.crd"}, 0, "Cordel%20Novo.crd"},
        {{.id = "abc", .url = "https://h/baixar"}, 4, "abc.crd"},
        {{.url = "https://h/baixar"}, 4, "cordel_5.crd"},
        {{.url = "https://h/"}, 0, "cordel_1.crd"},
        {{.id = "a/b", .url = "https://h/baixar"}, 2, "cordel_3.crd"},
        {{.id = "a\\b", .url = "https://h/baixar"}, 2, "cordel_3.crd"},
        {{.id = "C:x", .url = "https://h/baixar"}, 2, "cordel_3.crd"},
        {{.id = "..", .url = "https://h/baixar"}, 2, "cordel_3.crd"},
        {{.id = "a?b", .url = "https://h/baixar"}, 0, "cordel_1.crd"},
        {{.id = "tab\tb", .url = "https://h/baixar"}, 0, "cordel_1.crd"},
        {{.url = "https://h/..%2Fx.crd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/CON.crd"}, 0, "cordel_1.crd"},
        {{.url = "https://h/con.backup.crd"}, 0, "cordel_1.crd"},
        {{.id = "lpt1", .url = "https://h/baixar"}, 0, "cordel_1.crd"},
        {{.id = "Console", .url = "https://h/baixar"}, 0, "Console.crd"},
        {{.url = "https://h/x/.crd"}, 3, "cordel_4.crd"}, // would be a hidden file
        {{.id = ".oculto", .url = "https://h/baixar"}, 0, "cordel_1.crd"},
        {{.id = "7", .url = "::not an address::"}, 0, "7.crd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Service::targetFileName(c.item, c.position), c.expected)
            << c.item.url.toStdString() << " " << c.item.id.toStdString();
}

TEST(CatalogueScan, ListsThePackagesOfAFolderAndReadsThemBackFromTheFeed) {
    QTemporaryDir dir;
    const auto put = [&dir](const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(test::writeFile(dir.filePath(name), bytes));
    };
    put("b_completo.crd", package([](json::Json& d) {
            d["DocTitulo"] = "Peleja";
            d["DocAutores"] = json::Json::array({"Ana", 3});
            d["DocLocal"] = "Recife";
            d["DocData"] = "1950";
            d["DocGenero"] = "Peleja";
        }));
    put("a.capa.CRD", package([](json::Json& d) {
            d.erase("DocTitulo");
            d.erase("DocAutores");
            d.erase("DocLocal");
            d.erase("DocGenero");
            d["Capa"]["Titulo"] = "Da capa";
            d["Capa"]["Autor"] = "Zé";
            d["Capa"]["Local"] = "Caruaru";
        }));
    put("c_sem_documento.crd", zip::buildArchive({{.name = "thumb.png", .data = "png"}}));
    put("d_quebrado.crd", QByteArray("not a zip"));
    put("e_tipo_errado.crd", package([](json::Json& d) { d["DocTitulo"] = 5; }));
    put("f_json_ruim.crd", zip::buildArchive({{.name = "projeto.json", .data = "{"}}));
    put("g_leia.txt", package());
    ASSERT_TRUE(QDir(dir.path()).mkpath("sub.crd"));

    log::Capture log;
    const Service s = service();
    const QList<RemoteCordelItem> items =
        QCoro::waitFor(s.scanFolderForCrdFiles(dir.path(), " https://h/acervo "));
    const QList<RemoteCordelItem> expected{
        {.id = "a.capa",
         .titulo = "Da capa",
         .autores = {"Zé"},
         .local = "Caruaru",
         .url = "https://h/acervo/a.capa.CRD"},
        {.id = "b_completo",
         .titulo = "Peleja",
         .autores = {"Ana", "3"},
         .local = "Recife",
         .data = "1950",
         .genero = "Peleja",
         .url = "https://h/acervo/b_completo.crd"},
        {.id = "c_sem_documento",
         .titulo = "c_sem_documento",
         .url = "https://h/acervo/c_sem_documento.crd"},
    };
    EXPECT_EQ(items, expected);
    for (const char* bad : {"d_quebrado.crd", "e_tipo_errado.crd", "f_json_ruim.crd"})
        EXPECT_TRUE(log.contains("Erro ao ler .crd para feed (" + dir.filePath(bad) + "): "))
            << bad;

    EXPECT_EQ(Service::scanFolder(dir.path(), "")[0].url, "a.capa.CRD");
    EXPECT_EQ(Service::scanFolder(dir.path(), "https://h/")[0].url, "https://h/a.capa.CRD");
    EXPECT_TRUE(Service::scanFolder(dir.filePath("nao-existe"), "https://h/").isEmpty());

    const QString text = Service::generateFeedJson(items, "", "Acervo");
    const RemoteCordelFeed back = RemoteCordelFeed::fromJson(json::parse(text.toUtf8()));
    EXPECT_EQ(back.nome, "Minha Coleção de Cordéis");
    EXPECT_EQ(back.descricao, "Acervo");
    EXPECT_EQ(back.cordeis, expected);
}

TEST(CatalogueFeedText, IsIndentedByTwoSpacesWithLettersAsThemselves) {
    const QString text = Service::generateFeedJson(
        {{.titulo = "Coração", .autores = {"Zé"}, .url = "u"}}, "Cordéis", "");
    EXPECT_EQ(text, "{\n"
                    "  \"nome\": \"Cordéis\",\n"
                    "  \"cordeis\": [\n"
                    "    {\n"
                    "      \"titulo\": \"Coração\",\n"
                    "      \"autores\": [\n"
                    "        \"Zé\"\n"
                    "      ],\n"
                    "      \"url\": \"u\"\n"
                    "    }\n"
                    "  ]\n"
                    "}");
    EXPECT_EQ(Service::generateFeedJson({}, "N", "D"),
              "{\n  \"nome\": \"N\",\n  \"descricao\": \"D\",\n  \"cordeis\": []\n}");
}
