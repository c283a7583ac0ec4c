#pragma once

#include "platform/plugin_registry.h"
#include "platform/screen_geometry_plugin.h"
#include "trovaleza_engine.h"

class QScreen;

namespace trovaleza {

// The displays as Qt sees them, in logical pixels of the virtual desktop.
class QtScreenGeometryPlugin final : public ScreenGeometryPlugin {
public:
    QCoro::Task<DisplayInfo> primaryDisplay() override;
    QCoro::Task<QList<DisplayInfo>> allDisplays() override;
    QCoro::Task<QPoint> cursorScreenPoint() override;

    static DisplayInfo describe(const QScreen& screen);
};

void registerScreenGeometryPlugin(PluginRegistry& registry);
void registerScreenGeometryPlugin(TrovalezaPluginRegistrarRef registrar);

} // namespace trovaleza
