#pragma once

#include "platform/plugin_registry.h"
#include "platform/text_to_speech_plugin.h"
#include "trovaleza_engine.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QTextToSpeech;

namespace trovaleza {

// The speech engine over Qt TextToSpeech. On Linux the speech-dispatcher backend with espeak-ng
// speaks Brazilian Portuguese offline.
class QtTextToSpeechPlugin final : public QObject, public TextToSpeechPlugin {
    Q_OBJECT
public:
    QtTextToSpeechPlugin();
    ~QtTextToSpeechPlugin() override;

    QCoro::Task<> setLanguage(QString language) override;
    QCoro::Task<> setSpeechRate(double rate) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setPitch(double pitch) override;
    QCoro::Task<> speak(QString text, quint64 utterance) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;
    void setHandlers(Handlers handlers) override;

    // Index of the voice to use for `language` among the engine's voice names, or -1. Asking
    // for "pt-BR" may leave a European Portuguese voice selected, so the voice is chosen by
    // name: the plain regional voice first, then any of its variants.
    static int chooseVoice(const QStringList& names, const QString& language);

private:
    QTextToSpeech* engine();
    void onStateChanged(int state);

    std::unique_ptr<QTextToSpeech> m_engine;
    Handlers m_handlers;
    quint64 m_utterance = 0;
    // Set while a cancelled utterance winds down: its end is reported under its own id.
    quint64 m_cancelled = 0;
    bool m_paused = false;
};

// Registers the speech engine under TextToSpeechPlugin::registryName.
void registerTextToSpeechPlugin(PluginRegistry& registry);
// The same through the engine's registrar.
void registerTextToSpeechPlugin(TrovalezaPluginRegistrarRef registrar);

} // namespace trovaleza
