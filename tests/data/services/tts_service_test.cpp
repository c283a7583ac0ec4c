/*
 * Tests TtsService against a fake engine that records each call as text. The tests cover the order
 * of calls in init, the mapping of speech rate and pitch onto the engine's range, and the
 * translation of engine reports into TtsEngineState callbacks. Reports for an utterance that has
 * already been replaced are ignored. A service built without an engine does nothing and logs once.
 */
#include "data/services/tts_service.h"

#include "core/log/log.h"
#include "support/fake_speech_plugins.h"
#include "support/task_wait.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace trovaleza;

TEST(TtsService, InitSetsLanguageAndNeutralVoiceInOrder) {
    auto engine = std::make_shared<test::FakeTextToSpeech>();
    TtsService service(engine);
    test::awaitTask(service.init());
    // init sets the language first, then a neutral rate, full volume and a neutral pitch; the
    // order of calls is asserted.
    EXPECT_EQ(engine->calls, (QStringList{"language pt-BR", "rate 0", "volume 1", "pitch 0"}));
    EXPECT_EQ(service.state(), TtsEngineState::stopped);
}

TEST(TtsService, RateAndPitchMapOntoTheEngineRange) {
    struct Case {
        double rate, engineRate, pitch, enginePitch;
    };
    const Case cases[] = {
        {0.5, 0.0, 1.0, 0.0},  {0.1, -0.8, 0.5, -1.0}, {1.0, 1.0, 2.0, 1.0},
        {0.75, 0.5, 1.5, 0.5}, {3.0, 1.0, 9.0, 1.0},   {NAN, 0.0, NAN, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(TtsService::engineRate(c.rate), c.engineRate, 1e-9) << c.rate;
        EXPECT_NEAR(TtsService::enginePitch(c.pitch), c.enginePitch, 1e-9) << c.pitch;
    }
    auto engine = std::make_shared<test::FakeTextToSpeech>();
    TtsService service(engine);
    test::awaitTask(service.setSpeechRate(0.1));
    test::awaitTask(service.setPitch(1.5));
    // Each setter passes its mapped value to the engine in a single call.
    EXPECT_EQ(engine->calls, (QStringList{"rate -0.8", "pitch 0.5"}));
}

TEST(TtsService, EngineReportsBecomeStatesAndStaleReportsAreIgnored) {
    auto engine = std::make_shared<test::FakeTextToSpeech>();
    TtsService service(engine);
    QList<TtsEngineState> seen;
    service.onStateChanged = [&](TtsEngineState s) { seen << s; };
    test::awaitTask(service.init());

    // Empty text is never handed to the engine.
    test::awaitTask(service.speak(QString()));
    EXPECT_TRUE(engine->spoken.isEmpty());

    test::awaitTask(service.speak(QStringLiteral("primeiro")));
    // Keeps the first utterance's id so its completion can be reported after "segundo" has
    // replaced it.
    const quint64 first = engine->lastUtterance;
    engine->reportStart();
    engine->reportPause();
    engine->reportContinue();
    // A new text cancels the first; the engine's end of the first one is stale.
    test::awaitTask(service.speak(QStringLiteral("segundo")));
    // A completion carrying the old id changes nothing: the state stays continued, and no callback
    // fires.
    engine->reportCompletion(first);
    EXPECT_EQ(service.state(), TtsEngineState::continued);
    engine->reportStart();
    engine->reportCompletion();
    {
        log::Capture capture;
        test::awaitTask(service.speak(QStringLiteral("terceiro")));
        // An engine error also ends in stopped, and its text reaches the log.
        engine->reportError(QStringLiteral("sem voz"));
        EXPECT_TRUE(capture.contains(QStringLiteral("sem voz")));
    }
    // speak itself fires no callback, and the stale completion adds none, so only the six
    // engine-driven changes appear.
    EXPECT_EQ(seen, (QList<TtsEngineState>{TtsEngineState::playing, TtsEngineState::paused,
                                           TtsEngineState::continued, TtsEngineState::playing,
                                           TtsEngineState::stopped, TtsEngineState::stopped}));

    // pause and stop set the state themselves and forward one engine call each, as the last two
    // recorded calls show.
    test::awaitTask(service.pause());
    EXPECT_EQ(service.state(), TtsEngineState::paused);
    test::awaitTask(service.stop());
    EXPECT_EQ(service.state(), TtsEngineState::stopped);
    EXPECT_EQ(engine->calls.mid(engine->calls.size() - 2), (QStringList{"pause", "stop"}));
}

// With a null engine, every call returns without failing, and the unavailability is logged.
TEST(TtsService, WithoutAnEngineEveryCallDoesNothing) {
    log::Capture capture;
    TtsService service(nullptr);
    test::awaitTask(service.init());
    test::awaitTask(service.speak(QStringLiteral("texto")));
    test::awaitTask(service.stop());
    EXPECT_TRUE(capture.contains(QStringLiteral("Mecanismo de fala do sistema indisponível.")));
}
