#pragma once

#include <QString>

namespace trovaleza {

struct AppInfo {
    static QString formattedVersion() { return QStringLiteral("v0.9.5-beta.2+2"); }
    // The product's web address, printed in the credit line of the back cover.
    static QString webAddress() { return QStringLiteral("trovaleza.com.br"); }
};

} // namespace trovaleza
