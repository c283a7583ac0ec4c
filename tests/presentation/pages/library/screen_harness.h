#pragma once

// A screen of the home screen with real stores over temporary user folders: config.json is
// written before the settings store loads it and read back after each action.

#include "core/json/json.h"
#include "data/repositories/cordel_repository.h"
#include "data/services/settings_service.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/bloc/tts_bloc.h"
#include "presentation/kit/theme.h"
#include "presentation/pages/library/screen_test_support.h"
#include "presentation/screen_stack.h"
#include "presentation/shell_context.h"
#include "presentation/store_provider.h"
#include "support/bloc_test_support.h"
#include "support/temp_user_folders.h"
#include "support/test_support.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace trovaleza::test {

struct ScreenHarness {
    ScreenHarness() {
        applyTheme();
        window.resize(900, 760);
        window.setCentralWidget(&screens);
    }
    ~ScreenHarness() { window.takeCentralWidget(); }

    // config.json before the settings store first loads it.
    void writeConfig(json::Json object) {
        if (!object.contains("ModelosPadraoExtraidos"))
            object["ModelosPadraoExtraidos"] = true; // no template copying in these tests
        writeFile(SettingsService::settingsFilePath(), json::dumpIndented(object));
    }
    json::Json readConfig() const {
        return json::parseObject(readFile(SettingsService::settingsFilePath()));
    }

    SettingsBloc& settings() { return stores.settingsBloc(); }
    EditorCordelBloc& editor() { return stores.editorBloc(); }
    const SettingsModel& current() { return settings().state()->settings; }
    // Waits until the settings are loaded (the store was made by the screen): a file read on a
    // worker, which a busy machine under the sanitizers may keep waiting for seconds.
    bool waitLoaded() {
        return waitUntil([&] { return !settings().state()->isLoading; }, 60000) &&
               waitForIdle(settings(), 60000);
    }
    void show(QWidget* screen) {
        screens.push(screen);
        window.show();
        QApplication::processEvents();
    }

    TempUserFolders folders;
    QTemporaryDir workRoot;
    QString storage = workRoot.filePath(QStringLiteral("Trovaleza"));
    StoreProvider stores{
        [] {
            auto bloc = std::make_unique<SettingsBloc>(SettingsService(test::sourceAssets()));
            bloc->add(LoadSettings{});
            return bloc;
        },
        [this] {
            return std::make_unique<EditorCordelBloc>(std::make_shared<CordelRepository>(
                test::sourceAssets(), workRoot.filePath(QStringLiteral("tmp"))));
        },
        [] { return std::unique_ptr<TtsBloc>(); }};
    FakeFileChooser files;
    TestWindow window;
    ScreenStack screens;
    ShellContext context{
        .stores = stores, .files = files, .screens = screens, .assets = test::sourceAssets()};
};

} // namespace trovaleza::test
