/*
 * Implements the speech engine and audio player that tests drive directly. Each engine or player
 * call appends one line to `calls` and updates the public fields, so a test can check the exact
 * order of calls. speak answers at once through the handlers given to setHandlers, as `answer`
 * selects. The report methods let a test send the engine's later events, defaulting to the last
 * utterance. The player emits stateChanged as each call takes effect, and failToLoad or failToPlay
 * make setPlaylist throw or play report playbackFailed.
 */
#include "support/fake_speech_plugins.h"

#include "core/errors/errors.h"

namespace trovaleza::test {

namespace {
// Six significant digits in 'g' form, so 0.5 gives "0.5" and 1.0 gives "1", as in the texts the
// header lists.
QString number(double value) {
    return QString::number(value, 'g', 6);
}
} // namespace

QCoro::Task<> FakeTextToSpeech::setLanguage(QString language) {
    calls << QStringLiteral("language ") + language;
    co_return;
}

QCoro::Task<> FakeTextToSpeech::setSpeechRate(double rate) {
    calls << QStringLiteral("rate ") + number(rate);
    co_return;
}

QCoro::Task<> FakeTextToSpeech::setVolume(double volume) {
    calls << QStringLiteral("volume ") + number(volume);
    co_return;
}

QCoro::Task<> FakeTextToSpeech::setPitch(double pitch) {
    calls << QStringLiteral("pitch ") + number(pitch);
    co_return;
}

// Text and utterance are stored before any handler runs, so a handler reading `spoken` or
// `lastUtterance` already sees this call; neverComesUp, or a missing handler, reports nothing.
QCoro::Task<> FakeTextToSpeech::speak(QString text, quint64 utterance) {
    calls << QStringLiteral("speak ") + text;
    spoken << text;
    lastUtterance = utterance;
    if (answer == Answer::takesText && handlers.onAccepted)
        handlers.onAccepted(utterance);
    else if (answer == Answer::noSoundOutput && handlers.onNoSoundOutput)
        handlers.onNoSoundOutput(utterance);
    co_return;
}

QCoro::Task<> FakeTextToSpeech::pause() {
    calls << QStringLiteral("pause");
    co_return;
}

QCoro::Task<> FakeTextToSpeech::stop() {
    calls << QStringLiteral("stop");
    co_return;
}

// Passing 0 means the last utterance spoken, through pick.
void FakeTextToSpeech::reportStart(quint64 utterance) {
    if (handlers.onStart)
        handlers.onStart(pick(utterance));
}

void FakeTextToSpeech::reportCompletion(quint64 utterance) {
    if (handlers.onCompletion)
        handlers.onCompletion(pick(utterance));
}

void FakeTextToSpeech::reportPause(quint64 utterance) {
    if (handlers.onPause)
        handlers.onPause(pick(utterance));
}

void FakeTextToSpeech::reportContinue(quint64 utterance) {
    if (handlers.onContinue)
        handlers.onContinue(pick(utterance));
}

void FakeTextToSpeech::reportError(const QString& message, quint64 utterance) {
    if (handlers.onError)
        handlers.onError(pick(utterance), message);
}

QCoro::Task<> FakeAudioPlayer::setPlaylist(QStringList files) {
    calls << QStringLiteral("playlist %1").arg(files.size());
    // The throw comes before the playlist is replaced or any state is emitted, so the old playlist
    // stays.
    if (failToLoad)
        throw Error(QStringLiteral("Não foi possível carregar o áudio."));
    playlist = files;
    emit stateChanged({false, AudioProcessingState::ready});
    co_return;
}

QCoro::Task<> FakeAudioPlayer::setSpeed(double value) {
    calls << QStringLiteral("speed ") + number(value);
    speed = value;
    co_return;
}

void FakeAudioPlayer::play() {
    calls << QStringLiteral("play");
    playing = true;
    emit stateChanged({true, AudioProcessingState::ready});
    // Listeners first see playing start, then the failure, and `playing` ends false.
    if (failToPlay) {
        playing = false;
        emit playbackFailed(QStringLiteral("sem saída de som"));
    }
}

QCoro::Task<> FakeAudioPlayer::pause() {
    calls << QStringLiteral("pause");
    playing = false;
    emit stateChanged({false, AudioProcessingState::ready});
    co_return;
}

QCoro::Task<> FakeAudioPlayer::stop() {
    calls << QStringLiteral("stop");
    playing = false;
    emit stateChanged({false, AudioProcessingState::idle});
    co_return;
}

// Emits completed without adding to `calls`, since it plays the player's own report rather than a
// call made on it.
void FakeAudioPlayer::finish() {
    playing = false;
    emit stateChanged({false, AudioProcessingState::completed});
}

} // namespace trovaleza::test
