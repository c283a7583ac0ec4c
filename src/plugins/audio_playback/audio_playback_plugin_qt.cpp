#include "plugins/audio_playback/audio_playback_plugin_qt.h"
#include "plugins/registrar.h"

#include "core/errors/errors.h"
#include "core/log/log.h"

#include <QPointer>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <chrono>

namespace trovaleza {

QtAudioPlayer::QtAudioPlayer() {
    m_player.setAudioOutput(&m_output);
    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::onMediaStatus);
    connect(&m_player, &QMediaPlayer::errorOccurred, this, &QtAudioPlayer::onError);
}

QtAudioPlayer::~QtAudioPlayer() {
    m_player.disconnect(this);
    m_player.stop();
}

void QtAudioPlayer::publish(AudioProcessingState state) {
    m_state = state;
    emit stateChanged({m_playing, state});
}

void QtAudioPlayer::load(int index) {
    m_index = index;
    m_player.setSource(QUrl::fromLocalFile(m_files[index]));
    m_player.setPlaybackRate(m_speed);
}

QCoro::Task<> QtAudioPlayer::setPlaylist(QStringList files) {
    m_playing = false;
    m_player.stop();
    m_files = files;
    if (files.isEmpty()) {
        m_player.setSource(QUrl());
        publish(AudioProcessingState::idle);
        co_return;
    }
    publish(AudioProcessingState::loading);
    load(0);
    // A local file loads quickly; the limit only keeps a broken back end from hanging the caller.
    const auto loaded = [this] {
        const auto status = m_player.mediaStatus();
        return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
               status == QMediaPlayer::BufferingMedia;
    };
    const auto failed = [this] {
        return m_player.mediaStatus() == QMediaPlayer::InvalidMedia ||
               m_player.error() != QMediaPlayer::NoError;
    };
    QPointer<QtAudioPlayer> self(this);
    while (!loaded() && !failed()) {
        auto statusChange =
            qCoro(&m_player, &QMediaPlayer::mediaStatusChanged, std::chrono::milliseconds(5000));
        const auto changed = co_await statusChange;
        if (!self)
            co_return;
        if (!changed)
            break;
    }
    if (!loaded()) {
        publish(AudioProcessingState::idle);
        throw Error(QStringLiteral("Não foi possível carregar o áudio %1: %2")
                        .arg(files.front(), m_player.errorString()));
    }
    publish(AudioProcessingState::ready);
}

QCoro::Task<> QtAudioPlayer::setSpeed(double speed) {
    m_speed = speed;
    m_player.setPlaybackRate(speed);
    co_return;
}

void QtAudioPlayer::play() {
    if (m_files.isEmpty())
        return;
    m_playing = true;
    m_player.play();
    publish(m_state == AudioProcessingState::completed ? AudioProcessingState::ready : m_state);
}

QCoro::Task<> QtAudioPlayer::pause() {
    m_playing = false;
    m_player.pause();
    publish(m_state);
    co_return;
}

QCoro::Task<> QtAudioPlayer::stop() {
    m_playing = false;
    m_player.stop();
    publish(AudioProcessingState::idle);
    co_return;
}

void QtAudioPlayer::advance() {
    if (m_index + 1 < m_files.size()) {
        load(m_index + 1);
        if (m_playing)
            m_player.play();
        return;
    }
    m_playing = false;
    publish(AudioProcessingState::completed);
}

void QtAudioPlayer::onMediaStatus(QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia && m_playing)
        advance();
}

void QtAudioPlayer::onError(QMediaPlayer::Error, const QString& message) {
    log::warning(QStringLiteral("Erro ao reproduzir áudio"), message);
    // A file that cannot be played is skipped, so the playlist still comes to its end.
    if (m_playing)
        advance();
}

std::unique_ptr<AudioPlayer> QtAudioPlaybackPlugin::createPlayer() {
    return std::make_unique<QtAudioPlayer>();
}

void registerAudioPlaybackPlugin(PluginRegistry& registry) {
    registry.add<AudioPlaybackPlugin>(QString::fromLatin1(AudioPlaybackPlugin::registryName),
                                      std::make_shared<QtAudioPlaybackPlugin>());
}

void registerAudioPlaybackPlugin(TrovalezaPluginRegistrarRef registrar) {
    registerAudioPlaybackPlugin(registryOf(registrar));
}

} // namespace trovaleza
