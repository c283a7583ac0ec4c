#pragma once

#include "platform/plugin_registry.h"
#include "platform/sharing_plugin.h"
#include "trovaleza_engine.h"

namespace trovaleza {

// Shares files as attachments of a new mail through `xdg-email`; where that is missing or fails,
// opens the folder of the first file instead, so the user can hand it on by hand.
class XdgSharingPlugin final : public SharingPlugin {
public:
    QCoro::Task<bool> shareFiles(QStringList paths, QString subject = {}) override;

    // The arguments of `xdg-email` for absolute `paths`: each path after its own "--attach".
    static QStringList emailArguments(const QStringList& paths, const QString& subject);
};

void registerSharingPlugin(PluginRegistry& registry);
void registerSharingPlugin(TrovalezaPluginRegistrarRef registrar);

} // namespace trovaleza
