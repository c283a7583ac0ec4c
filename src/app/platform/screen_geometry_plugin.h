#pragma once

#include "platform/plugin_names.h"

#include <QList>
#include <QPoint>
#include <QSize>

#include <QCoro/QCoroTask>

#include <optional>

namespace trovaleza {

// One display, in logical pixels of the desktop's coordinate space.
struct DisplayInfo {
    QSize size;
    // The part left to windows (without panels and docks), when the display reports it.
    std::optional<QSize> visibleSize;
    std::optional<QPoint> visibleOrigin;
    double scaleFactor = 1.0;

    bool operator==(const DisplayInfo&) const = default;
};

// The displays and the mouse pointer.
class ScreenGeometryPlugin {
public:
    static constexpr const char* registryName = kScreenGeometryPluginName;

    virtual ~ScreenGeometryPlugin() = default;

    virtual QCoro::Task<DisplayInfo> primaryDisplay() = 0;
    virtual QCoro::Task<QList<DisplayInfo>> allDisplays() = 0;
    virtual QCoro::Task<QPoint> cursorScreenPoint() = 0;
};

} // namespace trovaleza
