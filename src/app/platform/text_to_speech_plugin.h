#pragma once

#include "platform/plugin_names.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace trovaleza {

// The operating system's speech engine. Every report names the utterance it concerns (the id
// given to speak), so a client can tell the end of a cancelled utterance from the end of the one
// it is waiting for.
//
// The engine comes up at the first call, which can take seconds or never end (a speech daemon
// that does not answer): no call waits for it. Calls are carried out in the order they were
// made; whether the engine works shows in its reports.
class TextToSpeechPlugin {
public:
    static constexpr const char* registryName = kTextToSpeechPluginName;

    struct Handlers {
        // The engine is up and has begun on the text; a start report follows once it speaks.
        std::function<void(quint64 utterance)> onAccepted;
        // The engine is up, but the system has no sound output to speak through: the text is
        // dropped, and no other report about it follows.
        std::function<void(quint64 utterance)> onNoSoundOutput;
        std::function<void(quint64 utterance)> onStart;
        std::function<void(quint64 utterance)> onCompletion;
        std::function<void(quint64 utterance)> onPause;
        std::function<void(quint64 utterance)> onContinue;
        std::function<void(quint64 utterance, const QString& message)> onError;
    };

    virtual ~TextToSpeechPlugin() = default;

    // A BCP 47 tag such as "pt-BR".
    virtual QCoro::Task<> setLanguage(QString language) = 0;
    // -1 (slowest) .. 0 (normal) .. 1 (fastest).
    virtual QCoro::Task<> setSpeechRate(double rate) = 0;
    // 0 .. 1.
    virtual QCoro::Task<> setVolume(double volume) = 0;
    // -1 (lowest) .. 0 (normal) .. 1 (highest).
    virtual QCoro::Task<> setPitch(double pitch) = 0;
    // Starts speaking, cancelling whatever is being spoken; a start report follows.
    virtual QCoro::Task<> speak(QString text, quint64 utterance) = 0;
    virtual QCoro::Task<> pause() = 0;
    // Also drops a text handed over before it that the engine has not begun.
    virtual QCoro::Task<> stop() = 0;
    // Replaces the report handlers; reports arrive on the UI thread.
    virtual void setHandlers(Handlers handlers) = 0;
};

} // namespace trovaleza
