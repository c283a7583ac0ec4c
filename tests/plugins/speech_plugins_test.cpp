/*
 * Tests the Qt speech plug-in's choice of voice by name and the Qt audio player over real WAV
 * files. The voice test checks chooseVoice's returned index against a table of voice-name lists.
 * The player tests write silent WAV files to a temporary folder and give them to a player made by
 * a plug-in whose callback says whether a sound output exists. They then watch stateChanged and
 * playbackFailed. The cases are a two-file playlist played to completion at double speed, an
 * immediate failure without a sound output, and an Error thrown by setPlaylist for a file that is
 * not audio.
 */
#include "plugins/audio_playback/audio_playback_plugin_qt.h"
#include "plugins/audio_playback/audio_player_worker.h"
#include "plugins/text_to_speech/text_to_speech_plugin_qt.h"

#include "core/errors/errors.h"
#include "support/task_wait.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace trovaleza;

TEST(QtTextToSpeechPlugin, ChoosesTheBrazilianVoiceByName) {
    const QString brazil = QStringLiteral("pt-BR");
    struct Case {
        QStringList names;
        int chosen;
    };
    // The plain "Portuguese (Brazil)" beats a "+" variant, which gives index 3 in the first list.
    // With only variants, the first one wins (index 1 over 2). The "Brasil" spelling and a
    // pt_BR-prefixed name also match. No Brazilian name, or an empty list, gives -1.
    const Case cases[] = {
        {{"Portuguese (Portugal)", "Portuguese (Portugal)+Adam", "Portuguese (Brazil)+Adam",
          "Portuguese (Brazil)"},
         3},
        {{"Portuguese (Portugal)", "Portuguese (Brazil)+Adam", "Portuguese (Brazil)+Alex"}, 1},
        {{"Microsoft Maria - Portuguese (Brasil)"}, 0},
        {{"pt_BR-faber-medium"}, 0},
        {{"Portuguese (Portugal)", "English (America)"}, -1},
        {{}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtTextToSpeechPlugin::chooseVoice(c.names, brazil), c.chosen)
            << c.names.join(", ").toStdString();
}

namespace {
// A short silent WAV of 24 kHz mono 16-bit samples.
QByteArray silentWav(int milliseconds) {
    // 24000 samples a second × 2 bytes × 1 channel is 48000 bytes a second, or 48 bytes a
    // millisecond. 150 ms gives 7200 data bytes.
    const quint32 bytes = quint32(48 * milliseconds);
    QByteArray out;
    auto le32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto le16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out += "RIFF";
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // data, which is 7236 for 150 ms.
    le32(bytes + 36);
    out += "WAVEfmt ";
    le32(16);
    // Format tag 1 (PCM), then 1 channel.
    le16(1);
    le16(1);
    le32(24000);
    // Byte rate 48000, then a block align of 2, which is one channel × 2 bytes a sample.
    le32(48000);
    le16(2);
    le16(16);
    out += "data";
    le32(bytes);
    out += QByteArray(int(bytes), '\0');
    return out;
}
} // namespace

// Plays real files through the system's media back end. This machine may have no sound card: the
// back end then plays into a silent sink, so the test stands in for one that has.
TEST(QtAudioPlayerIntegration, PlaysAPlaylistToItsEndAndReportsCompletionOnce) {
    QTemporaryDir dir;
    const QString a = dir.path() + "/a.wav", b = dir.path() + "/b.wav";
    ASSERT_TRUE(test::writeFile(a, silentWav(150)));
    ASSERT_TRUE(test::writeFile(b, silentWav(150)));

    QtAudioPlaybackPlugin plugin([] { return true; });
    auto player = plugin.createPlayer();
    int completed = 0;
    QStringList failures;
    QList<AudioProcessingState> states;
    QObject::connect(player.get(), &AudioPlayer::stateChanged, [&](AudioPlayerState s) {
        states << s.processingState;
        completed += s.processingState == AudioProcessingState::completed;
    });
    QObject::connect(player.get(), &AudioPlayer::playbackFailed,
                     [&](const QString& message) { failures << message; });
    // The media back end's first start (which may build its plug-in registry) can take long on
    // a busy machine: the waits leave it room.
    test::awaitTask(player->setPlaylist({a, b}), 120000);
    test::awaitTask(player->setSpeed(2.0));
    player->play();
    ASSERT_TRUE(test::waitUntil([&] { return completed > 0 || !failures.isEmpty(); }, 120000));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(", ").toStdString();
    // A condition that never holds makes this a plain 200 ms wait, so a duplicate completion would
    // have time to arrive before the count is checked.
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(completed, 1);
    // The first state reported is loading, before any playing or completed state.
    EXPECT_EQ(states.front(), AudioProcessingState::loading);
}

TEST(QtAudioPlayerIntegration, WithoutASoundOutputPlaybackFailsAtOnce) {
    QTemporaryDir dir;
    const QString a = dir.path() + "/a.wav";
    ASSERT_TRUE(test::writeFile(a, silentWav(150)));
    QtAudioPlaybackPlugin plugin([] { return false; });
    auto player = plugin.createPlayer();
    QStringList failures;
    int completed = 0;
    QObject::connect(player.get(), &AudioPlayer::playbackFailed,
                     [&](const QString& message) { failures << message; });
    QObject::connect(player.get(), &AudioPlayer::stateChanged, [&](AudioPlayerState s) {
        completed += s.processingState == AudioProcessingState::completed;
    });
    test::awaitTask(player->setPlaylist({a}), 120000);
    player->play();
    // Well before the watch on playback that does not move could end it.
    ASSERT_TRUE(test::waitUntil([&] { return !failures.isEmpty(); },
                                AudioPlayerWorker::kStallLimitMs - 5000));
    EXPECT_EQ(failures, QStringList{AudioPlayerWorker::kNoOutputMessage});
    EXPECT_EQ(completed, 0);
}

TEST(QtAudioPlayerIntegration, AFileThatCannotBeLoadedIsAnError) {
    QTemporaryDir dir;
    const QString bad = dir.path() + "/ruim.wav";
    ASSERT_TRUE(test::writeFile(bad, "isto não é áudio"));
    QtAudioPlaybackPlugin plugin([] { return true; });
    auto player = plugin.createPlayer();
    // A load failure comes out as an Error thrown from the awaited setPlaylist task.
    EXPECT_THROW(test::awaitTask(player->setPlaylist({bad}), 120000), Error);
}
