#pragma once

#include "core/assets/shared_assets.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace trovaleza {

class AssetBundle;

// A list of border frames, read from an asset bundle's manifest on the first call and kept.
class BorderFramesCache {
public:
    // The cached list; else the frames among `bundle`'s assets (or the fallback list when there
    // are none or the manifest cannot be read), which is then kept. Never empty; thread-safe.
    QStringList get(const AssetBundle& bundle);

private:
    std::mutex m_mutex;
    QStringList m_frames;
};

// The decorative border frames shipped among the assets,
// "assets/images/frames/borda_cordel_<n>.png".
class BorderFramesService {
public:
    // The sorted frame paths of `assets`, read on the first call for that bundle and cached for
    // as long as it lives. Never fails and never returns an empty list.
    static QCoro::Task<QStringList> getAvailableBorderAssets(SharedAssets assets);

    // The paths whose lower-cased, "/"-separated form ends in "borda_cordel_<digits>.png",
    // unchanged and sorted: by frame number where both paths have one, else by text.
    static QStringList filterAndSortBorderAssets(const QStringList& paths);

    // The digits after the first "borda_cordel_" (letter case mattering); none without a match
    // or when they do not fit a 64-bit integer.
    static std::optional<qint64> extractNumber(const QString& path);

    // borda_cordel_1.png to borda_cordel_11.png, for a bundle that ships none.
    static QStringList fallbackBorderAssets();
};

} // namespace trovaleza
