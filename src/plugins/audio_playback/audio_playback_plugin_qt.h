#pragma once

#include "platform/audio_player_plugin.h"
#include "platform/plugin_registry.h"
#include "trovaleza_engine.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace trovaleza {

// A playlist player over QMediaPlayer, which plays one source at a time: at the end of each file
// it loads the next and goes on playing.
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

private:
    void load(int index);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString& message);
    void advance();
    void publish(AudioProcessingState state);

    // The output outlives the player that writes to it.
    QAudioOutput m_output;
    QMediaPlayer m_player;
    QStringList m_files;
    int m_index = 0;
    double m_speed = 1.0;
    bool m_playing = false;
    AudioProcessingState m_state = AudioProcessingState::idle;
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
