/*
 * Drives the reading-aloud bloc through its events and checks what it publishes and what it sends
 * to a fake speech engine, a fake audio player and a loopback HTTP server that answers the online
 * voice requests. The fixture builds the bloc, records the status of every published state in
 * `statuses`, runs `InitTts`, then clears the engine's calls so each test sees only its own
 * commands. A test adds events, waits for the bloc to go idle, then fires fake reports from the
 * engine or player, such as `reportStart` or `finish`, to move the state on. The server can hold
 * requests unanswered, which lets tests stop, pause or replace a reading while its audio is still
 * being fetched. Log lines are captured so the key can be checked against them.
 */
#include "logic/bloc/tts_bloc.h"

#include "core/log/log.h"
#include "support/bloc_test_support.h"
#include "support/fake_speech_plugins.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace trovaleza;
using test::LoopbackHttpServer;

namespace {

// Key for every online reading; it contains the prefix `expectKeyInNoLogLine` searches for, so any
// log line that echoes it fails the test.
const QString kKey = QStringLiteral("AIzaChaveDeTeste+123");

// Body the server sends on status 200: one candidate whose inline data is the base64 of 64 'x'
// bytes, nested under the same keys the online service reads.
QByteArray audioAnswer() {
    return "{\"candidates\":[{\"content\":{\"parts\":[{\"inlineData\":{\"data\":\"" +
           QByteArray(64, 'x').toBase64() + "\"}}]}}]}";
}

// A reading-aloud store over fakes of the engine and the player, and the online service on a
// loopback server; records every published status.
class TtsBlocTest : public ::testing::Test {
protected:
    // The raw player pointer is taken before the fake is moved into the bloc, so tests can still
    // read its calls after the bloc owns it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        auto fakePlayer = std::make_unique<test::FakeAudioPlayer>();
        player = fakePlayer.get();
        service = std::make_shared<TtsService>(engine);
        bloc = std::make_unique<TtsBloc>(service, std::move(fakePlayer),
                                         GeminiTtsService(server.url()));
        // The listener is attached before `InitTts`, so anything init publishes would also land in
        // `statuses`; the stop test shows that list empty afterwards.
        bloc->listen([this](const auto&, const auto& next) { statuses << next->status; });
        bloc->add(InitTts{});
        ASSERT_TRUE(test::waitForIdle(*bloc));
        // Drops whatever init sent, so each test's expected engine calls start from its own first
        // command.
        engine->calls.clear();
    }

    void expectKeyInNoLogLine() {
        for (const QString& line : capture.lines())
            EXPECT_FALSE(line.contains(QStringLiteral("AIza"))) << line.toStdString();
    }

    // Online reading through the "gemini" provider with voice "Kore", caching under the fixture's
    // temporary folder.
    StartReading online(const QString& texto) {
        return StartReading{.texto = texto,
                            .provider = QStringLiteral("gemini"),
                            .apiKey = kKey,
                            .voiceName = QStringLiteral("Kore"),
                            .cacheDir = dir.path()};
    }

    // Path the bloc is expected to write a stanza's audio to: `audio_cache/tts_cache_<key>.wav`
    // under the cache folder, with the key from `gerarChaveCache` on that stanza's text.
    QString cached(const QString& stanza) const {
        return dir.path() + "/audio_cache/tts_cache_" + GeminiTtsService::gerarChaveCache(stanza) +
               ".wav";
    }

    log::Capture capture;
    QTemporaryDir dir;
    // Read by the server handler on each request, so a test can switch to failures between
    // readings; any status other than 200 gets the body "erro".
    int answerStatus = 200;
    LoopbackHttpServer server{[this](const auto&) {
        return LoopbackHttpServer::Response{answerStatus,
                                            answerStatus == 200 ? audioAnswer() : "erro"};
    }};
    // Kept by the fixture as well as the service so tests can fire its reports and read its calls.
    std::shared_ptr<test::FakeTextToSpeech> engine = std::make_shared<test::FakeTextToSpeech>();
    std::shared_ptr<TtsService> service;
    test::FakeAudioPlayer* player = nullptr;
    std::unique_ptr<TtsBloc> bloc;
    QList<TtsStateStatus> statuses;
};

using S = TtsStateStatus;

} // namespace

TEST_F(TtsBlocTest, NativeReadingFollowsTheEngineReports) {
    // The state keeps speed 0.75 and pitch 1.5 and the player gets "speed 0.75", while the engine
    // receives "rate 0.5" and "pitch 0.5" after its defaults.
    bloc->add(UpdateTtsSettings{.speed = 0.75, .pitch = 1.5});
    bloc->add(StartReading{.texto = QStringLiteral("Capa. Título: O Pavão.")});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    // The engine starts with the first command that needs it, its defaults first.
    EXPECT_EQ(engine->calls,
              (QStringList{"language pt-BR", "rate 0", "volume 1", "pitch 0", "rate 0.5",
                           "pitch 0.5", "speak Capa. Título: O Pavão."}));
    // Even a native reading sends the player a stop.
    EXPECT_EQ(player->calls, (QStringList{"speed 0.75", "stop"}));
    EXPECT_EQ(bloc->state()->speed, 0.75);
    EXPECT_EQ(bloc->state()->pitch, 1.5);
    EXPECT_EQ(bloc->state()->currentText, QStringLiteral("Capa. Título: O Pavão."));
    EXPECT_EQ(bloc->activeEngine(), QStringLiteral("native"));

    // Each report publishes one state; the expected list holds one entry per publication, so
    // "playing" appears twice before "paused".
    engine->reportStart();
    engine->reportPause();
    engine->reportContinue();
    engine->reportCompletion();
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(statuses, (QList<S>{S::stopped, S::loading, S::playing, S::playing, S::paused,
                                  S::playing, S::stopped}));

    statuses.clear();
    // Queued without waiting, so the pause is handled while the reading is still loading.
    bloc->add(StartReading{.texto = QStringLiteral("outra")});
    bloc->add(PauseReading{});
    bloc->add(StopReading{});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    // Paused before the engine took the text: it never counted as playing.
    EXPECT_EQ(statuses, (QList<S>{S::loading, S::paused, S::stopped}));
    // Only the tail is checked: the pause and the stop reach the engine in that order.
    EXPECT_EQ(engine->calls.mid(engine->calls.size() - 2), (QStringList{"pause", "stop"}));
    EXPECT_TRUE(bloc->state()->currentText.isEmpty());
}

TEST_F(TtsBlocTest, AStopWithNothingBeingReadNeitherPublishesNorStartsAnything) {
    // Every page turn sends one.
    bloc->add(StopReading{});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(engine->calls.isEmpty());
    EXPECT_TRUE(player->calls.isEmpty());
}

TEST_F(TtsBlocTest, ReadingThatMakesNoSoundEndsStoppedAndSaysTheSoundIsMissing) {
    // Each way of making no sound, with the limits that must not be what ends it set far beyond
    // the test's wait: the reading ends on its own report, not on a limit it happens to share.
    using Answer = test::FakeTextToSpeech::Answer;
    // 600000 ms, far beyond the 20000 ms wait below, so a limit set to this can never be what ends
    // a case.
    const int far = 600000;
    struct Case {
        const char* name;
        Answer answer;
        bool begins;
        bool onlineVoice;
        // Fields in order: `engineComeUpMs`, `speechStartMs`, `speechMsPerCharacter`.
        TtsBloc::Limits limits;
    };
    const Case cases[] = {
        // The system has no sound output: said at once.
        {"no sound output", Answer::noSoundOutput, false, false, {far, far, far}},
        // The engine is up and has the text, and never begins.
        {"engine never begins", Answer::takesText, false, false, {far, 300, far}},
        // It begins and never ends (a speech daemon whose audio failed).
        {"engine never ends", Answer::takesText, true, false, {far, 300, 20}},
        // The player cannot play the online audio.
        {"player cannot play", Answer::takesText, false, true, {far, far, far}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Limits, engine answer and player failure are reset for every case, since all cases share
        // one bloc.
        bloc->setLimits(c.limits);
        engine->answer = c.answer;
        player->failToPlay = c.onlineVoice;
        statuses.clear();
        QStringList told;
        // Online cases start from `online` for its provider, key and cache; the text is then
        // replaced by "verso" for every case.
        StartReading event = c.onlineVoice ? online(QStringLiteral("Um")) : StartReading{};
        event.texto = QStringLiteral("verso");
        event.onEngineFailed = [&](const QString& message) { told << message; };
        bloc->add(event);
        ASSERT_TRUE(test::waitForIdle(*bloc));
        if (c.begins)
            engine->reportStart();
        // The failure message is the only sign the case ended, so the wait is on it rather than on
        // idleness.
        ASSERT_TRUE(test::waitUntil([&] { return !told.isEmpty(); }, 20000));
        ASSERT_TRUE(test::waitForIdle(*bloc));
        EXPECT_EQ(told, QStringList{TtsBloc::kNoSoundMessage});
        EXPECT_EQ(bloc->state()->status, S::stopped);
        EXPECT_TRUE(bloc->state()->currentText.isEmpty());
        // The final stop goes to the player for the online voice and to the engine for native
        // speech.
        EXPECT_EQ((c.onlineVoice ? player->calls : engine->calls).last(), QStringLiteral("stop"));
        // With no sound output the button never showed "playing".
        if (c.answer == Answer::noSoundOutput) {
            EXPECT_EQ(statuses, (QList<S>{S::loading, S::stopped}));
        }
    }

    // The button works again.
    engine->answer = Answer::takesText;
    player->failToPlay = false;
    bloc->add(StartReading{.texto = QStringLiteral("outra")});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    engine->reportStart();
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(bloc->state()->status, S::playing);
}

TEST_F(TtsBlocTest, OnlineReadingRequestsEveryStanzaAtOnceAndPlaysThemAsOnePlaylist) {
    // Blank lines split stanzas, a line of spaces counts as blank, and a single newline stays
    // inside a stanza, giving the three stanzas listed below.
    const QString texto =
        QStringLiteral("Cabeçalho. Verso um\nlinha dois\n\nVerso dois\n\n  \n\nVerso três.");
    // Holding the answers proves the requests run together: all three must be waiting before any
    // is released.
    server.setHeld(true);
    bloc->add(online(texto));
    // All three requests reach the server before any is answered.
    ASSERT_TRUE(test::waitUntil([&] { return server.waiting() == 3; }));
    // While fetching, the engine only gets the stop that clears any native speech.
    EXPECT_EQ(engine->calls, QStringList{"stop"});
    server.setHeld(false);
    ASSERT_TRUE(test::waitForIdle(*bloc));

    const QStringList stanzas = {"Cabeçalho. Verso um\nlinha dois", "Verso dois", "Verso três."};
    EXPECT_EQ(player->playlist,
              (QStringList{cached(stanzas[0]), cached(stanzas[1]), cached(stanzas[2])}));
    // "speed 0.5" comes from the bloc's own default, as this test never sets a speed.
    EXPECT_EQ(player->calls, (QStringList{"playlist 3", "speed 0.5", "play"}));
    EXPECT_EQ(statuses, (QList<S>{S::loading, S::playing}));
    EXPECT_EQ(bloc->activeEngine(), QStringLiteral("gemini"));
    QStringList bodies;
    for (const auto& r : server.requests())
        bodies << QString::fromUtf8(r.body);
    // The newline inside the first stanza is sent JSON-escaped as `\n`.
    EXPECT_TRUE(bodies.join('|').contains("\"text\":\"Cabeçalho. Verso um\\nlinha dois\""));

    // The native engine's reports do not touch the status while the playlist plays.
    engine->reportStart();
    engine->reportCompletion();
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(bloc->state()->status, S::playing);

    bloc->add(PauseReading{});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(player->calls.last(), QStringLiteral("pause"));

    // The end of the playlist is what stops the reading.
    player->finish();
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(bloc->state()->status, S::stopped);

    // Played again: every stanza comes from the cache.
    bloc->add(online(texto));
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(player->calls.last(), QStringLiteral("play"));
    expectKeyInNoLogLine();
}

TEST_F(TtsBlocTest, WithoutOnlineAudioTheNativeEngineReadsTheWholeText) {
    struct Case {
        const char* name;
        QString key;
        int status;
        bool cacheDirIsAFile;
        bool playerFails;
        int requests;
    };
    // Expected request counts: none when the key is empty or the cache folder cannot be made, one
    // per stanza (two) when the server fails or the player cannot load the audio.
    const Case cases[] = {
        {"empty key", "", 200, false, false, 0},
        {"every request fails", kKey, 500, false, false, 2},
        {"cache folder cannot be made", kKey, 200, true, false, 0},
        {"player cannot load the audio", kKey, 200, false, true, 2},
    };
    const QString texto = QStringLiteral("Estrofe um\n\nEstrofe dois");
    for (const Case& c : cases) {
        // A fresh folder each case, so no case finds audio cached by an earlier one.
        QTemporaryDir folder;
        // The fixture's server keeps all requests, so each case counts only the ones added after
        // this point.
        const int before = int(server.requests().size());
        answerStatus = c.status;
        player->failToLoad = c.playerFails;
        engine->spoken.clear();
        statuses.clear();
        QString cacheDir = folder.path();
        // A plain file at the cache path makes creating the audio folder beneath it impossible.
        if (c.cacheDirIsAFile) {
            cacheDir += "/arquivo";
            ASSERT_TRUE(test::writeFile(cacheDir, "x"));
        }
        StartReading event = online(texto);
        event.apiKey = c.key;
        event.cacheDir = cacheDir;
        bloc->add(event);
        ASSERT_TRUE(test::waitForIdle(*bloc)) << c.name;
        // Whatever stopped the online audio, the native engine speaks the whole text once, not
        // stanza by stanza.
        EXPECT_EQ(engine->spoken, QStringList{texto}) << c.name;
        EXPECT_EQ(bloc->activeEngine(), QStringLiteral("native")) << c.name;
        EXPECT_EQ(statuses, (QList<S>{S::loading, S::playing})) << c.name;
        EXPECT_EQ(server.requests().size() - before, c.requests) << c.name;
    }
    expectKeyInNoLogLine();
}

TEST_F(TtsBlocTest, StopWhileFetchingEndsWithoutPlayingAndKeepsTheCache) {
    server.setHeld(true);
    bloc->add(online(QStringLiteral("Um\n\nDois")));
    // Both stanza requests are in flight when the stop arrives.
    ASSERT_TRUE(test::waitUntil([&] { return server.waiting() == 2; }));
    bloc->add(StopReading{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state()->status == S::stopped; }));
    // Released only after the stop, so the answers still arrive and are written to the cache.
    server.setHeld(false);
    ASSERT_TRUE(test::waitForIdle(*bloc));

    EXPECT_EQ(statuses, (QList<S>{S::loading, S::stopped}));
    EXPECT_FALSE(player->calls.contains("playlist 2"));
    EXPECT_TRUE(engine->spoken.isEmpty());
    // The cancellation is logged, and the stanza files below still exist after the release.
    EXPECT_TRUE(capture.contains(QStringLiteral("Geração de áudio cancelada pelo usuário.")));
    EXPECT_TRUE(QFileInfo::exists(cached("Um")));
    EXPECT_TRUE(QFileInfo::exists(cached("Dois")));
}

TEST_F(TtsBlocTest, PauseWhileLoadingStillStartsPlaybackWhenTheAudioIsReady) {
    server.setHeld(true);
    bloc->add(online(QStringLiteral("Um")));
    ASSERT_TRUE(test::waitUntil([&] { return server.waiting() == 1; }));
    // Paused while the only request is held: the status turns to paused, the pause goes to the
    // player first, and playback still starts once the audio arrives.
    bloc->add(PauseReading{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state()->status == S::paused; }));
    server.setHeld(false);
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(statuses, (QList<S>{S::loading, S::paused, S::playing}));
    EXPECT_EQ(player->calls, (QStringList{"pause", "playlist 1", "speed 0.5", "play"}));
}

TEST_F(TtsBlocTest, ANewerReadingSupersedesOneStillFetching) {
    server.setHeld(true);
    bloc->add(online(QStringLiteral("Antiga")));
    ASSERT_TRUE(test::waitUntil([&] { return server.waiting() == 1; }));
    // Stop followed at once by a native reading; the older request is released only after "Nova"
    // has been spoken.
    bloc->add(StopReading{});
    bloc->add(StartReading{.texto = QStringLiteral("Nova")});
    ASSERT_TRUE(test::waitUntil([&] { return engine->spoken == QStringList{"Nova"}; }));
    server.setHeld(false);
    ASSERT_TRUE(test::waitForIdle(*bloc));

    // The older reading neither plays nor reports a cancellation.
    EXPECT_EQ(statuses, (QList<S>{S::loading, S::stopped, S::loading, S::playing}));
    EXPECT_FALSE(player->calls.contains("playlist 1"));
    EXPECT_FALSE(capture.contains(QStringLiteral("Geração de áudio cancelada pelo usuário.")));
    EXPECT_EQ(bloc->state()->currentText, QStringLiteral("Nova"));
}

TEST_F(TtsBlocTest, AnEngineFailingBeforeItSpeaksStopsAndTellsTheReaderOnce) {
    // Short limits here, with the one-second wait below, show that no limit fires a late message
    // after a spoken reading ends.
    bloc->setLimits({.engineComeUpMs = 300, .speechStartMs = 300, .speechMsPerCharacter = 250});
    QStringList told;
    const auto reply = [&](const QString& message) { told << message; };
    bloc->add(StartReading{.texto = QStringLiteral("verso"), .onEngineFailed = reply});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    // An error before any start report counts as the engine failing.
    engine->reportError(QStringLiteral("sem conexão com o serviço de fala"));
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(told, QStringList{TtsBloc::kEngineFailedMessage});
    EXPECT_EQ(bloc->state()->status, S::stopped);
    EXPECT_TRUE(bloc->state()->currentText.isEmpty());

    // The button works again; an engine that speaks and then stops has not failed.
    told.clear();
    statuses.clear();
    bloc->add(StartReading{.texto = QStringLiteral("verso"), .onEngineFailed = reply});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    engine->reportStart();
    // An error after the start report only stops the reading, so `told` stays empty.
    engine->reportError(QStringLiteral("interrompido"));
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(statuses, (QList<S>{S::loading, S::playing, S::playing, S::stopped}));
    QTest::qWait(1000);
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(TtsBlocTest, AnEmptyPageIsOverAtOnce) {
    // Only spaces and a newline: the reading is over at once and the engine gets nothing.
    bloc->add(StartReading{.texto = QStringLiteral("  \n")});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(statuses, (QList<S>{S::loading, S::stopped}));
    EXPECT_TRUE(engine->spoken.isEmpty());
}

TEST(TtsBlocEngine, AnEngineThatNeverComesUpShowsTheSpinnerAndIsReportedMissingAfterItsWait) {
    // No engine at all, and one that never comes up to take the text.
    for (const bool withEngine : {false, true}) {
        SCOPED_TRACE(withEngine ? "engine that never comes up" : "no engine");
        auto engine = std::make_shared<test::FakeTextToSpeech>();
        engine->answer = test::FakeTextToSpeech::Answer::neverComesUp;
        // Built without the fixture: no player and no online service, and in one pass no engine at
        // all.
        TtsBloc bloc(std::make_shared<TtsService>(withEngine ? engine : nullptr), nullptr);
        bloc.setLimits({.engineComeUpMs = 300, .speechStartMs = 300, .speechMsPerCharacter = 250});
        QList<TtsStateStatus> statuses;
        bloc.listen([&](const auto&, const auto& next) { statuses << next->status; });
        bloc.add(InitTts{});
        QStringList told;
        bloc.add(StartReading{.texto = QStringLiteral("verso"),
                              .onEngineFailed = [&](const QString& m) { told << m; }});
        // Up to 20000 ms for the 300 ms come-up limit to report the engine missing.
        ASSERT_TRUE(test::waitUntil([&] { return !told.isEmpty(); }, 20000));
        EXPECT_EQ(told, QStringList{TtsBloc::kEngineFailedMessage});
        // Nothing counted as playing while nothing could be heard.
        EXPECT_EQ(statuses,
                  (QList<TtsStateStatus>{TtsStateStatus::loading, TtsStateStatus::stopped}));
    }
}
