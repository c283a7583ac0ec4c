#include "logic/bloc/tts_bloc.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "platform/plugin_registry.h"

#include <QTimer>

#include <algorithm>

#include <utility>
#include <vector>

namespace trovaleza {

namespace {
const QString kNative = QStringLiteral("native");
const QString kGemini = QStringLiteral("gemini");

// The stanzas: the pieces between double line feeds that are not blank, in order.
QStringList stanzasOf(const QString& texto) {
    QStringList out;
    for (const QString& piece : texto.split(QStringLiteral("\n\n")))
        if (!piece.trimmed().isEmpty())
            out << piece;
    return out;
}
} // namespace

std::unique_ptr<AudioPlayer> TtsBloc::createRegisteredPlayer(const PluginRegistry& registry) {
    const auto plugin = registry.get<AudioPlaybackPlugin>();
    return plugin ? plugin->createPlayer() : nullptr;
}

TtsBloc::TtsBloc(std::shared_ptr<TtsService> service, std::unique_ptr<AudioPlayer> player,
                 GeminiTtsService gemini)
    : Bloc(std::make_shared<TtsState>()), m_service(std::move(service)),
      m_gemini(std::move(gemini)), m_player(std::move(player)) {
    if (m_player) {
        QObject::connect(m_player.get(), &AudioPlayer::stateChanged, this,
                         [this](const AudioPlayerState& s) {
                             if (s.processingState == AudioProcessingState::completed)
                                 add(UpdateTtsStatus{.status = TtsStateStatus::stopped});
                         });
        QObject::connect(m_player.get(), &AudioPlayer::playbackFailed, this,
                         [this](const QString& message) {
                             add(PlaybackFailed{.reading = m_reading, .message = message});
                         });
    } else {
        log::warning(
            QStringLiteral("Reprodutor de áudio indisponível; a leitura usará a voz do sistema."));
    }
    on(&TtsBloc::onInitTts);
    on(&TtsBloc::onUpdateTtsStatus);
    on(&TtsBloc::onEngineFailed);
    on(&TtsBloc::onSpeechStalled);
    on(&TtsBloc::onPlaybackFailed);
    on(&TtsBloc::onStartReading);
    on(&TtsBloc::onPauseReading);
    on(&TtsBloc::onStopReading);
    on(&TtsBloc::onUpdateTtsSettings);
}

TtsBloc::~TtsBloc() {
    // The player goes first; then the engine must no longer call into this store.
    m_player.reset();
    if (m_service)
        m_service->onStateChanged = nullptr;
}

void TtsBloc::publishWith(const TtsState::Changes& changes) {
    publish(state()->copyWith(changes));
}

// Only the engine's reports are wired here: the engine itself starts when reading aloud is first
// asked for, so opening the editor or turning a page never waits for the speech daemon.
QCoro::Task<> TtsBloc::onInitTts(const InitTts&) {
    if (!m_service)
        co_return;
    m_service->onStateChanged = [this](TtsEngineState engineState) {
        if (m_activeEngine != kNative)
            return;
        switch (engineState) {
        case TtsEngineState::stopped:
            stopWatchingSpeech();
            // Stopped before it ever spoke: the engine failed (it reports errors as a stop).
            if (m_awaitingStart != 0)
                add(EngineFailed{.reading = m_awaitingStart});
            else
                add(UpdateTtsStatus{.status = TtsStateStatus::stopped});
            break;
        case TtsEngineState::paused:
            stopWatchingSpeech();
            add(UpdateTtsStatus{.status = TtsStateStatus::paused});
            break;
        case TtsEngineState::playing:
        case TtsEngineState::continued:
            m_awaitingStart = 0;
            watchSpeech();
            add(UpdateTtsStatus{.status = TtsStateStatus::playing});
            break;
        }
    };
    co_return;
}

QCoro::Task<> TtsBloc::startEngine() {
    if (m_engineStarted || !m_service)
        co_return;
    m_engineStarted = true;
    auto init = m_service->init();
    co_await init;
}

void TtsBloc::watchSpeech() {
    const quint64 watch = ++m_speechWatch;
    const int limit = kEngineStartTimeoutMs + int(std::min<qsizetype>(m_speechLength, 1000000)) *
                                                  kSpeechMsPerCharacter;
    QTimer::singleShot(limit, this, [this, watch, reading = m_reading] {
        add(SpeechStalled{.reading = reading, .watch = watch});
    });
}

void TtsBloc::failReading(const QString& message) {
    m_awaitingStart = 0;
    stopWatchingSpeech();
    publishWith({.status = TtsStateStatus::stopped, .currentText = QString()});
    if (auto reply = std::exchange(m_onFailed, nullptr))
        reply(message);
}

void TtsBloc::onUpdateTtsStatus(const UpdateTtsStatus& event) {
    publishWith({.status = event.status});
}

QCoro::Task<> TtsBloc::onEngineFailed(const EngineFailed& event) {
    if (event.reading != m_awaitingStart || event.reading != m_reading)
        co_return;
    log::warning(QStringLiteral("O mecanismo de fala não começou a ler."));
    failReading(kEngineFailedMessage);
    // An engine that comes up later must not read a text the reader was told it could not.
    if (m_service) {
        auto stopping = m_service->stop();
        co_await stopping;
    }
}

QCoro::Task<> TtsBloc::onSpeechStalled(const SpeechStalled& event) {
    if (event.watch != m_speechWatch || event.reading != m_reading ||
        m_activeEngine != kNative || status() != TtsStateStatus::playing)
        co_return;
    log::warning(QStringLiteral("O mecanismo de fala não terminou de ler; sem saída de som?"));
    failReading(kNoSoundMessage);
    if (m_service) {
        auto stopping = m_service->stop();
        co_await stopping;
    }
}

QCoro::Task<> TtsBloc::onPlaybackFailed(const PlaybackFailed& event) {
    if (event.reading != m_reading || m_activeEngine != kGemini ||
        status() == TtsStateStatus::stopped)
        co_return;
    log::warning(QStringLiteral("Erro ao reproduzir áudio"), event.message);
    failReading(kNoSoundMessage);
    if (m_player) {
        auto stopping = m_player->stop();
        co_await stopping;
    }
}

QCoro::Task<> TtsBloc::onUpdateTtsSettings(const UpdateTtsSettings& event) {
    const double speed = event.speed;
    const double pitch = event.pitch;
    publishWith({.speed = speed, .pitch = pitch});
    if (m_service) {
        // The engine's defaults go first, so these values are not overwritten by them.
        auto starting = startEngine();
        co_await starting;
        auto rate = m_service->setSpeechRate(speed);
        co_await rate;
        auto tone = m_service->setPitch(pitch);
        co_await tone;
    }
    // The player takes the same number as the engine: at the default 0.5 the online audio
    // plays at half its natural speed.
    if (m_player) {
        auto playerSpeed = m_player->setSpeed(speed);
        co_await playerSpeed;
    }
}

QCoro::Task<> TtsBloc::speakNatively(QString texto, quint64 reading) {
    m_activeEngine = kNative;
    publishWith({.status = TtsStateStatus::playing});
    if (texto.isEmpty())
        co_return;
    // Until the engine says it started, this reading may still fail.
    m_awaitingStart = reading;
    m_speechLength = texto.size();
    if (!m_service) {
        add(EngineFailed{.reading = reading});
        co_return;
    }
    // The wait counts from here, however long the engine takes to come up or to take the text:
    // an engine that never comes up says nothing at all. Precise: a coarse timer of 3 s may fire
    // 150 ms early.
    QTimer::singleShot(kEngineStartTimeoutMs, Qt::PreciseTimer, this,
                       [this, reading] { add(EngineFailed{.reading = reading}); });
    auto starting = startEngine();
    co_await starting;
    if (m_awaitingStart != reading)
        co_return;
    auto speaking = m_service->speak(texto);
    co_await speaking;
}

QCoro::Task<QStringList> TtsBloc::fetchStanzas(QString texto, QString apiKey, QString cacheDir,
                                               QString voiceName) {
    // Every request starts before the first wait, so they are all in flight together.
    std::vector<QCoro::Task<std::optional<QString>>> requests;
    for (const QString& stanza : stanzasOf(texto))
        requests.push_back(m_gemini.obterAudioEstrofe(apiKey, cacheDir, stanza, voiceName));
    QStringList paths;
    bool failed = false;
    for (auto& request : requests) {
        try {
            const std::optional<QString> path = co_await request;
            if (path)
                paths << *path;
        } catch (...) {
            failed = true;
            log::warning(errorLogText(std::current_exception()));
        }
    }
    co_return failed ? QStringList() : paths;
}

QCoro::Task<> TtsBloc::onStartReading(const StartReading& event) {
    const quint64 reading = ++m_reading;
    const QString texto = event.texto;
    const QString apiKey = event.apiKey;
    m_awaitingStart = 0;
    stopWatchingSpeech();
    m_onFailed = event.onEngineFailed;
    m_activeEngine = event.provider;
    publishWith({.status = TtsStateStatus::loading, .currentText = texto});
    // A newer StartReading took over while this one waited: it ends without a trace.
    const auto superseded = [this, reading] { return reading != m_reading; };

    if (event.provider == kGemini && !apiKey.isEmpty()) {
        const QString cacheDir = event.cacheDir;
        const QString voiceName = event.voiceName;
        if (m_service) {
            auto stopping = m_service->stop();
            co_await stopping;
            if (superseded())
                co_return;
        }
        auto fetching = fetchStanzas(texto, apiKey, cacheDir, voiceName);
        const QStringList paths = co_await fetching;
        if (superseded())
            co_return;
        if (status() == TtsStateStatus::stopped) {
            log::info(QStringLiteral("Geração de áudio cancelada pelo usuário."));
            co_return;
        }
        if (!paths.isEmpty() && m_player) {
            bool loaded = true;
            try {
                auto loading = m_player->setPlaylist(paths);
                co_await loading;
                if (superseded())
                    co_return;
                auto speed = m_player->setSpeed(state()->speed);
                co_await speed;
            } catch (const Error& error) {
                // Without playable audio the native engine reads, as when no audio came.
                loaded = false;
                log::warning(QStringLiteral("Erro ao reproduzir áudio"), error.message());
            }
            if (superseded())
                co_return;
            if (loaded) {
                if (status() != TtsStateStatus::stopped) {
                    publishWith({.status = TtsStateStatus::playing});
                    m_player->play();
                }
                co_return;
            }
        }
        auto speaking = speakNatively(texto, reading);
        co_await speaking;
        co_return;
    }

    if (m_player) {
        auto stopping = m_player->stop();
        co_await stopping;
        if (superseded())
            co_return;
    }
    auto speaking = speakNatively(texto, reading);
    co_await speaking;
}

QCoro::Task<> TtsBloc::onPauseReading(const PauseReading&) {
    m_awaitingStart = 0;
    stopWatchingSpeech();
    publishWith({.status = TtsStateStatus::paused});
    if (m_activeEngine == kGemini) {
        if (m_player) {
            auto pausing = m_player->pause();
            co_await pausing;
        }
    } else if (m_service) {
        auto pausing = m_service->pause();
        co_await pausing;
    }
}

QCoro::Task<> TtsBloc::onStopReading(const StopReading&) {
    // Nothing is being read (every page turn sends a stop): nothing to do, nothing to start.
    if (status() == TtsStateStatus::stopped)
        co_return;
    m_awaitingStart = 0;
    stopWatchingSpeech();
    publishWith({.status = TtsStateStatus::stopped, .currentText = QString()});
    if (m_activeEngine == kGemini) {
        if (m_player) {
            auto stopping = m_player->stop();
            co_await stopping;
        }
    } else if (m_service) {
        auto stopping = m_service->stop();
        co_await stopping;
    }
}

} // namespace trovaleza
