#pragma once

#include "platform/plugin_names.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace trovaleza {

// Opens links, files and folders with the system's default handler. Each call reports whether
// a handler took the address.
class LauncherPlugin {
public:
    static constexpr const char* registryName = kLauncherPluginName;

    virtual ~LauncherPlugin() = default;

    virtual QCoro::Task<bool> openUrl(QUrl url) = 0;
    virtual QCoro::Task<bool> openFile(QString path) = 0;
    virtual QCoro::Task<bool> openFolder(QString path) = 0;
};

} // namespace trovaleza
