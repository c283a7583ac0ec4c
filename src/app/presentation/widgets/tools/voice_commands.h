#pragma once

#include "data/models/settings_model.h"
#include "logic/bloc/editor_cordel_state.h"
#include "logic/bloc/tts_event.h"
#include "logic/bloc/tts_state.h"

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace trovaleza {

// What the reading-aloud buttons send to the reading-aloud store.
struct VoiceCommands {
    using Command = std::variant<PauseReading, UpdateTtsSettings, StartReading, StopReading>;

    // Play/pause: while playing it pauses; otherwise it hands the speech settings over and, when
    // a booklet is loaded and `paginaAtual` is one of its pages, reads that page from the start;
    // `onEngineFailed` hears when the system's speech engine cannot read it.
    static std::vector<Command>
    playPause(TtsStateStatus status, const SettingsModel& settings,
              const std::shared_ptr<const EditorCordelState>& editor, int paginaAtual,
              std::function<void(const QString& message)> onEngineFailed = {});
};

} // namespace trovaleza
