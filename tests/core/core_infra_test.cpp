/*
 * Covers nested log capture, an error's message, reading from a folder asset bundle and its path
 * rules, SharedAssets refusing an empty bundle and surviving a move, the version text and lookups
 * in the plugin registry.
 */
#include "core/assets/asset_bundle.h"
#include "core/constants/app_info.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "platform/plugin_registry.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace trovaleza;

// The inner capture sees only what was logged while it existed, as "text: value". The outer one
// sees both lines.
TEST(Log, CaptureSeesTextValueLinesAndNests) {
    log::Capture outer;
    {
        log::Capture inner;
        log::info(QStringLiteral("Pacote .crd gerado com sucesso em"), QStringLiteral("/x.crd"));
        EXPECT_EQ(inner.lines(),
                  QStringList{QStringLiteral("Pacote .crd gerado com sucesso em: /x.crd")});
    }
    log::warning(QStringLiteral("Erro"));
    EXPECT_EQ(outer.lines().size(), 2);
    EXPECT_TRUE(outer.contains(QStringLiteral("Erro")));
}

TEST(Errors, WhatIsTheMessage) {
    const Error e(QStringLiteral("Falha ao abrir o cordel: ação"));
    EXPECT_STREQ(e.what(), "Falha ao abrir o cordel: ação");
}

// A backslash in a name is read as a separator. Names that leave the root through ".." or an
// absolute path throw, just like a missing file. The copy under build/ is not listed.
TEST(AssetBundle, ReadsListsAndRejectsNamesOutsideTheRoot) {
    QTemporaryDir dir;
    ASSERT_TRUE(test::writeFile(dir.path() + "/assets/a/b.txt", "olá"));
    ASSERT_TRUE(test::writeFile(dir.path() + "/assets/c.json", "{}"));
    ASSERT_TRUE(test::writeFile(dir.path() + "/secret.txt", "x"));
    // A bundle rooted at a source tree lists its assets once, not the build folder's copies.
    ASSERT_TRUE(test::writeFile(dir.path() + "/build/data/app_assets/assets/c.json", "{}"));
    FolderAssetBundle bundle(dir.path());
    EXPECT_EQ(bundle.list(), (QStringList{"assets/a/b.txt", "assets/c.json"}));
    EXPECT_EQ(bundle.readText("assets/a/b.txt"), QStringLiteral("olá"));
    EXPECT_EQ(bundle.readBytes("assets\\c.json"), QByteArray("{}"));
    EXPECT_TRUE(bundle.exists("assets/c.json"));
    EXPECT_FALSE(bundle.exists("assets/none.json"));
    EXPECT_THROW(bundle.readBytes("assets/none.json"), AssetError);
    EXPECT_THROW(bundle.readBytes("assets/../secret.txt"), AssetError);
    EXPECT_THROW(bundle.readBytes(dir.path() + "/secret.txt"), AssetError);
}

// Equal shared() after the move shows that the moved-from object still holds the same bundle.
TEST(SharedAssets, RefusesAnEmptyBundleAndStaysFullWhenMoved) {
    EXPECT_THROW(SharedAssets(std::shared_ptr<const AssetBundle>()), std::invalid_argument);

    QTemporaryDir dir;
    ASSERT_TRUE(test::writeFile(dir.path() + "/assets/x.txt", "1"));
    SharedAssets held = std::make_shared<FolderAssetBundle>(dir.path());
    const SharedAssets moved = std::move(held);
    EXPECT_EQ(moved->list(), QStringList{"assets/x.txt"});
    EXPECT_EQ(held.shared(), moved.shared()); // NOLINT(bugprone-use-after-move)
}

// Pins the exact formatted version text.
TEST(AppInfo, VersionText) {
    EXPECT_EQ(AppInfo::formattedVersion(), QStringLiteral("v0.9.5-beta.2+2"));
}

namespace {
struct Speaker {
    virtual ~Speaker() = default;
};
struct Other {};
} // namespace

// A lookup with the wrong type or an unknown name returns null rather than the stored object.
// After remove, the registry has no names left.
TEST(PluginRegistry, LooksUpByNameAndType) {
    PluginRegistry registry;
    auto speaker = std::make_shared<Speaker>();
    registry.add<Speaker>(QStringLiteral("tts"), speaker);
    EXPECT_EQ(registry.get<Speaker>(QStringLiteral("tts")), speaker);
    EXPECT_EQ(registry.get<Other>(QStringLiteral("tts")), nullptr);
    EXPECT_EQ(registry.get<Speaker>(QStringLiteral("none")), nullptr);
    EXPECT_TRUE(registry.contains(QStringLiteral("tts")));
    registry.remove(QStringLiteral("tts"));
    EXPECT_EQ(registry.get<Speaker>(QStringLiteral("tts")), nullptr);
    EXPECT_TRUE(registry.names().isEmpty());
}
