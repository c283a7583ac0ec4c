#pragma once

#include "platform/audio_player_plugin.h"
#include "platform/plugin_registry.h"
#include "trovaleza_engine.h"

#include <QStringList>

class QThread;

namespace trovaleza {

class AudioPlayerWorker;

// A playlist player over QMediaPlayer, which plays one source at a time: at the end of each file
// it loads the next and goes on playing. The media player runs on a thread of its own, started
// at the first playlist, so the sound server is never waited for on the caller's thread; a
// thread stuck there is left behind when the player goes.
class QtAudioPlayer final : public AudioPlayer {
    Q_OBJECT
public:
    QtAudioPlayer();
    ~QtAudioPlayer() override;

    QCoro::Task<> setPlaylist(QStringList files) override;
    QCoro::Task<> setSpeed(double speed) override;
    void play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;

    // How long a playlist may take to load, and how long the player waits for its thread when
    // it goes.
    static constexpr int kLoadLimitMs = 6000;
    static constexpr int kExitWaitMs = 500;

signals:
    void workerLoaded(quint64 request, const QString& error);

private:
    void start();
    template <typename Command> void post(Command command);

    QThread* m_thread = nullptr;
    AudioPlayerWorker* m_worker = nullptr;
    double m_speed = 1.0;
    quint64 m_request = 0;
};

class QtAudioPlaybackPlugin final : public AudioPlaybackPlugin {
public:
    std::unique_ptr<AudioPlayer> createPlayer() override;
};

// Registers the player factory under AudioPlaybackPlugin::registryName.
void registerAudioPlaybackPlugin(PluginRegistry& registry);
// The same through the engine's registrar.
void registerAudioPlaybackPlugin(TrovalezaPluginRegistrarRef registrar);

} // namespace trovaleza
