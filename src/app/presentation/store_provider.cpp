/*
 * Creates each store on first access through its factory and keeps it in a unique_ptr, so later
 * accesses return the same object.
 */
#include "presentation/store_provider.h"

#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"

namespace trovaleza {

StoreProvider::StoreProvider(Factory<SettingsBloc> settings, Factory<EditorCordelBloc> editor,
                             Factory<TtsBloc> tts)
    : m_makeSettings(std::move(settings)), m_makeEditor(std::move(editor)),
      m_makeTts(std::move(tts)) {}

StoreProvider::~StoreProvider() = default;

SettingsBloc& StoreProvider::settingsBloc() {
    // The factory runs only while no store exists, which is also what the has accessors report.
    if (!m_settings)
        m_settings = m_makeSettings();
    return *m_settings;
}

EditorCordelBloc& StoreProvider::editorBloc() {
    if (!m_editor)
        m_editor = m_makeEditor();
    return *m_editor;
}

TtsBloc& StoreProvider::ttsBloc() {
    if (!m_tts)
        m_tts = m_makeTts();
    return *m_tts;
}

} // namespace trovaleza
