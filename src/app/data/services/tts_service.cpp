/*
 * Wraps the native speech plugin for reading aloud. It maps the app's rate and pitch scales onto
 * the engine's -1..1, sets the engine up in init, and forwards speak, pause, stop and the rate and
 * pitch changes. Each speak takes the next utterance number. The handlers installed by init ignore
 * every engine report whose number is not the current one, so only the latest text changes m_state
 * or fires the callbacks. The destructor clears the handlers because they capture this.
 */
#include "data/services/tts_service.h"

#include "core/log/log.h"
#include "platform/plugin_registry.h"

#include <algorithm>
#include <cmath>

namespace trovaleza {

namespace {
// NaN and infinities become 0, the engine's normal; every other value is clamped to -1..1.
double clampUnit(double value) {
    if (!std::isfinite(value))
        return 0.0;
    return std::clamp(value, -1.0, 1.0);
}

// Awaits one call on the engine, which is held until the call ends; nothing without an engine.
template <typename Call>
QCoro::Task<> onEngine(std::shared_ptr<TextToSpeechPlugin> engine, Call call) {
    // The shared_ptr is taken by value, so the engine stays alive across the await even if the
    // service lets go of it meanwhile.
    if (!engine)
        co_return;
    // A named local: GCC 12 mishandles temporaries inside a co_await expression.
    auto task = call(*engine);
    co_await task;
}
} // namespace

std::shared_ptr<TextToSpeechPlugin> TtsService::registeredEngine(const PluginRegistry& registry) {
    return registry.get<TextToSpeechPlugin>();
}

TtsService::TtsService(std::shared_ptr<TextToSpeechPlugin> engine) : m_engine(std::move(engine)) {
    if (!m_engine)
        log::warning(QStringLiteral("Mecanismo de fala do sistema indisponível."));
}

TtsService::~TtsService() {
    if (m_engine)
        m_engine->setHandlers({});
}

// Examples: 0.5 gives 0, 0 gives -1, 0.75 gives 0.5, and 2 gives 3, which clamps to 1.
double TtsService::engineRate(double rate) {
    if (!std::isfinite(rate))
        return 0.0;
    return clampUnit(2.0 * rate - 1.0);
}

// Examples: 0.75 gives -0.5, 1.5 gives 0.5, 0.25 gives -1.5, which clamps to -1, and 3 gives 2,
// which clamps to 1.
double TtsService::enginePitch(double pitch) {
    if (!std::isfinite(pitch))
        return 0.0;
    // 0.5 .. 1 becomes -1 .. 0, and 1 .. 2 becomes 0 .. 1.
    return clampUnit(pitch < 1.0 ? 2.0 * (pitch - 1.0) : pitch - 1.0);
}

QCoro::Task<> TtsService::init() {
    if (!m_engine)
        co_return;
    // The local copy keeps the engine alive across all four awaits.
    const auto engine = m_engine;
    // Each task in a named local: GCC 12 mishandles temporaries inside a co_await expression.
    auto language = engine->setLanguage(QStringLiteral("pt-BR"));
    // Each setting finishes before the next one starts, and the handlers are installed only after
    // all four.
    co_await language;
    auto rate = engine->setSpeechRate(engineRate(0.5));
    co_await rate;
    auto volume = engine->setVolume(1.0);
    co_await volume;
    auto pitch = engine->setPitch(enginePitch(1.0));
    co_await pitch;
    TextToSpeechPlugin::Handlers handlers;
    // Every handler captures this, which is why the destructor clears them.
    handlers.onAccepted = [this](quint64 id) {
        if (id == m_utterance && onTextTaken)
            onTextTaken();
    };
    handlers.onNoSoundOutput = [this](quint64 id) {
        if (id != m_utterance)
            return;
        log::warning(QStringLiteral("O sistema não tem saída de som para a voz."));
        if (onNoSoundOutput)
            onNoSoundOutput();
    };
    handlers.onStart = [this](quint64 id) { report(id, TtsEngineState::playing); };
    handlers.onCompletion = [this](quint64 id) { report(id, TtsEngineState::stopped); };
    handlers.onPause = [this](quint64 id) { report(id, TtsEngineState::paused); };
    handlers.onContinue = [this](quint64 id) { report(id, TtsEngineState::continued); };
    // An error counts as stopped, so listeners see the same state as when a text ends normally.
    handlers.onError = [this](quint64 id, const QString& message) {
        if (id != m_utterance)
            return;
        log::warning(QStringLiteral("Erro no mecanismo de fala"), message);
        report(id, TtsEngineState::stopped);
    };
    engine->setHandlers(std::move(handlers));
}

// Reports for any utterance other than the current one are dropped, so the state and the callback
// stay untouched.
void TtsService::report(quint64 utterance, TtsEngineState state) {
    if (utterance != m_utterance)
        return;
    m_state = state;
    if (onStateChanged)
        onStateChanged(state);
}

QCoro::Task<> TtsService::speak(QString text) {
    // An empty text speaks nothing and leaves the utterance number unchanged.
    if (!m_engine || text.isEmpty())
        co_return;
    const auto engine = m_engine;
    // The number advances before the engine is called, so reports for the previous text stop
    // counting at once.
    auto speaking = engine->speak(text, ++m_utterance);
    co_await speaking;
}

QCoro::Task<> TtsService::pause() {
    // The state is set straight away, even without an engine and before the engine confirms.
    m_state = TtsEngineState::paused;
    return onEngine(m_engine, [](TextToSpeechPlugin& engine) { return engine.pause(); });
}

QCoro::Task<> TtsService::stop() {
    // As with pause, the state is set at once; the engine's own report then arrives through
    // report().
    m_state = TtsEngineState::stopped;
    return onEngine(m_engine, [](TextToSpeechPlugin& engine) { return engine.stop(); });
}

QCoro::Task<> TtsService::setSpeechRate(double rate) {
    return onEngine(m_engine, [rate = engineRate(rate)](TextToSpeechPlugin& engine) {
        return engine.setSpeechRate(rate);
    });
}

QCoro::Task<> TtsService::setPitch(double pitch) {
    return onEngine(m_engine, [pitch = enginePitch(pitch)](TextToSpeechPlugin& engine) {
        return engine.setPitch(pitch);
    });
}

} // namespace trovaleza
