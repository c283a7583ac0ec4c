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

    // How long each step of a native reading may take before the reading counts as failed. The
    // missing pieces are found by their own reports (the engine's error, the missing sound
    // output): these limits only end a reading that nothing reports on, so they leave a busy
    // machine room.
    struct Limits {
        // Coming up (a first start of the speech daemon takes seconds on a busy machine) and
        // taking the text; the reader sees the spinner meanwhile. Past it the engine counts as
        // missing.
        int engineComeUpMs = 30000;
        // From taking the text to the first sound. Past it no sound could be made.
        int speechStartMs = 5000;
        // Once speaking, the time the engine may take per character before it counts as
        // speaking without sound (an engine with no audio output may never end).
        int speechMsPerCharacter = 250;
    };
    const Limits& limits() const { return m_limits; }
    // Tests shorten them.
    void setLimits(const Limits& limits) { m_limits = limits; }

    static inline const QString kEngineFailedMessage =
        QStringLiteral("Não foi possível ler em voz alta: o mecanismo de fala do sistema não "
                       "está disponível.");
    static inline const QString kNoSoundMessage =
        QStringLiteral("Não foi possível ler em voz alta: nenhum som pôde ser reproduzido. "
                       "Verifique a saída de som do sistema.");

private:
    struct UpdateTtsStatus : TtsEvent {
        TtsStateStatus status = TtsStateStatus::stopped;
    };
    // The native engine failed before it started reading `reading`.
    struct EngineFailed : TtsEvent {
        quint64 reading = 0;
    };
    // The native engine did not come up and take the text of `reading` in time.
    struct EngineDidNotComeUp : TtsEvent {
        quint64 reading = 0;
    };
    // The native engine has taken the text of `reading`.
    struct EngineTookText : TtsEvent {
        quint64 reading = 0;
    };
    // The native engine cannot make a sound for `reading`: the system has no sound output, or
    // it took the text and never began.
    struct NoSound : TtsEvent {
        quint64 reading = 0;
        // Only while the reading still waits for its first sound.
        bool onlyBeforeStart = false;
    };
    // The native engine has been speaking `reading` for longer than its text can take.
    struct SpeechStalled : TtsEvent {
        quint64 reading = 0;
        quint64 watch = 0;
    };
    // The audio player cannot play the playlist of `reading`.
    struct PlaybackFailed : TtsEvent {
        quint64 reading = 0;
        QString message;
    };

    QCoro::Task<> onInitTts(const InitTts& event);
    void onUpdateTtsStatus(const UpdateTtsStatus& event);
    QCoro::Task<> onEngineFailed(const EngineFailed& event);
    QCoro::Task<> onEngineDidNotComeUp(const EngineDidNotComeUp& event);
    void onEngineTookText(const EngineTookText& event);
    QCoro::Task<> onNoSound(const NoSound& event);
    QCoro::Task<> onSpeechStalled(const SpeechStalled& event);
    QCoro::Task<> onPlaybackFailed(const PlaybackFailed& event);
    QCoro::Task<> onStartReading(const StartReading& event);
    QCoro::Task<> onPauseReading(const PauseReading& event);
    QCoro::Task<> onStopReading(const StopReading& event);
    QCoro::Task<> onUpdateTtsSettings(const UpdateTtsSettings& event);

    void publishWith(const TtsState::Changes& changes);
    TtsStateStatus status() const { return state()->status; }
    // The engine is started once, when reading aloud is first asked for.
    QCoro::Task<> startEngine();
    // The native engine reads the whole text; the reading's reply hears when it cannot.
    QCoro::Task<> speakNatively(QString texto, quint64 reading);
    // Watches the engine speaking (anew at every start or continuation); disarmed by anything
    // else.
    void watchSpeech();
    void stopWatchingSpeech() { ++m_speechWatch; }
    // Ends the current reading with the status stopped and tells the reader why.
    void failReading(const QString& message);
    // Ends the current native reading for `message`, and makes sure an engine that comes up or
    // begins later does not read it.
    QCoro::Task<> failNativeReading(QString message);
    void forgetWaits() {
        m_awaitingEngine = 0;
        m_awaitingStart = 0;
        stopWatchingSpeech();
    }
    // The stanzas' audio files in stanza order; empty when a request ended with an error.
    QCoro::Task<QStringList> fetchStanzas(QString texto, QString apiKey, QString cacheDir,
                                          QString voiceName);

    std::shared_ptr<TtsService> m_service;
    GeminiTtsService m_gemini;
    std::unique_ptr<AudioPlayer> m_player;
    QString m_activeEngine = QStringLiteral("native");
    // Counts StartReading events: a reading that a newer one replaced ends after its wait.
    quint64 m_reading = 0;
    // The native reading waiting for the engine to come up and take its text, and the one
    // waiting for the engine to start speaking (0: none).
    quint64 m_awaitingEngine = 0;
    quint64 m_awaitingStart = 0;
    Limits m_limits;
    // Who hears, once, when the current reading cannot be heard.
    std::function<void(const QString&)> m_onFailed;
    bool m_engineStarted = false;
    // Counts arming of the speech watch: a watch that a newer one replaced is void.
    quint64 m_speechWatch = 0;
    qsizetype m_speechLength = 0;
};

} // namespace trovaleza
