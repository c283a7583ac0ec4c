#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace trovaleza {

// Turns one stanza into speech with the online speech-generation service and keeps the audio as
// "audio_cache/tts_cache_<md5>.wav" in the booklet's working folder, so a stanza is fetched once.
// Holds no state besides the service address: any instance behaves alike.
class GeminiTtsService {
public:
    static constexpr const char* defaultHost = "https://generativelanguage.googleapis.com";
    static constexpr const char* modelName = "gemini-3.1-flash-tts-preview";

    // `host` is scheme and authority; the key is sent only over HTTPS, or to a loopback host.
    explicit GeminiTtsService(QUrl host = QUrl(QString::fromLatin1(defaultHost)));

    // Path of the stanza's WAV file, from the cache or fetched now; none when the text or the key
    // is blank or the service fails (logged). Throws trovaleza::Error when the cache folder cannot
    // be created.
    QCoro::Task<std::optional<QString>> obterAudioEstrofe(QString apiKey, QString cacheDir,
                                                          QString estrofe, QString voiceName) const;

    // MD5 of the trimmed text's UTF-8 bytes, 32 lower-case hex digits.
    static QString gerarChaveCache(const QString& estrofe);

    // Deletes the working folder's "audio_cache" with everything in it.
    QCoro::Task<> limparCacheProjeto(QString folder) const;

    // The cache folder for a working folder; the temporary folder stands in for a missing one.
    static QString pastaCache(const QString& folder);

private:
    // 44-byte header of 24 kHz, mono, 16-bit PCM, followed by the samples.
    static QByteArray addWavHeader(const QByteArray& samples);
    static QByteArray requestBody(const QString& estrofe, const QString& voiceName);

    QUrl m_host;
};

} // namespace trovaleza
