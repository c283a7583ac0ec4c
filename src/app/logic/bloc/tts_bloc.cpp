#include "logic/bloc/tts_bloc.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "platform/plugin_registry.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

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
    on(&TtsBloc::onEngineDidNotComeUp);
    on(&TtsBloc::onEngineTookText);
    on(&TtsBloc::onNoSound);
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
    if (m_service) {
        m_service->onStateChanged = nullptr;
        m_service->onTextTaken = nullptr;
        m_service->onNoSoundOutput = nullptr;
    }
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
            m_awaitingEngine = 0;
            m_awaitingStart = 0;
            watchSpeech();
            add(UpdateTtsStatus{.status = TtsStateStatus::playing});
            break;
        }
    };
    m_service->onTextTaken = [this] {
        if (m_activeEngine == kNative && m_awaitingEngine != 0)
            add(EngineTookText{.reading = m_awaitingEngine});
    };
    m_service->onNoSoundOutput = [this] {
        if (m_activeEngine == kNative)
            add(NoSound{.reading = m_reading});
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
    const qint64 limit =
        m_limits.speechStartMs +
        qint64(std::min<qsizetype>(m_speechLength, 1000000)) * m_limits.speechMsPerCharacter;
    QTimer::singleShot(std::chrono::milliseconds(limit), this, [this, watch, reading = m_reading] {
        add(SpeechStalled{.reading = reading, .watch = watch});
    });
}

void TtsBloc::failReading(const QString& message) {
    forgetWaits();
    publishWith({.status = TtsStateStatus::stopped, .currentText = QString()});
    if (auto reply = std::exchange(m_onFailed, nullptr))
        reply(message);
}

void TtsBloc::onUpdateTtsStatus(const UpdateTtsStatus& event) {
    publishWith({.status = event.status});
}

QCoro::Task<> TtsBloc::failNativeReading(QString message) {
    failReading(message);
    // An engine that comes up or begins later must not read a text the reader was told it
    // could not.
    if (m_service) {
        auto stopping = m_service->stop();
        co_await stopping;
    }
}

QCoro::Task<> TtsBloc::onEngineFailed(const EngineFailed& event) {
    if (event.reading != m_awaitingStart || event.reading != m_reading)
        co_return;
    log::warning(QStringLiteral("O mecanismo de fala não começou a ler."));
    auto failing = failNativeReading(kEngineFailedMessage);
    co_await failing;
}

QCoro::Task<> TtsBloc::onEngineDidNotComeUp(const EngineDidNotComeUp& event) {
    if (event.reading != m_awaitingEngine || event.reading != m_reading)
        co_return;
    log::warning(QStringLiteral("O mecanismo de fala não respondeu a tempo."));
    auto failing = failNativeReading(kEngineFailedMessage);
    co_await failing;
}

void TtsBloc::onEngineTookText(const EngineTookText& event) {
    if (event.reading != m_awaitingEngine || event.reading != m_reading)
        return;
    m_awaitingEngine = 0;
    if (status() == TtsStateStatus::loading)
        publishWith({.status = TtsStateStatus::playing});
    // The engine is there; from now on silence means no sound could be made.
    if (m_awaitingStart == event.reading)
        QTimer::singleShot(m_limits.speechStartMs, this, [this, reading = event.reading] {
            add(NoSound{.reading = reading, .onlyBeforeStart = true});
        });
}

QCoro::Task<> TtsBloc::onNoSound(const NoSound& event) {
    if (event.reading != m_reading || m_activeEngine != kNative ||
        status() == TtsStateStatus::stopped ||
        (event.onlyBeforeStart && event.reading != m_awaitingStart))
        co_return;
    log::warning(event.onlyBeforeStart
                     ? QStringLiteral("O mecanismo de fala recebeu o texto e não começou a ler; "
                                      "sem saída de som?")
                     : QStringLiteral("Sem saída de som: a leitura em voz alta não é possível."));
    auto failing = failNativeReading(kNoSoundMessage);
    co_await failing;
}

QCoro::Task<> TtsBloc::onSpeechStalled(const SpeechStalled& event) {
    if (event.watch != m_speechWatch || event.reading != m_reading || m_activeEngine != kNative ||
        status() != TtsStateStatus::playing)
        co_return;
    log::warning(QStringLiteral("O mecanismo de fala não terminou de ler; sem saída de som?"));
    auto failing = failNativeReading(kNoSoundMessage);
    co_await failing;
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
    // Nothing to read (an empty page): the reading is over at once, rather than "playing" in
    // silence.
    if (texto.trimmed().isEmpty()) {
        publishWith({.status = TtsStateStatus::stopped, .currentText = QString()});
        co_return;
    }
    // The spinner stays until the engine is up and has the text (it then counts as playing),
    // and until it starts speaking this reading may still fail.
    m_awaitingEngine = reading;
    m_awaitingStart = reading;
    m_speechLength = texto.size();
    if (!m_service) {
        add(EngineFailed{.reading = reading});
        co_return;
    }
    // The wait counts from here, however long the engine takes to come up or to take the text:
    // an engine that never comes up says nothing at all.
    QTimer::singleShot(m_limits.engineComeUpMs, this,
                       [this, reading] { add(EngineDidNotComeUp{.reading = reading}); });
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
    forgetWaits();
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
    forgetWaits();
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
    forgetWaits();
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
