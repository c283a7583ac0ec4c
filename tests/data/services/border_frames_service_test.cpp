#include "core/assets/asset_bundle.h"
#include "core/errors/errors.h"
#include "data/services/border_frames_service.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <atomic>

using namespace trovaleza;
using namespace Qt::Literals::StringLiterals;

namespace {

// A manifest-only bundle that counts how often it is listed.
class ListBundle : public AssetBundle {
public:
    explicit ListBundle(QStringList names, bool fail = false)
        : m_names(std::move(names)), m_fail(fail) {}
    QByteArray readBytes(const QString&) const override { return {}; }
    QStringList list() const override {
        ++listed;
        if (m_fail)
            throw AssetError(u"manifesto ilegível"_s);
        return m_names;
    }
    bool exists(const QString& name) const override { return m_names.contains(name); }
    mutable std::atomic<int> listed{0};

private:
    QStringList m_names;
    bool m_fail;
};

const QString kDir = u"assets/images/frames/"_s;

} // namespace

TEST(BorderFramesService, FilterKeepsFramesAndSortsByNumber) {
    const QStringList manifest{
        kDir + u"borda_cordel_10.png"_s,
        u"assets/fonts/Trovaleza.ttf"_s,
        kDir + u"borda_cordel_2.png"_s,
        kDir + u"borda_cordel_1.png"_s,
        kDir + u"borda_cordel_3.png.bak"_s,
        kDir + u"moldura.png"_s,
        u"assets\\images\\frames\\borda_cordel_4.png"_s, // kept as given, sorted by its number
    };
    EXPECT_EQ(BorderFramesService::filterAndSortBorderAssets(manifest),
              (QStringList{kDir + u"borda_cordel_1.png"_s, kDir + u"borda_cordel_2.png"_s,
                           u"assets\\images\\frames\\borda_cordel_4.png"_s,
                           kDir + u"borda_cordel_10.png"_s}));

    // An upper-case name passes the filter but has no number: it is placed by its text.
    EXPECT_EQ(BorderFramesService::filterAndSortBorderAssets({kDir + u"borda_cordel_2.png"_s,
                                                              kDir + u"BORDA_CORDEL_5.PNG"_s,
                                                              kDir + u"borda_cordel_1.png"_s}),
              (QStringList{kDir + u"BORDA_CORDEL_5.PNG"_s, kDir + u"borda_cordel_1.png"_s,
                           kDir + u"borda_cordel_2.png"_s}));
}

TEST(BorderFramesService, SortIsConsistentWhereNumberAndTextDisagree) {
    // By number x/2 < a/10, by text a/10 < m/… < x/2: a cycle for a pairwise comparison.
    QStringList paths{u"x/borda_cordel_2.png"_s, u"a/borda_cordel_10.png"_s,
                      u"m/BORDA_CORDEL_1.PNG"_s};
    const QStringList expected{u"m/BORDA_CORDEL_1.PNG"_s, u"x/borda_cordel_2.png"_s,
                               u"a/borda_cordel_10.png"_s};
    std::sort(paths.begin(), paths.end());
    do {
        EXPECT_EQ(BorderFramesService::filterAndSortBorderAssets(paths), expected)
            << paths.join(u' ').toStdString();
    } while (std::next_permutation(paths.begin(), paths.end()));
}

TEST(BorderFramesService, ExtractNumber) {
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {kDir + u"borda_cordel_12.png"_s, 12},
        {kDir + u"BORDA_CORDEL_12.PNG"_s, std::nullopt},
        {u"a/borda_cordel_3/borda_cordel_5.png"_s, 3},
        {u"borda_cordel_99999999999999999999.png"_s, std::nullopt},
        {u"borda_cordel_.png"_s, std::nullopt},
        {u"moldura.png"_s, std::nullopt},
    };
    for (const auto& [path, number] : cases)
        EXPECT_EQ(BorderFramesService::extractNumber(path), number) << path.toStdString();
}

TEST(BorderFramesService, CacheFallsBackAndReadsTheManifestOnce) {
    BorderFramesCache cache;
    ListBundle none({u"assets/config.json"_s});
    const QStringList fallback = cache.get(none);
    ASSERT_EQ(fallback.size(), 11);
    EXPECT_EQ(fallback.first(), kDir + u"borda_cordel_1.png"_s);
    EXPECT_EQ(fallback.last(), kDir + u"borda_cordel_11.png"_s);
    EXPECT_EQ(cache.get(none), fallback);
    EXPECT_EQ(none.listed, 1);

    BorderFramesCache failing;
    ListBundle broken({}, true);
    EXPECT_EQ(failing.get(broken), fallback);
}

TEST(BorderFramesService, EachBundleKeepsItsOwnList) {
    auto bundle = std::make_shared<ListBundle>(
        QStringList{kDir + u"borda_cordel_7.png"_s, kDir + u"borda_cordel_3.png"_s});
    const QStringList first = QCoro::waitFor(BorderFramesService::getAvailableBorderAssets(bundle));
    const QStringList second =
        QCoro::waitFor(BorderFramesService::getAvailableBorderAssets(bundle));
    EXPECT_EQ(first, (QStringList{kDir + u"borda_cordel_3.png"_s, kDir + u"borda_cordel_7.png"_s}));
    EXPECT_EQ(second, first);
    EXPECT_EQ(bundle->listed, 1);

    auto other = std::make_shared<ListBundle>(QStringList{kDir + u"borda_cordel_5.png"_s});
    EXPECT_EQ(QCoro::waitFor(BorderFramesService::getAvailableBorderAssets(other)),
              QStringList{kDir + u"borda_cordel_5.png"_s});
    EXPECT_EQ(QCoro::waitFor(BorderFramesService::getAvailableBorderAssets(bundle)), first);
}
