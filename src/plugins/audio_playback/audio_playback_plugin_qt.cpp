/*
 * Plays a list of local files in order through QMediaPlayer, split over two threads. QtAudioPlayer
 * stays on the caller's thread. At its first playlist it starts a thread, moves an
 * AudioPlayerWorker onto it, and then posts each call there as a queued lambda; the worker's
 * signals come back queued. setPlaylist numbers each request and waits for the loaded signal that
 * carries its number, so answers for replaced playlists are skipped. The worker keeps one pending
 * load and a playing flag, each guarded by a timer, and at each file's end or error it moves to
 * the next file.
 */
#include "plugins/audio_playback/audio_playback_plugin_qt.h"
#include "plugins/audio_playback/audio_player_worker.h"
#include "plugins/registrar.h"
#include "plugins/worker_thread.h"

#include "core/errors/errors.h"
#include "core/log/log.h"

#include <QAudioOutput>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <chrono>
#include <tuple>
#include <utility>

namespace trovaleza {

namespace {
// Used when the back end reports no message of its own.
QString failureText(const QMediaPlayer& player) {
    return player.errorString().isEmpty() ? QStringLiteral("formato não reconhecido")
                                          : player.errorString();
}
} // namespace

// --- AudioPlayerWorker (the player's thread) -------------------------------------------------

AudioPlayerWorker::AudioPlayerWorker(sound_output::Probe soundOutput)
    : m_soundOutput(std::move(soundOutput)), m_loadLimit(new QTimer(this)),
      m_stallLimit(new QTimer(this)) {
    // A local file loads quickly; the limit only keeps a broken back end from hanging the caller.
    m_loadLimit->setSingleShot(true);
    // Both timers are children of the worker, so they move to its thread with it and fire there.
    m_loadLimit->setInterval(kLoadLimitMs);
    connect(m_loadLimit, &QTimer::timeout, this, [this] {
        // A timeout queued just after the load was answered finds m_loading at zero and does
        // nothing.
        if (!m_loading)
            return;
        publish(AudioProcessingState::idle);
        finishLoad(m_player->errorString().isEmpty() ? QStringLiteral("tempo esgotado")
                                                     : m_player->errorString());
    });
    m_stallLimit->setSingleShot(true);
    m_stallLimit->setInterval(kStallLimitMs);
    connect(m_stallLimit, &QTimer::timeout, this, [this] {
        // Every position change during playback restarts this timer, so a timeout means the
        // position stood still for the whole interval.
        if (!m_playing)
            return;
        m_playing = false;
        m_player->stop();
        publish(AudioProcessingState::idle);
        emit playbackFailed(QStringLiteral("a reprodução não avançou"));
    });
}

AudioPlayerWorker::~AudioPlayerWorker() {
    if (m_player) {
        // Disconnected first, so signals raised by stopping the player reach no slot of the worker
        // that is being destroyed.
        m_player->disconnect(this);
        m_player->stop();
    }
}

void AudioPlayerWorker::ensurePlayer() {
    if (m_player)
        return;
    // Opening the output reaches the sound server.
    m_output = std::make_unique<QAudioOutput>();
    // The player is declared after the output, so it is destroyed first.
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            &AudioPlayerWorker::onMediaStatus);
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this, &AudioPlayerWorker::onError);
    // Playback that moves is playback that plays.
    connect(m_player.get(), &QMediaPlayer::positionChanged, this, [this] {
        if (m_playing)
            m_stallLimit->start();
    });
}

void AudioPlayerWorker::publish(AudioProcessingState state) {
    // Each change goes out with the current playing flag, so callers set m_playing before they
    // publish.
    m_state = state;
    emit stateChanged({m_playing, state});
}

void AudioPlayerWorker::load(int index) {
    m_index = index;
    // Callers pass an index inside m_files and have already created the player. The rate is
    // applied again to each new source.
    m_player->setSource(QUrl::fromLocalFile(m_files[index]));
    m_player->setPlaybackRate(m_speed);
}

void AudioPlayerWorker::setPlaylist(const QStringList& files, quint64 request) {
    // A playlist replaced before it loaded answers at once.
    if (m_loading)
        finishLoad(QString());
    // Created at the first playlist, so the worker does not reach the sound server before then.
    ensurePlayer();
    m_playing = false;
    m_stallLimit->stop();
    m_player->stop();
    m_files = files;
    // An empty list answers at once with no error and leaves the player without a source.
    if (files.isEmpty()) {
        m_player->setSource(QUrl());
        publish(AudioProcessingState::idle);
        emit loaded(request, QString());
        return;
    }
    publish(AudioProcessingState::loading);
    // A non-zero request number marks a load in progress. Zero means none, which works because the
    // caller numbers requests from one.
    m_loading = request;
    load(0);
    m_loadLimit->start();
    // Checked at once in case the status is already final. Otherwise onMediaStatus or onError
    // checks again.
    checkLoad();
}

void AudioPlayerWorker::checkLoad() {
    if (!m_loading)
        return;
    const auto status = m_player->mediaStatus();
    // Buffering counts as loaded, as do loaded and buffered media.
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
        status == QMediaPlayer::BufferingMedia) {
        publish(AudioProcessingState::ready);
        finishLoad(QString());
    } else if (status == QMediaPlayer::InvalidMedia || m_player->error() != QMediaPlayer::NoError) {
        publish(AudioProcessingState::idle);
        finishLoad(failureText(*m_player));
    }
}

void AudioPlayerWorker::finishLoad(const QString& error) {
    m_loadLimit->stop();
    // The pending request is cleared before the signal goes out, so a later status change cannot
    // answer it twice.
    const quint64 request = std::exchange(m_loading, 0);
    emit loaded(request, error);
}

void AudioPlayerWorker::setSpeed(double speed) {
    m_speed = speed;
    if (m_player)
        m_player->setPlaybackRate(speed);
}

void AudioPlayerWorker::play() {
    // There is nothing to play before a playlist, and m_player stays null until the first one.
    if (m_files.isEmpty() || !m_player)
        return;
    // Looked for at every start: a sound server may have come (or gone) since the last.
    if (m_soundOutput && !m_soundOutput()) {
        m_playing = false;
        m_stallLimit->stop();
        publish(AudioProcessingState::idle);
        emit playbackFailed(kNoOutputMessage);
        return;
    }
    m_playing = true;
    m_player->play();
    m_stallLimit->start();
    // After the last file has published completed, play reports ready. The idle, loading and ready
    // states are kept as they are.
    publish(m_state == AudioProcessingState::completed ? AudioProcessingState::ready : m_state);
}

void AudioPlayerWorker::pause() {
    if (!m_player)
        return;
    m_playing = false;
    m_stallLimit->stop();
    m_player->pause();
    // The processing state stays the same; only the playing flag in the published state changes.
    publish(m_state);
}

void AudioPlayerWorker::stop() {
    if (!m_player)
        return;
    m_playing = false;
    m_stallLimit->stop();
    m_player->stop();
    publish(AudioProcessingState::idle);
}

void AudioPlayerWorker::advance() {
    // Example with three files at index 2: 2 + 1 < 3 is false, so playback ends as completed.
    // Otherwise the next file loads, and it plays only if playback was on.
    if (m_index + 1 < m_files.size()) {
        load(m_index + 1);
        if (m_playing) {
            m_player->play();
            m_stallLimit->start();
        }
        return;
    }
    m_playing = false;
    m_stallLimit->stop();
    publish(AudioProcessingState::completed);
}

void AudioPlayerWorker::onMediaStatus(QMediaPlayer::MediaStatus status) {
    // Status changes both answer a pending load and drive the playlist forward.
    checkLoad();
    if (status == QMediaPlayer::EndOfMedia && m_playing)
        advance();
}

void AudioPlayerWorker::onError(QMediaPlayer::Error, const QString& message) {
    log::warning(QStringLiteral("Erro ao reproduzir áudio"), message);
    checkLoad();
    // A file that cannot be played is skipped, so the playlist still comes to its end.
    if (m_playing)
        advance();
}

// --- QtAudioPlayer (the caller's thread) -----------------------------------------------------

QtAudioPlayer::QtAudioPlayer(sound_output::Probe soundOutput)
    : m_soundOutput(std::move(soundOutput)) {}

QtAudioPlayer::~QtAudioPlayer() {
    // A player that was never started has no thread to end.
    if (!m_thread)
        return;
    // Worker signals are cut off from this object before it is destroyed.
    QObject::disconnect(m_worker, nullptr, this, nullptr);
    // The worker stops the media player as it goes, on its own thread.
    endWorkerThread(
        m_thread, kExitWaitMs,
        QStringLiteral("O reprodutor de áudio não respondeu; o programa segue sem ele."));
}

void QtAudioPlayer::start() {
    if (m_thread)
        return;
    // Registered so the state can travel through queued connections.
    qRegisterMetaType<AudioPlayerState>();
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("trovaleza-audio"));
    m_worker = new AudioPlayerWorker(m_soundOutput);
    m_worker->moveToThread(m_thread);
    // The worker is deleted once the thread's event loop has finished.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &AudioPlayerWorker::stateChanged, this, &AudioPlayer::stateChanged,
            Qt::QueuedConnection);
    connect(m_worker, &AudioPlayerWorker::playbackFailed, this, &AudioPlayer::playbackFailed,
            Qt::QueuedConnection);
    connect(m_worker, &AudioPlayerWorker::loaded, this, &QtAudioPlayer::workerLoaded,
            Qt::QueuedConnection);
    m_thread->start();
    const double speed = m_speed;
    // A speed set before the thread existed is passed on as the first command.
    post([speed](AudioPlayerWorker& w) { w.setSpeed(speed); });
}

template <typename Command> void QtAudioPlayer::post(Command command) {
    // Queued on the worker's thread, so commands run there in the order they were posted.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, command = std::move(command)] { command(*worker); },
        Qt::QueuedConnection);
}

QCoro::Task<> QtAudioPlayer::setPlaylist(QStringList files) {
    start();
    // Numbers start at one, because zero means no pending load on the worker.
    const quint64 request = ++m_request;
    post([files, request](AudioPlayerWorker& w) { w.setPlaylist(files, request); });
    // The player may be destroyed during the wait, and the guard becomes null then.
    QPointer<QtAudioPlayer> self(this);
    const auto limit = QDeadlineTimer(kAnswerLimitMs);
    while (true) {
        // Never below one millisecond, even once the overall deadline has passed.
        const auto remaining =
            std::chrono::milliseconds(std::max<qint64>(1, limit.remainingTime()));
        auto answer = qCoro(this, &QtAudioPlayer::workerLoaded, remaining);
        const auto reply = co_await answer;
        if (!self)
            co_return;
        // An empty reply means the wait ran out without an answer.
        if (!reply)
            throw Error(QStringLiteral("Não foi possível carregar o áudio %1: o reprodutor não "
                                       "respondeu")
                            .arg(files.value(0)));
        const auto& [answered, error] = *reply;
        // This answers an earlier, replaced playlist, so the loop waits again for this one within
        // the same deadline.
        if (answered != request)
            continue;
        if (!error.isEmpty())
            throw Error(QStringLiteral("Não foi possível carregar o áudio %1: %2")
                            .arg(files.value(0), error));
        co_return;
    }
}

QCoro::Task<> QtAudioPlayer::setSpeed(double speed) {
    m_speed = speed;
    // Before start the value is only stored, and start passes it on.
    if (m_thread)
        post([speed](AudioPlayerWorker& w) { w.setSpeed(speed); });
    co_return;
}

void QtAudioPlayer::play() {
    if (m_thread)
        post([](AudioPlayerWorker& w) { w.play(); });
}

QCoro::Task<> QtAudioPlayer::pause() {
    if (m_thread)
        post([](AudioPlayerWorker& w) { w.pause(); });
    co_return;
}

QCoro::Task<> QtAudioPlayer::stop() {
    // Nothing was ever played: no reason to reach the sound server.
    if (m_thread)
        post([](AudioPlayerWorker& w) { w.stop(); });
    co_return;
}

std::unique_ptr<AudioPlayer> QtAudioPlaybackPlugin::createPlayer() {
    // Each player gets a copy of the plug-in's probe.
    return std::make_unique<QtAudioPlayer>(m_soundOutput);
}

void registerAudioPlaybackPlugin(PluginRegistry& registry) {
    registry.add<AudioPlaybackPlugin>(QString::fromLatin1(AudioPlaybackPlugin::registryName),
                                      std::make_shared<QtAudioPlaybackPlugin>());
}

void registerAudioPlaybackPlugin(TrovalezaPluginRegistrarRef registrar) {
    registerAudioPlaybackPlugin(registryOf(registrar));
}

} // namespace trovaleza
