/*
 * Runs the Gemini speech service against a local HTTP server. The tests check the exact request it
 * sends, the WAV file it caches, the lines it logs and when it declines to call out at all. Each
 * test builds a LoopbackHttpServer whose handler returns a fixed or echoing answer, points a
 * GeminiTtsService at its URL and awaits obterAudioEstrofe through fetch. log::Capture collects
 * the log lines so they can be matched exactly and searched for any form of the API key. Answer
 * and network failures are expected as std::nullopt, while folder problems are expected to throw
 * Error.
 */
#include "data/services/gemini_tts_service.h"

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "support/loopback_http_server.h"
#include "support/task_wait.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace trovaleza;
using test::LoopbackHttpServer;

namespace {

// Characters that must be escaped in a query value, and would leak in a careless log line.
const QString kKey = QStringLiteral("AIza+teste/chave&x=1 ç");

// Fills the buffer with i*7 truncated to a byte, a pattern whose period is 256. A WAV body that is
// shifted, cut or reordered therefore fails the comparison with pcm, where all zeros would not.
QByteArray samples(int size) {
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char(i * 7);
    return out;
}

// Builds a successful answer whose first part is text and whose second holds the base64 PCM. The
// service must look past non-audio parts to reach the inlineData.
QByteArray audioAnswer(const QByteArray& pcm) {
    return "{\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"ok\"},{\"inlineData\":{"
           "\"mimeType\":\"audio/L16;rate=24000\",\"data\":\"" +
           pcm.toBase64() + "\"}}]}}]}";
}

// Searches every captured line for the raw key, its percent-encoded form and its bare prefix. A
// partly masked key or a fragment of it still fails the test.
void expectKeyNowhere(const log::Capture& capture) {
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(kKey));
    for (const QString& line : capture.lines()) {
        EXPECT_FALSE(line.contains(kKey)) << line.toStdString();
        EXPECT_FALSE(line.contains(encoded)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("AIza"))) << line.toStdString();
    }
}

// Blocks until the coroutine finishes, and an Error thrown inside the task escapes from here; the
// EXPECT_THROW tests depend on this.
std::optional<QString> fetch(const GeminiTtsService& service, const QString& key,
                             const QString& folder, const QString& stanza,
                             const QString& voice = QStringLiteral("Kore")) {
    return test::awaitTask(service.obterAudioEstrofe(key, folder, stanza, voice));
}

} // namespace

TEST(GeminiTtsService, SendsTheExactRequestAndCachesAWavFile) {
    QTemporaryDir dir;
    const QByteArray pcm = samples(48000);
    LoopbackHttpServer server([&](const auto&) {
        return LoopbackHttpServer::Response{200, audioAnswer(pcm)};
    });
    GeminiTtsService service(server.url());
    log::Capture capture;

    // The stanza has leading spaces, quotes, accents and trailing blank lines. The cache key
    // hashes the trimmed text, while the request body below keeps the text exactly as given, with
    // JSON escapes.
    const QString stanza = QStringLiteral("  Lá no sertão \"véio\"\nO galo cantou\n\n");
    const auto path = fetch(service, kKey, dir.path(), stanza);

    // The expected key is the hex MD5 of the stanza with only its outer whitespace removed; the
    // inner newline stays part of the hashed text.
    const QString key = GeminiTtsService::gerarChaveCache(stanza);
    EXPECT_EQ(key,
              QString::fromLatin1(QCryptographicHash::hash("Lá no sertão \"véio\"\nO galo cantou",
                                                           QCryptographicHash::Md5)
                                      .toHex()));
    const QString expected = dir.path() + "/audio_cache/tts_cache_" + key + ".wav";
    ASSERT_EQ(path, expected);

    const auto requests = server.requests(); // a copy: front() of a temporary would dangle
    ASSERT_EQ(requests.size(), 1);
    const auto& request = requests.front();
    EXPECT_EQ(request.method, "POST");
    const QByteArray encodedKey = QUrl::toPercentEncoding(kKey);
    EXPECT_EQ(request.target,
              "/v1beta/models/gemini-3.1-flash-tts-preview:generateContent?key=" + encodedKey);
    // The target is parsed back through QUrl, with a dummy scheme and host prepended. Fully
    // decoding the sent query must give kKey unchanged.
    EXPECT_EQ(QUrlQuery(QUrl("http://h" + QString::fromLatin1(request.target)).query())
                  .queryItemValue("key", QUrl::FullyDecoded),
              kKey);
    EXPECT_EQ(request.headers.value("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(
        QString::fromUtf8(request.body),
        QStringLiteral("{\"contents\":[{\"parts\":[{\"text\":\"  Lá no sertão \\\"véio\\\"\\nO "
                       "galo cantou\\n\\n\"}]}],\"generationConfig\":{\"responseModalities\":["
                       "\"AUDIO\"],\"speechConfig\":{\"voiceConfig\":{\"prebuiltVoiceConfig\":{"
                       "\"voiceName\":\"Kore\"}}}}}"));

    const QByteArray wav = test::readFile(expected);
    // 44 header bytes plus the 48000 PCM bytes. The header is compared as a whole, and the body
    // must equal the PCM as received.
    ASSERT_EQ(wav.size(), 48044);
    const QByteArray header = QByteArray::fromHex("52494646"
                                                  "a4bb0000"
                                                  "57415645"
                                                  "666d7420"
                                                  "10000000"
                                                  "0100"
                                                  "0100"
                                                  "c05d0000"
                                                  "80bb0000"
                                                  "0200"
                                                  "1000"
                                                  "64617461"
                                                  "80bb0000");
    EXPECT_EQ(wav.left(44), header);
    EXPECT_EQ(wav.mid(44), pcm);

    // A success logs exactly two lines, naming the cache key and the final path, and nothing about
    // the stanza text or the key.
    EXPECT_EQ(capture.lines(), (QStringList{"Gerando áudio via Gemini API para a estrofe: " + key,
                                            "Áudio cacheado com sucesso em: " + expected}));
    EXPECT_TRUE(QDir(dir.path() + "/audio_cache").entryList(QDir::Files) ==
                QStringList{"tts_cache_" + key + ".wav"})
        << "no temporary file is left behind";
}

TEST(GeminiTtsService, CacheHitSendsNoRequestWhateverTheBlanksOrTheVoice) {
    QTemporaryDir dir;
    LoopbackHttpServer server([&](const auto&) {
        return LoopbackHttpServer::Response{200, audioAnswer(samples(10))};
    });
    GeminiTtsService service(server.url());
    const auto first = fetch(service, kKey, dir.path(), QStringLiteral("Verso um\nVerso dois"));
    ASSERT_TRUE(first);

    log::Capture capture;
    // Different blanks around the same lines, a different voice and a different key still map to
    // the first file. The cache key depends only on the trimmed text, and a hit needs no valid
    // key.
    const auto second =
        fetch(service, QStringLiteral("outra"), dir.path(),
              QStringLiteral("\n\n  Verso um\nVerso dois \n"), QStringLiteral("Puck"));
    EXPECT_EQ(second, first);
    // Still one request, because the hit was served from disk and reported in a single log line.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(capture.lines(), QStringList{"Usando áudio do cache: " + *first});
}

TEST(GeminiTtsService, BlankKeyOrTextAnswersNoneWithoutARequest) {
    QTemporaryDir dir;
    LoopbackHttpServer server([&](const auto&) {
        return LoopbackHttpServer::Response{200, audioAnswer(samples(10))};
    });
    GeminiTtsService service(server.url());
    // Empty and whitespace-only keys and texts must each return nullopt before any request is sent
    // and before the cache folder is created.
    const QList<QPair<QString, QString>> cases = {
        {"", "Verso"}, {" \t ", "Verso"}, {kKey, ""}, {kKey, " \n\n "}};
    for (const auto& [key, text] : cases)
        EXPECT_EQ(fetch(service, key, dir.path(), text), std::nullopt) << text.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/audio_cache"));
}

TEST(GeminiTtsService, AWorkingFolderThatIsGoneIsNotMadeAgain) {
    QTemporaryDir dir;
    LoopbackHttpServer server([&](const auto&) {
        return LoopbackHttpServer::Response{200, audioAnswer(samples(10))};
    });
    GeminiTtsService service(server.url());
    const QString gone = dir.filePath("1700000000000"); // another booklet replaced it
    // A working folder that no longer exists is an error for the caller, not a missing-audio
    // answer. The service recreates nothing and sends nothing.
    EXPECT_THROW(fetch(service, kKey, gone, "Verso"), Error);
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(GeminiTtsService, EveryFailedAnswerIsLoggedWithoutTheKeyAndCachesNothing) {
    struct Case {
        int status;
        QByteArray body;
        QString line;
    };
    // Each case pairs a status and body with the start of the second log line. Error statuses log
    // the body with the key replaced by ***. A 200 with a missing or empty chain of candidates,
    // content and parts logs the structure message, and a part without data logs the no-audio
    // message. Non-JSON, wrong types, a numeric data value or data that is not base64 all end in
    // the generic exception line.
    const QList<Case> cases = {
        {400, "{\"error\":\"API key " + kKey.toUtf8() + " not valid\"}",
         "Erro na API do Gemini: 400 - {\"error\":\"API key *** not valid\"}"},
        {500, "falhou", "Erro na API do Gemini: 500 - falhou"},
        {200, "{}", "Estrutura de resposta inválida da API do Gemini."},
        {200, "{\"candidates\":[]}", "Estrutura de resposta inválida da API do Gemini."},
        {200, "{\"candidates\":[{\"content\":{}}]}",
         "Estrutura de resposta inválida da API do Gemini."},
        {200, "{\"candidates\":[{\"content\":{\"parts\":[]}}]}",
         "Estrutura de resposta inválida da API do Gemini."},
        {200,
         "{\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"oi\"},{\"inlineData\":{}}]}}]}",
         "Nenhum dado de áudio encontrado na resposta da API."},
        {200, "<html>", "Exceção ao gerar áudio no Gemini: "},
        {200, "{\"candidates\":\"x\"}", "Exceção ao gerar áudio no Gemini: "},
        {200, "{\"candidates\":[{\"content\":{\"parts\":[{\"inlineData\":{\"data\":42}}]}}]}",
         "Exceção ao gerar áudio no Gemini: "},
        {200,
         "{\"candidates\":[{\"content\":{\"parts\":[{\"inlineData\":{\"data\":\"@@não@@\"}}]}}]}",
         "Exceção ao gerar áudio no Gemini: "},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // A fresh server per case, since the handler must answer with that case's status and body.
        // The lambda holds c by reference, and the server is destroyed at the end of each
        // iteration, before c changes.
        LoopbackHttpServer server([&](const auto&) {
            return LoopbackHttpServer::Response{c.status, c.body};
        });
        GeminiTtsService service(server.url());
        log::Capture capture;
        EXPECT_EQ(fetch(service, kKey, dir.path(), QStringLiteral("Verso")), std::nullopt)
            << c.body.toStdString();
        // The first line is the generating line and the second is the failure. The failure is
        // matched only by prefix because exception texts vary.
        ASSERT_EQ(capture.lines().size(), 2) << c.body.toStdString();
        EXPECT_TRUE(capture.lines()[1].startsWith(c.line)) << capture.lines()[1].toStdString();
        expectKeyNowhere(capture);
        // The cache folder may exist but must hold nothing, so a failed answer leaves no partial
        // WAV behind.
        EXPECT_TRUE(
            QDir(dir.path() + "/audio_cache").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
}

TEST(GeminiTtsService, NetworkFailuresAndPlainHttpAreLoggedWithoutTheKey) {
    QTemporaryDir dir;
    QUrl closed;
    {
        // The server is destroyed when this block ends, leaving a URL whose port has no listener.
        LoopbackHttpServer server([](const auto&) { return LoopbackHttpServer::Response{}; });
        closed = server.url();
    }
    // Three transport-level failures: a closed port, a reserved address and a scheme other than
    // http. Each must end in the generic exception line.
    for (const QUrl& host : {closed, QUrl("http://192.0.2.1"), QUrl("ftp://127.0.0.1")}) {
        log::Capture capture;
        // The temporary service lives until the end of the full expression, and that includes
        // waiting for the task.
        EXPECT_EQ(fetch(GeminiTtsService(host), kKey, dir.path(), QStringLiteral("Verso")),
                  std::nullopt);
        ASSERT_EQ(capture.lines().size(), 2);
        EXPECT_TRUE(capture.lines()[1].startsWith("Exceção ao gerar áudio no Gemini: "));
        expectKeyNowhere(capture);
    }
}

TEST(GeminiTtsService, CacheFolderThatCannotBeCreatedReachesTheCaller) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeFile(dir.path() + "/arquivo", "x"));
    GeminiTtsService service(QUrl("http://127.0.0.1:9"));
    // The cache folder would have to be created under a regular file. That Error reaches the
    // caller instead of becoming nullopt.
    EXPECT_THROW(fetch(service, kKey, dir.path() + "/arquivo", QStringLiteral("Verso")), Error);
}

TEST(GeminiTtsService, ClearingDeletesTheCacheAndRefusesAMissingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeFile(dir.path() + "/audio_cache/tts_cache_a.wav", "RIFF"));
    ASSERT_TRUE(test::writeFile(dir.path() + "/projeto.json", "{}"));
    GeminiTtsService service;
    {
        log::Capture capture;
        // Only audio_cache is removed; other project files such as projeto.json stay in place.
        test::awaitTask(service.limparCacheProjeto(dir.path()));
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/audio_cache"));
        EXPECT_TRUE(QFileInfo::exists(dir.path() + "/projeto.json"));
        EXPECT_EQ(capture.lines(),
                  QStringList{"Cache de áudio do projeto limpo: " + dir.path() + "/audio_cache"});
    }
    {
        // A booklet never read aloud.
        log::Capture capture;
        // A second clear finds no cache folder and logs nothing.
        test::awaitTask(service.limparCacheProjeto(dir.path()));
        EXPECT_TRUE(capture.lines().isEmpty());
    }
    {
        // No working folder: never "/audio_cache" at the root, and the reading side uses the
        // temporary folder instead.
        log::Capture capture;
        test::awaitTask(service.limparCacheProjeto(QString()));
        ASSERT_EQ(capture.lines().size(), 1);
        EXPECT_TRUE(capture.lines()[0].startsWith("Erro ao limpar cache de áudio do projeto: "));
        EXPECT_EQ(GeminiTtsService::pastaCache(QString()), QDir::tempPath() + "/audio_cache");
    }
}

// A key pasted with blanks around it is sent trimmed, and no form of it reaches the log: not the
// server's echo of the address, not Qt's error text quoting it.
TEST(GeminiTtsService, APaddedKeyIsSentTrimmedAndRedactedInEveryForm) {
    QTemporaryDir dir;
    const QString padded = QStringLiteral("  ") + kKey + QStringLiteral(" \t");
    // A port held by a socket that never listens: connecting is refused, and no other server
    // (of a test running beside this one) can take the port meanwhile.
    QTcpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0));
    QUrl closed;
    closed.setScheme(QStringLiteral("http"));
    closed.setHost(QStringLiteral("127.0.0.1"));
    closed.setPort(holder.localPort());
    // Answers 403 with the request target in the body twice, once raw and once percent-decoded.
    // Masking only one form of the key would leak the other into the log.
    LoopbackHttpServer echo([](const LoopbackHttpServer::Request& request) {
        return LoopbackHttpServer::Response{
            403, "{\"error\":\"chave recusada em " + request.target + " (" +
                     QUrl::fromPercentEncoding(request.target).toUtf8() + ")\"}"};
    });
    // The echo server tests redaction of a returned error body; the closed port tests redaction of
    // the connection error text.
    for (const QUrl& host : {echo.url(), closed}) {
        log::Capture capture;
        EXPECT_EQ(fetch(GeminiTtsService(host), padded, dir.path(), QStringLiteral("Verso")),
                  std::nullopt);
        ASSERT_EQ(capture.lines().size(), 2);
        expectKeyNowhere(capture);
        for (const QString& line : capture.lines())
            EXPECT_FALSE(line.contains(QUrl::toPercentEncoding(padded))) << line.toStdString();
    }
    const auto requests = echo.requests();
    ASSERT_EQ(requests.size(), 1);
    // Only the echo server was reached, and it received the trimmed key, percent-encoded, without
    // the blanks around it.
    EXPECT_TRUE(requests.front().target.endsWith("?key=" + QUrl::toPercentEncoding(kKey)));
}
