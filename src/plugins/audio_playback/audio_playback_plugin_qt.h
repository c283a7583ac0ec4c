#pragma once

#include "platform/audio_player_plugin.h"
#include "platform/plugin_registry.h"
#include "plugins/audio_playback/sound_output.h"
#include "trovaleza_engine.h"

#include <QStringList>

class QThread;

namespace trovaleza {

class AudioPlayerWorker;

// A playlist player over QMediaPlayer, which plays one source at a time: at the end of each file
// it loads the next and goes on playing. The media player runs on a thread of its own, started
// at the first playlist, so the sound server is never waited for on the caller's thread; a
// thread stuck there is left behind when the player goes.
//
// With no sound output on the system the media back end plays into a silent sink: the player
// looks for an output at every start of playback and reports the failure instead.
class QtAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    explicit QtAudioPlayer(sound_output::Probe soundOutput = sound_output::systemProbe());
    ~QtAudioPlayer() override;

    QCoro::Task<> setPlaylist(QStringList files) override;
    QCoro::Task<> setSpeed(double speed) override;
    void play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;

    // How long a playlist's load may go unanswered, and how long the player waits for its thread
    // when it goes. The player's thread answers within its own limit for the load, which counts
    // once its media back end is up: the back end's first start (which builds its plug-in
    // registry) takes seconds on a busy machine. This limit only ends the wait for a thread stuck
    // in a sound server that never answers.
    static constexpr int kAnswerLimitMs = 60000;
    static constexpr int kExitWaitMs = 500;

signals:
    void workerLoaded(quint64 request, const QString& error);

private:
    void start();
    template <typename Command> void post(Command command);

    sound_output::Probe m_soundOutput;
    QThread* m_thread = nullptr;
    AudioPlayerWorker* m_worker = nullptr;
    double m_speed = 1.0;
    quint64 m_request = 0;
};

class QtAudioPlaybackPlugin final : public AudioPlaybackPlugin {
public:
    explicit QtAudioPlaybackPlugin(sound_output::Probe soundOutput = sound_output::systemProbe())
        : m_soundOutput(std::move(soundOutput)) {}
    std::unique_ptr<AudioPlayer> createPlayer() override;

private:
    sound_output::Probe m_soundOutput;
};

// Registers the player factory under AudioPlaybackPlugin::registryName.
void registerAudioPlaybackPlugin(PluginRegistry& registry);
// The same through the engine's registrar.
void registerAudioPlaybackPlugin(TrovalezaPluginRegistrarRef registrar);

} // namespace trovaleza
