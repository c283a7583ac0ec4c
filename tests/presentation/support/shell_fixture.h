#pragma once

// What a screen of the shell needs, made of real stores over temporary user folders, the
// shipped assets, a fake file chooser and launcher and a fixed clock.

#include "core/assets/asset_bundle.h"
#include "core/json/json.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/settings_service.h"
#include "data/services/tts_service.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"
#include "presentation/screen_stack.h"
#include "presentation/shell_context.h"
#include "presentation/store_provider.h"
#include "presentation/support/fake_file_chooser.h"
#include "presentation/support/fake_platform_plugins.h"
#include "presentation/support/widget_support.h"
#include "support/fake_speech_plugins.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QDateTime>

#include <memory>

namespace trovaleza::test {

struct ShellFixture {
    // Mid-afternoon on a fixed day, so that "today" and "yesterday" do not depend on the run.
    QDateTime now{QDate(2025, 3, 10), QTime(15, 30)};
    TempUserFolders folders;
    FakeFileChooser files;
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    ScreenStack screens;
    // The editor store's repository: the real one unless a test puts another here first.
    std::shared_ptr<CordelRepositoryInterface> repository =
        std::make_shared<CordelRepository>(test::sourceAssets());
    StoreProvider stores{[] {
                             auto bloc = std::make_unique<SettingsBloc>(
                                 SettingsService(test::sourceAssets()));
                             bloc->add(LoadSettings{});
                             return bloc;
                         },
                         [this] {
                             auto bloc = std::make_unique<EditorCordelBloc>(repository);
                             bloc->add(InicializarNovoCordel{});
                             return bloc;
                         },
                         [] {
                             return std::make_unique<TtsBloc>(
                                 std::make_shared<TtsService>(std::make_shared<FakeTextToSpeech>()),
                                 nullptr);
                         }};

    ShellFixture() { applyTheme(); }

    ShellContext context() {
        return ShellContext{.stores = stores,
                            .files = files,
                            .screens = screens,
                            .launcher = launcher,
                            .printing = nullptr,
                            .assets = test::sourceAssets(),
                            .now = [this] { return now; }};
    }

    // Writes config.json with `settings` before the settings store loads it.
    void writeSettings(const SettingsModel& settings) {
        QDir().mkpath(QFileInfo(SettingsService::settingsFilePath()).absolutePath());
        writeFile(SettingsService::settingsFilePath(), json::dumpIndented(settings.toJson()));
    }

    SettingsBloc& settings() { return stores.settingsBloc(); }
    EditorCordelBloc& editor() { return stores.editorBloc(); }
};

} // namespace trovaleza::test
