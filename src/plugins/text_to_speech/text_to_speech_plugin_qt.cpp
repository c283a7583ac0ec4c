/*
 * Runs a Qt speech engine on a thread of its own and turns its state changes into reports, each
 * tagged with an utterance id. QtTextToSpeechPlugin, on the caller's thread, wraps each call as a
 * command and queues it to SpeechWorker through post, which creates the thread and the worker on
 * first use. The worker builds the engine at its first command, starting the speech daemon first
 * when the engine is speechd. Both sides share one atomic, the newest utterance id cancelled: stop
 * raises it, and so does a failed sound-output probe, so the worker drops texts still queued.
 * While a cancelled utterance winds down, the worker holds back the text that replaces it, so each
 * start, end or failure is reported under the right id.
 */
#include "plugins/text_to_speech/text_to_speech_plugin_qt.h"
#include "plugins/registrar.h"
#include "plugins/worker_thread.h"
#include "plugins/text_to_speech/speech_daemon.h"
#include "plugins/text_to_speech/speech_worker.h"

#include "core/log/log.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <QVoice>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace trovaleza {

namespace {
// Words that name Brazil in the voice names of the engines we meet (espeak-ng: "Portuguese
// (Brazil)"; others use the tag).
bool namesRegion(const QString& name, const QString& language) {
    // Matches when the lowercased voice name contains the lowercased tag, either as given or with
    // underscores for hyphens. For "pt-BR", names containing "pt-br" or "pt_br" both match.
    // "Portuguese (Brazil)" matches only through the brazil/brasil check, which applies only when
    // the tag is exactly pt-br.
    const QString lower = name.toLower();
    const QString tag = language.toLower();
    if (lower.contains(tag) ||
        lower.contains(QString(tag).replace(QLatin1Char('-'), QLatin1Char('_'))))
        return true;
    return tag == QLatin1String("pt-br") &&
           (lower.contains(QLatin1String("brazil")) || lower.contains(QLatin1String("brasil")));
}
} // namespace

// --- SpeechWorker (the engine's thread) ----------------------------------------------------

SpeechWorker::SpeechWorker(QString engineName, std::shared_ptr<std::atomic<quint64>> stoppedUpTo,
                           sound_output::Probe soundOutput)
    : m_engineName(std::move(engineName)), m_soundOutput(std::move(soundOutput)),
      m_stoppedUpTo(std::move(stoppedUpTo)), m_pendingLimit(new QTimer(this)) {
    // Caps the wait for a cancelled utterance's end at one second. If the engine never reports
    // Ready or Error, the timeout clears the cancelled id and speaks the pending text anyway.
    m_pendingLimit->setSingleShot(true);
    m_pendingLimit->setInterval(1000);
    connect(m_pendingLimit, &QTimer::timeout, this, [this] {
        m_cancelled = 0;
        sayPending();
    });
}

SpeechWorker::~SpeechWorker() = default;

// Builds the engine on first use, so any public method that reaches it may block while it
// connects. With no engine name, speechd is used when Qt lists it; otherwise Qt's default engine
// is used. An engine that comes up in Error is only logged here; speak then reports failure for
// each text.
QTextToSpeech* SpeechWorker::engine() {
    if (!m_engine) {
        QString name = m_engineName;
        if (name.isEmpty() && QTextToSpeech::availableEngines().contains(QLatin1String("speechd")))
            name = QStringLiteral("speechd");
        // This is where the speech daemon is reached: it may take seconds. Started here, it is
        // not started by the engine, whose way of starting it holds up the whole program.
#ifndef Q_OS_WIN
        if (name == QLatin1String("speechd"))
            speech_daemon::ensureRunning();
#endif
        // Kept so speak can ask speaksLocally about the engine actually chosen; it stays empty for
        // Qt's default engine.
        m_engineUsed = name;
        m_engine = name.isEmpty() ? std::make_unique<QTextToSpeech>()
                                  : std::make_unique<QTextToSpeech>(name);
        connect(m_engine.get(), &QTextToSpeech::stateChanged, this,
                &SpeechWorker::onStateChanged);
        if (m_engine->state() == QTextToSpeech::Error)
            log::warning(QStringLiteral("O mecanismo de fala do sistema não pôde ser iniciado"),
                         m_engine->errorString());
    }
    return m_engine.get();
}

// False only when the engine is speechd or unnamed and SPEECHD_ADDRESS starts with inet_socket.
// Any other engine name counts as local, whatever the variable holds.
bool QtTextToSpeechPlugin::speaksLocally(const QString& engineName) {
    // A speech daemon reached over the network plays on its own machine.
    return !((engineName.isEmpty() || engineName == QLatin1String("speechd")) &&
             qEnvironmentVariable("SPEECHD_ADDRESS").startsWith(QLatin1String("inet_socket")));
}

// Sets the locale first and then chooses among the voices the engine lists after that, because the
// locale alone can leave another region's voice selected. When no name matches, the voice the
// locale gave is kept and a warning is logged.
void SpeechWorker::setLanguage(const QString& language) {
    QTextToSpeech* tts = engine();
    tts->setLocale(QLocale(language));
    const QList<QVoice> voices = tts->availableVoices();
    QStringList names;
    for (const QVoice& voice : voices)
        names << voice.name();
    const int chosen = QtTextToSpeechPlugin::chooseVoice(names, language);
    if (chosen >= 0)
        tts->setVoice(voices[chosen]);
    else
        log::warning(QStringLiteral("Nenhuma voz encontrada para o idioma"), language);
}

void SpeechWorker::setRate(double rate) {
    engine()->setRate(rate);
}

void SpeechWorker::setVolume(double volume) {
    engine()->setVolume(volume);
}

void SpeechWorker::setPitch(double pitch) {
    engine()->setPitch(pitch);
}

void SpeechWorker::speak(const QString& text, quint64 utterance) {
    // Stopped while it waited for the engine to come up: it is never spoken.
    if (utterance <= m_stoppedUpTo->load())
        return;
    QTextToSpeech* tts = engine();
    if (tts->state() == QTextToSpeech::Error) {
        emit report(failed, utterance, tts->errorString());
        return;
    }
    // Looked for again right before the engine is handed the text, which a look made while the
    // engine came up may not have stopped in time.
    if (QtTextToSpeechPlugin::speaksLocally(m_engineUsed) && m_soundOutput && !m_soundOutput()) {
        emit report(noSoundOutput, utterance, QString());
        return;
    }
    // When the engine is speaking or paused, the new text becomes the pending one and the current
    // utterance is stopped. A later speak before that end replaces the pending text, which is then
    // never spoken. m_cancelled keeps the first cancelled id, so the Ready that ends it is
    // reported under that id. Example: with 3 speaking, speak(4) then speak(5) leaves m_cancelled
    // 3 and pending 5, and 4 is dropped.
    if (tts->state() == QTextToSpeech::Speaking || tts->state() == QTextToSpeech::Paused) {
        // Let the current utterance end first, so its end is not taken for the new one's.
        if (!m_cancelled)
            m_cancelled = m_utterance;
        m_pending = Pending{text, utterance};
        m_pendingLimit->start();
        tts->stop();
        return;
    }
    say(text, utterance);
}

// m_utterance is set before the engine gets the text, so the state changes that follow are
// reported under this id. Accepted is reported before the engine is called.
void SpeechWorker::say(const QString& text, quint64 utterance) {
    m_utterance = utterance;
    m_paused = false;
    emit report(accepted, utterance, QString());
    engine()->say(text);
}

// Stops the limit first so it cannot fire again. It then takes the pending text out and speaks it,
// unless a stop has covered its id since it was queued.
void SpeechWorker::sayPending() {
    m_pendingLimit->stop();
    if (!m_pending)
        return;
    const Pending next = *std::exchange(m_pending, std::nullopt);
    if (next.utterance > m_stoppedUpTo->load())
        say(next.text, next.utterance);
}

void SpeechWorker::pause() {
    engine()->pause();
}

// Drops the pending text and its timer before stopping the engine. m_cancelled is left set, so
// onStateChanged still reports the stopped utterance's end under its own id and then clears it.
void SpeechWorker::stop() {
    m_pending.reset();
    m_pendingLimit->stop();
    engine()->stop();
}

void SpeechWorker::onStateChanged(QTextToSpeech::State state) {
    // While a cancelled utterance winds down, every report carries its id, not the newest one's.
    const quint64 id = m_cancelled ? m_cancelled : m_utterance;
    switch (state) {
    case QTextToSpeech::Speaking:
        if (m_paused) {
            m_paused = false;
            emit report(continued, id, QString());
        } else {
            emit report(started, id, QString());
        }
        break;
    case QTextToSpeech::Ready:
        m_paused = false;
        emit report(completed, id, QString());
        break;
    case QTextToSpeech::Paused:
        m_paused = true;
        emit report(paused, id, QString());
        break;
    case QTextToSpeech::Error:
        m_paused = false;
        emit report(failed, id, m_engine ? m_engine->errorString() : QString());
        break;
    }
    // Only Ready or Error end the cancelled utterance. The pending text is spoken after that, so
    // its started report comes after the cancelled one's completed report.
    if ((state == QTextToSpeech::Ready || state == QTextToSpeech::Error) && m_cancelled) {
        m_cancelled = 0;
        sayPending();
    }
}

// --- QtTextToSpeechPlugin (the caller's thread) ----------------------------------------------

QtTextToSpeechPlugin::QtTextToSpeechPlugin(QString engineName, sound_output::Probe soundOutput)
    : m_engineName(std::move(engineName)), m_soundOutput(std::move(soundOutput)),
      m_stoppedUpTo(std::make_shared<std::atomic<quint64>>(0)) {}

// Disconnects the worker's reports first, so none reaches this object while it goes. The worker is
// deleted through deleteLater when its thread finishes; a thread that outlives kExitWaitMs is left
// running with its worker.
QtTextToSpeechPlugin::~QtTextToSpeechPlugin() {
    if (!m_thread)
        return;
    QObject::disconnect(m_worker, nullptr, this, nullptr);
    endWorkerThread(m_thread, kExitWaitMs,
                    QStringLiteral("O mecanismo de fala não respondeu; o programa segue sem ele."));
}

// Returns the first matching name without '+', otherwise the first matching name with '+',
// otherwise -1. Example: for ["Portuguese (Portugal)", "Portuguese (Brazil)+f1", "Portuguese
// (Brazil)"] and "pt-BR", index 1 is noted as the variant and index 2 is returned.
int QtTextToSpeechPlugin::chooseVoice(const QStringList& names, const QString& language) {
    int variant = -1;
    for (int i = 0; i < names.size(); ++i) {
        if (!namesRegion(names[i], language))
            continue;
        if (!names[i].contains(QLatin1Char('+')))
            return i;
        if (variant < 0)
            variant = i;
    }
    return variant;
}

// The worker's timer moves to the new thread with it as its child, while the engine is built later
// on that thread. The queued report connection makes onReport run on this thread.
void QtTextToSpeechPlugin::post(std::function<void(SpeechWorker&)> command) {
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("trovaleza-fala"));
        m_worker = new SpeechWorker(m_engineName, m_stoppedUpTo, m_soundOutput);
        m_worker->moveToThread(m_thread);
        connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
        connect(m_worker, &SpeechWorker::report, this, &QtTextToSpeechPlugin::onReport,
                Qt::QueuedConnection);
        m_thread->start();
    }
    // Queued calls on the worker run on its thread in the order they were posted.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, command = std::move(command)] { command(*worker); },
        Qt::QueuedConnection);
}

QCoro::Task<> QtTextToSpeechPlugin::setLanguage(QString language) {
    post([language](SpeechWorker& w) { w.setLanguage(language); });
    co_return;
}

QCoro::Task<> QtTextToSpeechPlugin::setSpeechRate(double rate) {
    post([rate](SpeechWorker& w) { w.setRate(rate); });
    co_return;
}

QCoro::Task<> QtTextToSpeechPlugin::setVolume(double volume) {
    post([volume](SpeechWorker& w) { w.setVolume(volume); });
    co_return;
}

QCoro::Task<> QtTextToSpeechPlugin::setPitch(double pitch) {
    post([pitch](SpeechWorker& w) { w.setPitch(pitch); });
    co_return;
}

// m_lastUtterance is recorded before posting so a later stop covers this text. The probe runs
// beside the engine's thread.
QCoro::Task<> QtTextToSpeechPlugin::speak(QString text, quint64 utterance) {
    m_lastUtterance = utterance;
    post([text, utterance](SpeechWorker& w) { w.speak(text, utterance); });
    lookForSoundOutput(utterance);
    co_return;
}

// Runs the probe on Qt's thread pool and handles the answer back on this thread. The watcher is
// parented to this object and deletes itself after its one answer.
void QtTextToSpeechPlugin::lookForSoundOutput(quint64 utterance) {
    if (!m_soundOutput || !speaksLocally(m_engineName))
        return;
    // Beside the engine's thread, which may still be bringing the engine up for seconds.
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, utterance] {
        const bool present = watcher->result();
        watcher->deleteLater();
        // Gives up when there is an output or a stop already covers this id. Storing the id also
        // drops any earlier text still queued, and it only ever raises the value, since lower
        // values returned above.
        if (present || utterance <= m_stoppedUpTo->load())
            return;
        // The engine drops the text when it gets to it.
        m_stoppedUpTo->store(utterance);
        onReport(SpeechWorker::noSoundOutput, utterance, QString());
    });
    watcher->setFuture(QtConcurrent::run([probe = m_soundOutput] { return probe(); }));
}

QCoro::Task<> QtTextToSpeechPlugin::pause() {
    // Nothing was ever spoken: there is nothing to pause, and no reason to reach the engine.
    if (m_thread)
        post([](SpeechWorker& w) { w.pause(); });
    co_return;
}

// Without a thread nothing was ever posted. The shared value is raised before the stop command is
// queued, so speak commands ahead of it already skip their text.
QCoro::Task<> QtTextToSpeechPlugin::stop() {
    if (!m_thread)
        co_return;
    // Every text handed over so far is cancelled, even one still queued behind a slow start.
    m_stoppedUpTo->store(m_lastUtterance);
    post([](SpeechWorker& w) { w.stop(); });
}

void QtTextToSpeechPlugin::setHandlers(Handlers handlers) {
    m_handlers = std::move(handlers);
}

// Maps each report to its handler, and a report whose handler is unset is ignored.
void QtTextToSpeechPlugin::onReport(int kind, quint64 id, const QString& message) {
    switch (SpeechWorker::Report(kind)) {
    case SpeechWorker::accepted:
        if (m_handlers.onAccepted)
            m_handlers.onAccepted(id);
        break;
    case SpeechWorker::noSoundOutput:
        // Both looks (beside the engine and on its thread) may find it: told once.
        if (id <= m_noSoundOutputTold)
            break;
        // Any id not above the last one told is ignored. With 5 told, a second report for 5, or
        // one for 4, is dropped.
        m_noSoundOutputTold = id;
        if (m_handlers.onNoSoundOutput)
            m_handlers.onNoSoundOutput(id);
        break;
    case SpeechWorker::started:
        if (m_handlers.onStart)
            m_handlers.onStart(id);
        break;
    case SpeechWorker::completed:
        if (m_handlers.onCompletion)
            m_handlers.onCompletion(id);
        break;
    case SpeechWorker::paused:
        if (m_handlers.onPause)
            m_handlers.onPause(id);
        break;
    case SpeechWorker::continued:
        if (m_handlers.onContinue)
            m_handlers.onContinue(id);
        break;
    case SpeechWorker::failed:
        if (m_handlers.onError)
            m_handlers.onError(id, message);
        break;
    }
}

// Registers an instance with the default engine choice and the system's sound-output probe.
void registerTextToSpeechPlugin(PluginRegistry& registry) {
    registry.add<TextToSpeechPlugin>(QString::fromLatin1(TextToSpeechPlugin::registryName),
                                     std::make_shared<QtTextToSpeechPlugin>());
}

void registerTextToSpeechPlugin(TrovalezaPluginRegistrarRef registrar) {
    registerTextToSpeechPlugin(registryOf(registrar));
}

} // namespace trovaleza
