#pragma once

#include "platform/plugin_registry.h"
#include "platform/text_to_speech_plugin.h"
#include "plugins/audio_playback/sound_output.h"
#include "trovaleza_engine.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace trovaleza {

class SpeechWorker;

// The speech engine over Qt TextToSpeech. On Linux the speech-dispatcher backend with espeak-ng
// speaks Brazilian Portuguese offline.
//
// Connecting to the speech daemon can take seconds, or never end, so the engine lives on a
// thread of its own, started on first use: every call queues a command for it and returns at
// once, and the engine's reports come back to the caller's thread. A thread stuck in the engine
// is left behind when the plug-in goes, so it never holds up the program's exit.
class QtTextToSpeechPlugin final : public QObject, public TextToSpeechPlugin {
    Q_OBJECT
public:
    // `engineName` names a Qt speech engine; empty: speech-dispatcher when present, otherwise
    // Qt's default. With no sound output (`soundOutput`) an engine cannot be heard, and
    // speech-dispatcher then begins an utterance it never ends and queues every later one behind
    // it: a text is not handed to the engine at all, and the plug-in reports the missing output.
    explicit QtTextToSpeechPlugin(QString engineName = QString(),
                                  sound_output::Probe soundOutput = sound_output::systemProbe());
    ~QtTextToSpeechPlugin() override;

    QCoro::Task<> setLanguage(QString language) override;
    QCoro::Task<> setSpeechRate(double rate) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setPitch(double pitch) override;
    QCoro::Task<> speak(QString text, quint64 utterance) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;
    void setHandlers(Handlers handlers) override;

    // Whether the engine's thread has been started (it is, from the first call on).
    bool started() const { return m_thread != nullptr; }

    // How long the plug-in waits, when it goes, for the engine's thread to end.
    static constexpr int kExitWaitMs = 500;

    // Index of the voice to use for `language` among the engine's voice names, or -1. Asking
    // for "pt-BR" may leave a European Portuguese voice selected, so the voice is chosen by
    // name: the plain regional voice first, then any of its variants.
    static int chooseVoice(const QStringList& names, const QString& language);

    // Whether the engine named so (empty: the default) speaks through this system's sound
    // output: every engine does, except a speech daemon on another machine.
    static bool speaksLocally(const QString& engineName);

private:
    // Runs `command` on the engine's thread, after every command queued before it.
    void post(std::function<void(SpeechWorker&)> command);
    void onReport(int kind, quint64 utterance, const QString& message);
    // Looks for a sound output beside the engine's thread, so a missing one is told at once.
    void lookForSoundOutput(quint64 utterance);

    QString m_engineName;
    sound_output::Probe m_soundOutput;
    QThread* m_thread = nullptr;
    SpeechWorker* m_worker = nullptr;
    Handlers m_handlers;
    // The newest utterance handed over, and the newest one a stop cancelled: the engine drops
    // a text still queued behind a stop.
    quint64 m_lastUtterance = 0;
    std::shared_ptr<std::atomic<quint64>> m_stoppedUpTo;
    // The newest utterance reported as having no sound output.
    quint64 m_noSoundOutputTold = 0;
};

// Registers the speech engine under TextToSpeechPlugin::registryName.
void registerTextToSpeechPlugin(PluginRegistry& registry);
// The same through the engine's registrar.
void registerTextToSpeechPlugin(TrovalezaPluginRegistrarRef registrar);

} // namespace trovaleza
