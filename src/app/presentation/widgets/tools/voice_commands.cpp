/*
 * Turns a press of the play/pause button into commands for the reading-aloud store. While playing,
 * the only command is a pause; otherwise the speech speed and pitch always come first, and a
 * start-reading command follows only when the editor holds a loaded booklet with a page at
 * paginaAtual, carrying that page's extracted text, the provider and voice settings and the
 * booklet's folder.
 */
#include "presentation/widgets/tools/voice_commands.h"

#include "data/models/cordel_model.h"
#include "data/services/tts_text_extractor.h"

namespace trovaleza {

std::vector<VoiceCommands::Command>
VoiceCommands::playPause(TtsStateStatus status, const SettingsModel& settings,
                         const std::shared_ptr<const EditorCordelState>& editor, int paginaAtual,
                         std::function<void(const QString&)> onEngineFailed) {
    if (status == TtsStateStatus::playing)
        return {PauseReading{}};
    std::vector<Command> out{
        UpdateTtsSettings{.speed = settings.ttsSpeed, .pitch = settings.ttsPitch}};
    const auto* loaded = dynamic_cast<const EditorCarregado*>(editor.get());
    if (!loaded || !loaded->cordel)
        return out;
    const auto paginas = loaded->cordel->todasAsPaginas();
    if (paginaAtual < 0 || paginaAtual >= paginas.size())
        return out;
    out.emplace_back(StartReading{.texto = TtsTextExtractor::extract(*paginas.at(paginaAtual)),
                                  .provider = settings.ttsProvider,
                                  .apiKey = settings.geminiApiKey,
                                  .voiceName = settings.geminiVoiceName,
                                  .cacheDir = loaded->cordel->baseDir.value_or(QString()),
                                  .onEngineFailed = std::move(onEngineFailed)});
    return out;
}

} // namespace trovaleza
