#pragma once

#include "platform/plugin_names.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>

namespace trovaleza {

enum class AudioProcessingState { idle, loading, ready, completed };

struct AudioPlayerState {
    bool playing = false;
    AudioProcessingState processingState = AudioProcessingState::idle;
};

// One player of local audio files, played one after the other as a single playlist. It reports
// `completed` once, after the last file of the playlist has played to its end.
// Nothing in it waits for the sound server on the caller's thread.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioPlayer() override = default;

    // Replaces the playlist and loads its first file; throws trovaleza::Error when it cannot.
    virtual QCoro::Task<> setPlaylist(QStringList files) = 0;
    // 1.0 is the natural speed.
    virtual QCoro::Task<> setSpeed(double speed) = 0;
    // Starts or continues playback and returns at once.
    virtual void play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> stop() = 0;

signals:
    void stateChanged(trovaleza::AudioPlayerState state);
    // Playback cannot go on (no sound can be played); the player has stopped.
    void playbackFailed(const QString& message);
};

// Makes players; each store that plays audio owns its own.
class AudioPlaybackPlugin {
public:
    static constexpr const char* registryName = kAudioPlaybackPluginName;

    virtual ~AudioPlaybackPlugin() = default;
    virtual std::unique_ptr<AudioPlayer> createPlayer() = 0;
};

} // namespace trovaleza

Q_DECLARE_METATYPE(trovaleza::AudioPlayerState)
