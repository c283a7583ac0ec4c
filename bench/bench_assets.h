#pragma once

// The assets the benchmarks read: the source tree's, so a bench runs from its build folder
// without an installed copy beside it.

#include "core/assets/asset_bundle.h"
#include "core/assets/shared_assets.h"

#include <QString>

#include <memory>

namespace trovaleza::bench {

inline SharedAssets sourceAssets() {
    static const SharedAssets bundle =
        std::make_shared<FolderAssetBundle>(QStringLiteral(TROVALEZA_SOURCE_DIR));
    return bundle;
}

} // namespace trovaleza::bench
