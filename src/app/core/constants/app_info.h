#pragma once

#include <QString>

namespace trovaleza {

struct AppInfo {
    static QString formattedVersion() { return QStringLiteral("v0.9.5-beta.2+2"); }
};

} // namespace trovaleza
