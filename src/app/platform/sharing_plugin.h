#pragma once

#include "platform/plugin_names.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace trovaleza {

// The system's share function for local files: on the Linux desktop a new mail with the files
// attached, or else the folder that holds them.
class SharingPlugin {
public:
    static constexpr const char* registryName = kSharingPluginName;

    virtual ~SharingPlugin() = default;

    // True when a share function took the files (or their folder was opened instead).
    virtual QCoro::Task<bool> shareFiles(QStringList paths, QString subject = {}) = 0;
};

} // namespace trovaleza
