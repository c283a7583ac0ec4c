#pragma once

#include "platform/launcher_plugin.h"
#include "platform/plugin_registry.h"
#include "trovaleza_engine.h"

namespace trovaleza {

// Opens addresses through QDesktopServices: the desktop's default handler (xdg-open on Linux).
class QtLauncherPlugin final : public LauncherPlugin {
public:
    QCoro::Task<bool> openUrl(QUrl url) override;
    QCoro::Task<bool> openFile(QString path) override;
    QCoro::Task<bool> openFolder(QString path) override;
};

void registerLauncherPlugin(PluginRegistry& registry);
void registerLauncherPlugin(TrovalezaPluginRegistrarRef registrar);

} // namespace trovaleza
