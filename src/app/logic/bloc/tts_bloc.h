#pragma once

#include "data/services/gemini_tts_service.h"
#include "data/services/tts_service.h"
#include "logic/bloc/bloc.h"
#include "logic/bloc/tts_event.h"
#include "logic/bloc/tts_state.h"
#include "platform/audio_player_plugin.h"
#include "platform/plugin_registry.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace trovaleza {

// The reading-aloud store: reads a page with the native speech engine, or fetches every stanza
// from the online speech service at once and plays the audio files as one playlist, falling
// back to the native engine when no audio comes.
class TtsBloc : public bloc::Bloc<TtsEvent, TtsState> {
public:
    // A player from the audio plug-in registered in `registry`, or nullptr.
    static std::unique_ptr<AudioPlayer> createRegisteredPlayer(const PluginRegistry& registry);

    // Without a player the online voice is not played and reading falls back to the native one.
    TtsBloc(std::shared_ptr<TtsService> service, std::unique_ptr<AudioPlayer> player,
            GeminiTtsService gemini = GeminiTtsService());
    ~TtsBloc() override;

    // "native" or "gemini": the engine the last command went to.
    const QString& activeEngine() const { return m_activeEngine; }

    // How long the native engine may take to start speaking before reading counts as failed.
    static constexpr int kEngineStartTimeoutMs = 3000;
    static inline const QString kEngineFailedMessage =
        QStringLiteral("Não foi possível ler em voz alta: o mecanismo de fala do sistema não "
                       "está disponível.");

private:
    struct UpdateTtsStatus : TtsEvent {
        TtsStateStatus status = TtsStateStatus::stopped;
    };
    // The native engine did not start reading `reading` (an error, or no sign of it in time).
    struct EngineFailed : TtsEvent {
        quint64 reading = 0;
    };

    QCoro::Task<> onInitTts(const InitTts& event);
    void onUpdateTtsStatus(const UpdateTtsStatus& event);
    void onEngineFailed(const EngineFailed& event);
    QCoro::Task<> onStartReading(const StartReading& event);
    QCoro::Task<> onPauseReading(const PauseReading& event);
    QCoro::Task<> onStopReading(const StopReading& event);
    QCoro::Task<> onUpdateTtsSettings(const UpdateTtsSettings& event);

    void publishWith(const TtsState::Changes& changes);
    TtsStateStatus status() const { return state()->status; }
    // The native engine reads the whole text; `onFailed` hears when it cannot.
    QCoro::Task<> speakNatively(QString texto, quint64 reading,
                                std::function<void(const QString&)> onFailed);
    // The stanzas' audio files in stanza order; empty when a request ended with an error.
    QCoro::Task<QStringList> fetchStanzas(QString texto, QString apiKey, QString cacheDir,
                                          QString voiceName);

    std::shared_ptr<TtsService> m_service;
    GeminiTtsService m_gemini;
    std::unique_ptr<AudioPlayer> m_player;
    QString m_activeEngine = QStringLiteral("native");
    // Counts StartReading events: a reading that a newer one replaced ends after its wait.
    quint64 m_reading = 0;
    // The native reading waiting for the engine to start speaking (0: none), and who hears
    // when it does not.
    quint64 m_awaitingStart = 0;
    std::function<void(const QString&)> m_onEngineFailed;
};

} // namespace trovaleza
