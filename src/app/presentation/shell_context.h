#pragma once

#include "core/assets/shared_assets.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace trovaleza {

class FileChooser;
class LauncherPlugin;
class PrintingPlugin;
class ScreenStack;
class StoreProvider;

// What the composition root hands every screen: the stores, the file dialogs, the screen stack
// (for full screens pushed over the home screen), the plug-ins screens call, the assets and the
// clock. Nothing is looked up globally.
struct ShellContext {
    StoreProvider& stores;
    FileChooser& files;
    ScreenStack& screens;
    std::shared_ptr<LauncherPlugin> launcher;
    std::shared_ptr<PrintingPlugin> printing;
    SharedAssets assets;
    // The current local time; tests give a fixed one.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

} // namespace trovaleza
