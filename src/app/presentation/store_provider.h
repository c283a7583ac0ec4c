#pragma once

#include <functional>
#include <memory>

namespace trovaleza {

class EditorCordelBloc;
class SettingsBloc;
class TtsBloc;

// The three state stores, as the screens reach them. Each is made the first time a screen reads
// it (and sent its first event then), and lives as long as the provider.
class StoreProvider {
public:
    template <class T> using Factory = std::function<std::unique_ptr<T>()>;

    StoreProvider(Factory<SettingsBloc> settings, Factory<EditorCordelBloc> editor,
                  Factory<TtsBloc> tts);
    ~StoreProvider();
    StoreProvider(const StoreProvider&) = delete;
    StoreProvider& operator=(const StoreProvider&) = delete;

    SettingsBloc& settingsBloc();
    EditorCordelBloc& editorBloc();
    TtsBloc& ttsBloc();

    // Whether a store has been made yet (reading it above would make it).
    bool hasSettingsBloc() const { return m_settings != nullptr; }
    bool hasEditorBloc() const { return m_editor != nullptr; }
    bool hasTtsBloc() const { return m_tts != nullptr; }

private:
    Factory<SettingsBloc> m_makeSettings;
    Factory<EditorCordelBloc> m_makeEditor;
    Factory<TtsBloc> m_makeTts;
    // Declared in the order they are listed; destroyed in reverse.
    std::unique_ptr<SettingsBloc> m_settings;
    std::unique_ptr<EditorCordelBloc> m_editor;
    std::unique_ptr<TtsBloc> m_tts;
};

} // namespace trovaleza
