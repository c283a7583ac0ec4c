// The reading-aloud store over the real speech and audio plug-ins, with a Qt speech engine that
// takes long to come up (tests/plugins/slow_speech_engine): the UI thread never waits for it.
#include "plugins/audio_playback/audio_playback_plugin_qt.h"
#include "plugins/text_to_speech/text_to_speech_plugin_qt.h"

#include "data/services/tts_service.h"
#include "logic/bloc/tts_bloc.h"
#include "support/bloc_test_support.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace trovaleza;
using S = TtsStateStatus;

namespace {

// The longest time the event loop went without turning while it lives.
class LoopGapMeter {
public:
    LoopGapMeter() {
        m_clock.start();
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_tick.start();
    }
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_longest = 0;
};

// The stores as the application root makes them, over the slow engine, on a machine with (or
// without) a sound output.
class SlowSpeechEngineTest : public ::testing::Test {
protected:
    void start(int delayMs) {
        qputenv("TROVALEZA_SLOW_ENGINE_MS", QByteArray::number(delayMs));
        QCoreApplication::addLibraryPath(QStringLiteral(TROVALEZA_TEST_QT_PLUGIN_DIR));
        engine = std::make_shared<QtTextToSpeechPlugin>(QStringLiteral("trovaleza-lenta"),
                                                        [this] { return soundOutput.load(); });
        service = std::make_shared<TtsService>(engine);
        bloc = std::make_unique<TtsBloc>(service, QtAudioPlaybackPlugin().createPlayer());
        bloc->listen([this](const auto&, const auto& next) { statuses << next->status; });
        bloc->add(InitTts{});
    }

    // The voice tools' play button.
    void play() {
        bloc->add(UpdateTtsSettings{.speed = 0.5, .pitch = 1.0});
        bloc->add(StartReading{.texto = QStringLiteral("Capa. Título: O Pavão."),
                               .onEngineFailed = [this](const QString& m) { told << m; }});
    }

    // The statuses published, each repeat of the one before left out (the settings come first,
    // while stopped; "playing" comes when the engine takes the text and again when it speaks).
    QList<S> steps() const {
        QList<S> out;
        for (S s : statuses)
            if (out.isEmpty() || out.last() != s)
                out << s;
        return out;
    }

    // Read on the engine's thread.
    std::atomic<bool> soundOutput{true};
    std::shared_ptr<QtTextToSpeechPlugin> engine;
    std::shared_ptr<TtsService> service;
    std::unique_ptr<TtsBloc> bloc;
    QList<S> statuses;
    QStringList told;
};

} // namespace

TEST_F(SlowSpeechEngineTest, APageTurnAndReadingNeverWaitForAnEngineSlowToComeUp) {
    // Slower to come up than the speech daemon's first start on a quiet machine.
    start(5000);
    LoopGapMeter gaps;

    // A page turn stops reading: nothing is being read, so nothing starts.
    bloc->add(StopReading{});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_FALSE(engine->started());
    EXPECT_TRUE(statuses.isEmpty());

    // Reading aloud: the spinner shows while the engine comes up, and then it reads; a slow
    // start is not taken for a missing engine.
    play();
    const QList<S> reading = {S::stopped, S::loading, S::playing, S::stopped};
    ASSERT_TRUE(test::waitUntil([&] { return steps() == reading; }, bloc->limits().engineComeUpMs));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_LT(gaps.longestMs(), 2500);
}

TEST_F(SlowSpeechEngineTest, WithoutASoundOutputTheEngineIsNotHandedTheTextAndTheReaderIsTold) {
    soundOutput = false;
    start(0);
    play();
    ASSERT_TRUE(test::waitUntil([&] { return !told.isEmpty(); }, 20000));
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_EQ(told, QStringList{TtsBloc::kNoSoundMessage});
    EXPECT_EQ(statuses, (QList<S>{S::stopped, S::loading, S::stopped}));

    // A sound server started since: the next press reads.
    soundOutput = true;
    statuses.clear();
    play();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return steps() == QList<S>{S::stopped, S::loading, S::playing, S::stopped};
        },
        20000));
    EXPECT_EQ(told.size(), 1);
}

TEST_F(SlowSpeechEngineTest, AMissingSoundOutputIsToldWithoutWaitingForTheEngine) {
    // The engine never comes up: only the look beside it can tell, well within the engine's
    // own limit, and it names what is missing.
    soundOutput = false;
    start(-1);
    play();
    ASSERT_TRUE(test::waitUntil([&] { return !told.isEmpty(); },
                                bloc->limits().engineComeUpMs - 10000));
    EXPECT_EQ(told, QStringList{TtsBloc::kNoSoundMessage});
    EXPECT_EQ(bloc->state()->status, S::stopped);
    bloc.reset();
    service.reset();
    engine.reset();
}

TEST_F(SlowSpeechEngineTest, AnEngineThatNeverComesUpNeitherFreezesNorHoldsUpTheExit) {
    start(-1);
    bloc->setLimits({.engineComeUpMs = 1000, .speechStartMs = 5000, .speechMsPerCharacter = 250});
    LoopGapMeter gaps;
    play();
    ASSERT_TRUE(test::waitUntil([&] { return !told.isEmpty(); }, 20000));
    EXPECT_EQ(told, QStringList{TtsBloc::kEngineFailedMessage});
    EXPECT_EQ(bloc->state()->status, S::stopped);
    bloc->add(StopReading{});
    ASSERT_TRUE(test::waitForIdle(*bloc));
    EXPECT_LT(gaps.longestMs(), 2500);

    // Quitting lets go of the engine's stuck thread instead of joining it.
    QElapsedTimer clock;
    clock.start();
    bloc.reset();
    service.reset();
    engine.reset();
    EXPECT_LT(clock.elapsed(), QtTextToSpeechPlugin::kExitWaitMs + 4500);
}
