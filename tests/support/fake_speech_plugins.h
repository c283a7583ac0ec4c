#pragma once

// Stand-ins for the native speech engine and the audio player: they record every call and let a
// test play the engine's and the player's reports.

#include "platform/audio_player_plugin.h"
#include "platform/text_to_speech_plugin.h"

#include <QStringList>

#include <memory>

namespace trovaleza::test {

class FakeTextToSpeech : public TextToSpeechPlugin {
public:
    QCoro::Task<> setLanguage(QString language) override;
    QCoro::Task<> setSpeechRate(double rate) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setPitch(double pitch) override;
    QCoro::Task<> speak(QString text, quint64 utterance) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;
    void setHandlers(Handlers handlers) override { this->handlers = std::move(handlers); }

    // "language pt-BR", "rate 0", "volume 1", "pitch 0", "speak <text>", "pause", "stop".
    QStringList calls;
    QStringList spoken;
    quint64 lastUtterance = 0;
    Handlers handlers;
    // How speak answers: the engine is up and takes the text (it reports that at once), it never
    // comes up (no report), or it is up but the system has no sound output.
    enum class Answer { takesText, neverComesUp, noSoundOutput };
    Answer answer = Answer::takesText;

    // Reports about the last utterance unless another is named.
    void reportStart(quint64 utterance = 0);
    void reportCompletion(quint64 utterance = 0);
    void reportPause(quint64 utterance = 0);
    void reportContinue(quint64 utterance = 0);
    void reportError(const QString& message, quint64 utterance = 0);

private:
    quint64 pick(quint64 utterance) const { return utterance ? utterance : lastUtterance; }
};

class FakeAudioPlayer : public AudioPlayer {
public:
    QCoro::Task<> setPlaylist(QStringList files) override;
    QCoro::Task<> setSpeed(double speed) override;
    void play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;

    // "playlist <n>", "speed 0.5", "play", "pause", "stop".
    QStringList calls;
    QStringList playlist;
    double speed = 1.0;
    bool playing = false;
    // When set, setPlaylist throws trovaleza::Error.
    bool failToLoad = false;
    // When set, play reports that no sound can be played.
    bool failToPlay = false;

    // The whole playlist has been played.
    void finish();
};

} // namespace trovaleza::test
