// A Qt speech engine for tests that takes long to come up, like speech-dispatcher starting its
// daemon (or one that never answers). TROVALEZA_SLOW_ENGINE_MS sets the delay (default 10000;
// -1: never). Once up it "speaks" each text in 200 ms, with no sound.
#include <QTextToSpeechEngine>
#include <QTextToSpeechPlugin>

#include <QLocale>
#include <QThread>
#include <QTimer>
#include <QVoice>

namespace {

// Engine whose constructor blocks for the configured delay and then pretends to speak. say()
// switches to Speaking and a 200 ms single-shot timer switches back to Ready. Every rate, pitch,
// locale, volume and voice setter accepts its value and changes nothing.
class SlowEngine : public QTextToSpeechEngine {
public:
    explicit SlowEngine(QObject* parent) : QTextToSpeechEngine(parent) {
        // When the variable is unset the delay is 10000 ms. When it is set to text that is not a
        // number, qEnvironmentVariableIntValue gives 0, so the engine comes up at once.
        const int delay = qEnvironmentVariableIsSet("TROVALEZA_SLOW_ENGINE_MS")
                              ? qEnvironmentVariableIntValue("TROVALEZA_SLOW_ENGINE_MS")
                              : 10000;
        // A negative delay blocks the constructing thread forever, an hour at a time, so the
        // engine never comes up.
        if (delay < 0)
            for (;;)
                QThread::sleep(3600);
        QThread::msleep(static_cast<unsigned long>(delay));
        m_done.setSingleShot(true);
        m_done.setInterval(200);
        // The timer's timeout marks the end of the pretend utterance: the state returns to Ready
        // and stateChanged is emitted.
        QObject::connect(&m_done, &QTimer::timeout, this, [this] { setState(QTextToSpeech::Ready); });
    }

    QList<QLocale> availableLocales() const override { return {QLocale(QStringLiteral("pt_BR"))}; }
    QList<QVoice> availableVoices() const override { return {}; }
    void say(const QString&) override {
        setState(QTextToSpeech::Speaking);
        // A second say() while speaking restarts the timer, so Ready comes 200 ms after the latest
        // call.
        m_done.start();
    }
    void stop(QTextToSpeech::BoundaryHint) override {
        // Stopping an engine that is already Ready emits nothing, so listeners never see a
        // repeated Ready from a stop.
        if (m_state != QTextToSpeech::Ready) {
            m_done.stop();
            setState(QTextToSpeech::Ready);
        }
    }
    void pause(QTextToSpeech::BoundaryHint) override { setState(QTextToSpeech::Paused); }
    void resume() override { setState(QTextToSpeech::Speaking); }
    double rate() const override { return 0; }
    bool setRate(double) override { return true; }
    double pitch() const override { return 0; }
    bool setPitch(double) override { return true; }
    QLocale locale() const override { return QLocale(QStringLiteral("pt_BR")); }
    bool setLocale(const QLocale&) override { return true; }
    double volume() const override { return 1; }
    bool setVolume(double) override { return true; }
    QVoice voice() const override { return {}; }
    bool setVoice(const QVoice&) override { return true; }
    QTextToSpeech::State state() const override { return m_state; }
    QTextToSpeech::ErrorReason errorReason() const override {
        return QTextToSpeech::ErrorReason::NoError;
    }
    QString errorString() const override { return {}; }

private:
    // Every state change goes through here, so state() and the stateChanged signal always agree.
    void setState(QTextToSpeech::State state) {
        m_state = state;
        emit stateChanged(state);
    }

    QTextToSpeech::State m_state = QTextToSpeech::Ready;
    QTimer m_done;
};

} // namespace

class SlowSpeechEnginePlugin : public QObject, public QTextToSpeechPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.speech.tts.plugin/6.0" FILE "slow_speech_engine.json")
    Q_INTERFACES(QTextToSpeechPlugin)
public:
    // The error output is never written, so creation never reports a failure. The engine belongs
    // to `parent` through QObject ownership.
    QTextToSpeechEngine* createTextToSpeechEngine(const QVariantMap&, QObject* parent,
                                                  QString*) const override {
        return new SlowEngine(parent);
    }
};

#include "slow_speech_engine.moc"
