#include "plugins/text_to_speech/text_to_speech_plugin_qt.h"
#include "plugins/registrar.h"

#include "core/log/log.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

#include <QCoro/QCoroSignal>

#include <chrono>

namespace trovaleza {

namespace {
// Words that name Brazil in the voice names of the engines we meet (espeak-ng: "Portuguese
// (Brazil)"; others use the tag).
bool namesRegion(const QString& name, const QString& language) {
    const QString lower = name.toLower();
    const QString tag = language.toLower();
    if (lower.contains(tag) ||
        lower.contains(QString(tag).replace(QLatin1Char('-'), QLatin1Char('_'))))
        return true;
    return tag == QLatin1String("pt-br") &&
           (lower.contains(QLatin1String("brazil")) || lower.contains(QLatin1String("brasil")));
}
} // namespace

QtTextToSpeechPlugin::QtTextToSpeechPlugin() = default;
QtTextToSpeechPlugin::~QtTextToSpeechPlugin() = default;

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

QTextToSpeech* QtTextToSpeechPlugin::engine() {
    // Created on first use: connecting starts the speech daemon.
    if (!m_engine) {
        const QStringList engines = QTextToSpeech::availableEngines();
        m_engine = engines.contains(QLatin1String("speechd"))
                       ? std::make_unique<QTextToSpeech>(QStringLiteral("speechd"))
                       : std::make_unique<QTextToSpeech>();
        connect(m_engine.get(), &QTextToSpeech::stateChanged, this,
                [this](QTextToSpeech::State state) { onStateChanged(int(state)); });
    }
    return m_engine.get();
}

QCoro::Task<> QtTextToSpeechPlugin::setLanguage(QString language) {
    QTextToSpeech* tts = engine();
    tts->setLocale(QLocale(language));
    const QList<QVoice> voices = tts->availableVoices();
    QStringList names;
    for (const QVoice& voice : voices)
        names << voice.name();
    const int chosen = chooseVoice(names, language);
    if (chosen >= 0)
        tts->setVoice(voices[chosen]);
    else
        log::warning(QStringLiteral("Nenhuma voz encontrada para o idioma"), language);
    co_return;
}

QCoro::Task<> QtTextToSpeechPlugin::setSpeechRate(double rate) {
    engine()->setRate(rate);
    co_return;
}

QCoro::Task<> QtTextToSpeechPlugin::setVolume(double volume) {
    engine()->setVolume(volume);
    co_return;
}

QCoro::Task<> QtTextToSpeechPlugin::setPitch(double pitch) {
    engine()->setPitch(pitch);
    co_return;
}

QCoro::Task<> QtTextToSpeechPlugin::speak(QString text, quint64 utterance) {
    QTextToSpeech* tts = engine();
    if (tts->state() == QTextToSpeech::Speaking || tts->state() == QTextToSpeech::Paused) {
        // Let the current utterance end first, so its end is not taken for the new one's.
        m_cancelled = m_utterance;
        tts->stop();
        if (tts->state() != QTextToSpeech::Ready) {
            auto ended = qCoro(tts, &QTextToSpeech::stateChanged, std::chrono::milliseconds(1000));
            co_await ended;
        }
        m_cancelled = 0;
    }
    m_utterance = utterance;
    m_paused = false;
    tts->say(text);
}

QCoro::Task<> QtTextToSpeechPlugin::pause() {
    engine()->pause();
    co_return;
}

QCoro::Task<> QtTextToSpeechPlugin::stop() {
    engine()->stop();
    co_return;
}

void QtTextToSpeechPlugin::setHandlers(Handlers handlers) {
    m_handlers = std::move(handlers);
}

void QtTextToSpeechPlugin::onStateChanged(int state) {
    const quint64 id = m_cancelled ? m_cancelled : m_utterance;
    switch (QTextToSpeech::State(state)) {
    case QTextToSpeech::Speaking:
        if (m_paused) {
            m_paused = false;
            if (m_handlers.onContinue)
                m_handlers.onContinue(id);
        } else if (m_handlers.onStart) {
            m_handlers.onStart(id);
        }
        break;
    case QTextToSpeech::Ready:
        m_paused = false;
        if (m_handlers.onCompletion)
            m_handlers.onCompletion(id);
        break;
    case QTextToSpeech::Paused:
        m_paused = true;
        if (m_handlers.onPause)
            m_handlers.onPause(id);
        break;
    case QTextToSpeech::Error:
        m_paused = false;
        if (m_handlers.onError)
            m_handlers.onError(id, m_engine ? m_engine->errorString() : QString());
        break;
    }
}

void registerTextToSpeechPlugin(PluginRegistry& registry) {
    registry.add<TextToSpeechPlugin>(QString::fromLatin1(TextToSpeechPlugin::registryName),
                                     std::make_shared<QtTextToSpeechPlugin>());
}

void registerTextToSpeechPlugin(TrovalezaPluginRegistrarRef registrar) {
    registerTextToSpeechPlugin(registryOf(registrar));
}

} // namespace trovaleza
