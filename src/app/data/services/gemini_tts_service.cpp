/*
 * Turns a stanza into speech through the Gemini generateContent endpoint and keeps the result as a
 * WAV file named after the MD5 of the trimmed stanza. obterAudioEstrofe checks its inputs and the
 * cache folder, returns the cached file when there is one, else posts requestBody to the host,
 * takes the base64 audio from the first candidate's parts, puts addWavHeader in front and writes
 * the file through QSaveFile. Failures inside the request are logged through redact and give no
 * result; a vanished working folder or an uncreatable cache folder throws to the awaiter.
 * limparCacheProjeto deletes one working folder's cache.
 */
#include "data/services/gemini_tts_service.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/json/json.h"
#include "core/log/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QtEndian>

#include <QCoro/QCoroNetworkReply>

#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace trovaleza {

namespace {

// The key travels in the query, and Qt's error texts repeat the whole address: every text that
// is logged passes through here first. Every form of the key is masked (as typed, trimmed, and
// percent-encoded in either case), and so is whatever follows "key=" in an address.
QString redact(QString text, const QString& key) {
    const QString mask = QStringLiteral("***");
    static const QRegularExpression inQuery(QStringLiteral("([?&]key=)[^&#\\s\"']*"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList forms;
    // An empty or all-blank key adds no form, so only the address pattern below masks anything.
    for (const QString& k : {key, key.trimmed()}) {
        if (k.isEmpty())
            continue;
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(k));
        // toPercentEncoding writes upper-case hex; the lower-cased copy covers texts that carry
        // the address in lower case.
        forms << k << encoded << encoded.toLower();
    }
    // Longest first, so a shorter form never leaves part of a longer one behind.
    std::sort(forms.begin(), forms.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& form : forms)
        text.replace(form, mask);
    // Runs after the literal forms, catching a key value in an address whose spelling matches none
    // of them.
    text.replace(inQuery, QStringLiteral("\\1") + mask);
    return text;
}

bool allowedHost(const QUrl& host) {
    if (host.scheme() == QLatin1String("https"))
        return true;
    if (host.scheme() != QLatin1String("http"))
        return false;
    const QString name = host.host();
    return name == QLatin1String("localhost") || QHostAddress(name).isLoopback();
}

// RIFF fields are little-endian whatever the machine's byte order.
void appendLe32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLe16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// The parts list of the first candidate; nullptr when any step is absent.
const json::Json* answerParts(const json::Json& answer) {
    // Each missing level gives nullptr; a non-null first candidate goes through
    // json::requireObject before its content is read.
    const json::Json* candidates = json::optArray(answer, "candidates");
    if (!candidates || candidates->empty())
        return nullptr;
    const json::Json& first = candidates->front();
    if (first.is_null())
        return nullptr;
    json::requireObject(first, "candidates");
    const json::Json* content = json::optObject(first, "content");
    if (!content)
        return nullptr;
    return json::optArray(*content, "parts");
}

} // namespace

GeminiTtsService::GeminiTtsService(QUrl host) : m_host(std::move(host)) {}

// Trimming first means stanzas that differ only in surrounding blanks share one cache file; the
// hash serves only as a 32-hex-digit file name.
QString GeminiTtsService::gerarChaveCache(const QString& estrofe) {
    return QString::fromLatin1(
        QCryptographicHash::hash(estrofe.trimmed().toUtf8(), QCryptographicHash::Md5).toHex());
}

QString GeminiTtsService::pastaCache(const QString& folder) {
    // With no folder the cache lands in the system's temporary folder, shared by every caller that
    // gives none.
    const QString base = folder.isEmpty() ? QDir::tempPath() : folder;
    return base + QStringLiteral("/audio_cache");
}

QByteArray GeminiTtsService::addWavHeader(const QByteArray& samples) {
    // The header is 44 bytes; the RIFF size field counts everything after its own 8 bytes, so
    // 48000 sample bytes (one second at 24000 Hz, 2 bytes each) give 48036 there and 48000 in the
    // data field.
    const auto size = static_cast<quint32>(samples.size());
    QByteArray out;
    out.reserve(44 + samples.size());
    out.append("RIFF");
    appendLe32(out, size + 36);
    out.append("WAVE");
    out.append("fmt ");
    appendLe32(out, 16);
    appendLe16(out, 1);     // PCM
    appendLe16(out, 1);     // mono
    appendLe32(out, 24000); // samples per second
    appendLe32(out, 48000); // bytes per second
    appendLe16(out, 2);     // bytes per frame
    appendLe16(out, 16);    // bits per sample
    out.append("data");
    appendLe32(out, size);
    out.append(samples);
    return out;
}

QByteArray GeminiTtsService::requestBody(const QString& estrofe, const QString& voiceName) {
    // Builds
    // {"contents":[{"parts":[{"text":…}]}],"generationConfig":{"responseModalities":["AUDIO"],"speechConfig":{"voiceConfig":{"prebuiltVoiceConfig":{"voiceName":…}}}}}.
    json::Json part = json::Json::object();
    part["text"] = json::toStd(estrofe);
    json::Json content = json::Json::object();
    content["parts"] = json::Json::array({part});
    json::Json prebuilt = json::Json::object();
    prebuilt["voiceName"] = json::toStd(voiceName);
    json::Json voiceConfig = json::Json::object();
    voiceConfig["prebuiltVoiceConfig"] = prebuilt;
    json::Json speechConfig = json::Json::object();
    speechConfig["voiceConfig"] = voiceConfig;
    json::Json generation = json::Json::object();
    generation["responseModalities"] = json::Json::array({"AUDIO"});
    generation["speechConfig"] = speechConfig;
    json::Json body = json::Json::object();
    body["contents"] = json::Json::array({content});
    body["generationConfig"] = generation;
    return json::dumpCompact(body);
}

QCoro::Task<std::optional<QString>> GeminiTtsService::obterAudioEstrofe(QString apiKey,
                                                                        QString cacheDir,
                                                                        QString estrofe,
                                                                        QString voiceName) const {
    // A blank stanza or key makes no request and touches no folder.
    if (estrofe.trimmed().isEmpty() || apiKey.trimmed().isEmpty())
        co_return std::nullopt;

    const QString chave = gerarChaveCache(estrofe);
    const QString pasta = pastaCache(cacheDir);
    // A working folder that is gone belonged to a booklet no longer open: making it again would
    // leave a folder nobody removes.
    if (!cacheDir.isEmpty() && !QFileInfo(cacheDir).isDir())
        throw Error(QStringLiteral("A pasta de trabalho do cordel não existe mais: ") + cacheDir);
    if (!QFileInfo(pasta).isDir() && !QDir().mkpath(pasta))
        throw Error(QStringLiteral("Não foi possível criar a pasta de cache de áudio: ") + pasta);
    const QString arquivo = pasta + QStringLiteral("/tts_cache_") + chave + QStringLiteral(".wav");
    // A file is only ever created through QSaveFile below, so one that exists is taken as complete
    // without reading it.
    if (QFileInfo::exists(arquivo)) {
        log::info(QStringLiteral("Usando áudio do cache"), arquivo);
        co_return arquivo;
    }

    // Copied before the first wait: the coroutine may outlive this object.
    const QUrl host = m_host;
    // Filled in the handler and logged after it, where the key can be masked in one place.
    QString falha;
    try {
        log::info(QStringLiteral("Gerando áudio via Gemini API para a estrofe"), chave);
        if (!allowedHost(host))
            throw Error(QStringLiteral("o serviço de voz online só é acessado por HTTPS"));

        QUrl url = host;
        QString basePath = host.path();
        while (basePath.endsWith(QLatin1Char('/')))
            basePath.chop(1);
        url.setPath(basePath + QStringLiteral("/v1beta/models/") + QLatin1String(modelName) +
                    QStringLiteral(":generateContent"));
        // A key pasted with blanks around it is sent without them.
        url.setQuery(QStringLiteral("key=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(apiKey.trimmed())),
                     QUrl::StrictMode);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/json; charset=utf-8"));

        // Both live in the coroutine frame across the wait; `reply` is declared later, so it is
        // destroyed before the manager that made it.
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(
            manager.post(request, requestBody(estrofe, voiceName)));
        QNetworkReply* pending = reply.get();
        co_await pending;

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No HTTP status means no response came back; the error text may repeat the address with
        // the key and is masked when logged below.
        if (!status.isValid())
            throw Error(reply->errorString());
        const QByteArray body = reply->readAll();
        // A non-200 answer is logged with the key masked and gives no result without going through
        // the handler.
        if (status.toInt() != 200) {
            log::warning(
                QStringLiteral("Erro na API do Gemini"),
                redact(QStringLiteral("%1 - %2").arg(status.toInt()).arg(QString::fromUtf8(body)),
                       apiKey));
            co_return std::nullopt;
        }

        // A body that is not JSON throws and is reported through the handler.
        const json::Json answer = json::parse(body);
        const json::Json* parts = answerParts(answer);
        if (!parts || parts->empty()) {
            log::warning(QStringLiteral("Estrutura de resposta inválida da API do Gemini."));
            co_return std::nullopt;
        }
        std::optional<QString> data;
        // The first part whose inlineData holds a string "data" wins; parts without one are
        // skipped.
        for (const json::Json& part : *parts) {
            json::requireObject(part, "parts");
            if (const json::Json* inlineData = json::optObject(part, "inlineData")) {
                data = json::optString(*inlineData, "data");
                if (data)
                    break;
            }
        }
        if (!data) {
            log::warning(QStringLiteral("Nenhum dado de áudio encontrado na resposta da API."));
            co_return std::nullopt;
        }

        // Aborting on decoding errors gives an empty result instead of partly decoded bytes, so
        // bad input never reaches the file.
        const auto decoded = QByteArray::fromBase64Encoding(
            data->toUtf8(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw Error(QStringLiteral("os dados de áudio não são Base64 válido"));

        // Written through a temporary file and renamed: a reader never sees half a file, and two
        // requests for the same stanza each replace it whole.
        QSaveFile file(arquivo);
        // Without commit the temporary file is discarded when `file` goes out of scope, leaving
        // any earlier file untouched.
        if (!file.open(QIODevice::WriteOnly) || file.write(addWavHeader(*decoded)) < 0 ||
            !file.commit())
            throw Error(
                QStringLiteral("não foi possível gravar %1: %2").arg(arquivo, file.errorString()));
        log::info(QStringLiteral("Áudio cacheado com sucesso em"), arquivo);
        co_return arquivo;
    } catch (...) {
        // Every exception, whether network, JSON or file writing, becomes one text here.
        falha = errorLogText(std::current_exception());
    }
    log::warning(QStringLiteral("Exceção ao gerar áudio no Gemini"), redact(falha, apiKey));
    co_return std::nullopt;
}

QCoro::Task<> GeminiTtsService::limparCacheProjeto(QString folder) const {
    // An empty working folder would name "/audio_cache" at the file-system root.
    if (folder.trimmed().isEmpty()) {
        log::warning(QStringLiteral("Erro ao limpar cache de áudio do projeto"),
                     QStringLiteral("pasta do projeto não informada"));
        co_return;
    }
    const QString pasta = folder + QStringLiteral("/audio_cache");
    // A cache that was never made needs nothing, not even a log line.
    if (!QFileInfo::exists(pasta))
        co_return;
    // false when anything inside could not be deleted; what was deleted stays deleted.
    if (QDir(pasta).removeRecursively())
        log::info(QStringLiteral("Cache de áudio do projeto limpo"), pasta);
    else
        log::warning(QStringLiteral("Erro ao limpar cache de áudio do projeto"),
                     QStringLiteral("não foi possível apagar ") + pasta);
}

} // namespace trovaleza
