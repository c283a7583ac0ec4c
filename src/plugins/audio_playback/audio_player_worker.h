#pragma once

#include "platform/audio_player_plugin.h"
#include "plugins/audio_playback/sound_output.h"

#include <QMediaPlayer>
#include <QObject>
#include <QStringList>

#include <memory>

class QAudioOutput;
class QTimer;

namespace trovaleza {

// The media player and its audio output, on the player's own thread: opening the audio output
// reaches the sound server, which can take long or fail. The media objects are made at the
// first playlist.
class AudioPlayerWorker : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayerWorker(sound_output::Probe soundOutput);
    ~AudioPlayerWorker() override;

    // Answers with `loaded(request, error)`; the error is empty when the first file loaded.
    void setPlaylist(const QStringList& files, quint64 request);
    void setSpeed(double speed);
    void play();
    void pause();
    void stop();

    // A missing sound output is found at once, by looking for one, and a file the back end
    // cannot play by its error. These limits only end a back end that hangs without a word, so
    // they leave a busy machine (or the back end's first start) ample room: how long the first
    // file may take to load once the back end is up, and how long playback may go without moving.
    static constexpr int kLoadLimitMs = 20000;
    static constexpr int kStallLimitMs = 15000;
    static inline const QString kNoOutputMessage = QStringLiteral("nenhuma saída de som");

signals:
    void stateChanged(trovaleza::AudioPlayerState state);
    void loaded(quint64 request, const QString& error);
    void playbackFailed(const QString& message);

private:
    void ensurePlayer();
    void load(int index);
    void checkLoad();
    void finishLoad(const QString& error);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString& message);
    void advance();
    void publish(AudioProcessingState state);

    sound_output::Probe m_soundOutput;
    // The output outlives the player that writes to it.
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    QTimer* m_loadLimit = nullptr;
    QTimer* m_stallLimit = nullptr;
    quint64 m_loading = 0;
    QStringList m_files;
    int m_index = 0;
    double m_speed = 1.0;
    bool m_playing = false;
    AudioProcessingState m_state = AudioProcessingState::idle;
};

} // namespace trovaleza
