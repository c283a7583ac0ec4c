#pragma once

#include "plugins/audio_playback/sound_output.h"

#include <QObject>
#include <QString>
#include <QTextToSpeech>

#include <atomic>
#include <memory>
#include <optional>

class QTimer;

namespace trovaleza {

// The Qt speech engine and everything that touches it, on the speech plug-in's own thread. The
// engine is made at the first command, so connecting to the speech daemon happens there.
class SpeechWorker : public QObject {
    Q_OBJECT
public:
    enum Report { accepted, noSoundOutput, started, completed, paused, continued, failed };

    SpeechWorker(QString engineName, std::shared_ptr<std::atomic<quint64>> stoppedUpTo,
                 sound_output::Probe soundOutput);
    ~SpeechWorker() override;

    void setLanguage(const QString& language);
    void setRate(double rate);
    void setVolume(double volume);
    void setPitch(double pitch);
    void speak(const QString& text, quint64 utterance);
    void pause();
    void stop();

signals:
    void report(int kind, quint64 utterance, const QString& message);

private:
    QTextToSpeech* engine();
    void say(const QString& text, quint64 utterance);
    void sayPending();
    void onStateChanged(QTextToSpeech::State state);

    QString m_engineName;
    // The engine made (empty until then, or for Qt's default).
    QString m_engineUsed;
    sound_output::Probe m_soundOutput;
    std::shared_ptr<std::atomic<quint64>> m_stoppedUpTo;
    std::unique_ptr<QTextToSpeech> m_engine;
    quint64 m_utterance = 0;
    // Set while a cancelled utterance winds down: its end is reported under its own id, and the
    // text that replaces it waits for that end (at most a second).
    quint64 m_cancelled = 0;
    struct Pending {
        QString text;
        quint64 utterance = 0;
    };
    std::optional<Pending> m_pending;
    QTimer* m_pendingLimit = nullptr;
    bool m_paused = false;
};

} // namespace trovaleza
