#pragma once

#include <QString>

#include <functional>

namespace trovaleza {

// Commands of the voice tools, built with designated initializers, e.g.
// `bloc.add(StartReading{.texto = t, .provider = "gemini", .apiKey = key})`.
struct TtsEvent {};

struct InitTts : TtsEvent {};

struct StartReading : TtsEvent {
    QString texto;
    // "native" or "gemini" (setting "TtsProvider").
    QString provider = QStringLiteral("native");
    QString apiKey;    // setting "GeminiApiKey"
    QString voiceName; // setting "GeminiVoiceName"
    // The booklet's working folder, or empty when it has none.
    QString cacheDir;
    // Called once, with a message for the user, when this text cannot be heard: the system's
    // speech engine does not start reading it, or no sound comes out.
    std::function<void(const QString& message)> onEngineFailed;
};

struct PauseReading : TtsEvent {};

struct StopReading : TtsEvent {};

struct UpdateTtsSettings : TtsEvent {
    double speed = 0.5; // setting "TtsSpeed"
    double pitch = 1.0; // setting "TtsPitch"
};

} // namespace trovaleza
