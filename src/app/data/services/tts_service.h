#pragma once

#include "platform/plugin_registry.h"
#include "platform/text_to_speech_plugin.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace trovaleza {

enum class TtsEngineState { playing, stopped, paused, continued };

// The native speech engine as reading aloud sees it: Brazilian Portuguese, a speech rate where
// 0.5 is normal, a pitch where 1.0 is normal, and the engine's state.
class TtsService {
public:
    // The engine registered in `registry`, or nullptr.
    static std::shared_ptr<TextToSpeechPlugin> registeredEngine(const PluginRegistry& registry);

    // A null engine leaves reading aloud silent.
    explicit TtsService(std::shared_ptr<TextToSpeechPlugin> engine);
    ~TtsService();
    TtsService(const TtsService&) = delete;
    TtsService& operator=(const TtsService&) = delete;

    // Language "pt-BR", rate 0.5, volume 1.0, pitch 1.0, then the engine reports.
    QCoro::Task<> init();
    QCoro::Task<> speak(QString text);
    QCoro::Task<> pause();
    QCoro::Task<> stop();
    QCoro::Task<> setSpeechRate(double rate);
    QCoro::Task<> setPitch(double pitch);

    TtsEngineState state() const { return m_state; }

    // Called after every change of the engine state that the engine reports.
    std::function<void(TtsEngineState)> onStateChanged;
    // Called when the engine, now up, has taken the text last given to speak; and when it cannot
    // speak it because the system has no sound output (no state change follows).
    std::function<void()> onTextTaken;
    std::function<void()> onNoSoundOutput;

    // Rate 0..1 (0.5 normal) and pitch 0.5..2 (1.0 normal) onto the engine's -1..1 (0 normal).
    static double engineRate(double rate);
    static double enginePitch(double pitch);

private:
    void report(quint64 utterance, TtsEngineState state);

    std::shared_ptr<TextToSpeechPlugin> m_engine;
    TtsEngineState m_state = TtsEngineState::stopped;
    // The utterance whose reports count; reports of one that a newer text cancelled are stale.
    quint64 m_utterance = 0;
};

} // namespace trovaleza
