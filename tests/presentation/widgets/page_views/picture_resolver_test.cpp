/*
 * Checks the picture helpers on their own. resolvePicturePath turns a stored path and an optional
 * working folder into a full path or nothing. loadPicture reads a file upright, and containRect
 * fits a size centred inside a box. loadBorder finds a frame image either in an asset bundle or in
 * the working folder.
 */
#include "presentation/widgets/page_views/picture_resolver.h"

#include "core/assets/asset_bundle.h"
#include "support/test_support.h"

#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace trovaleza::pageviews {
namespace {

// Absolute paths pass through with or without a folder. Relative ones need a folder, accept either
// slash and collapse "..", and are refused once they climb above the folder.
TEST(PictureResolver, PathsResolveInsideTheWorkingFolderOnly) {
    const QString base = QStringLiteral("/tmp/trabalho");
    EXPECT_FALSE(resolvePicturePath(std::nullopt, base));
    EXPECT_FALSE(resolvePicturePath(QString(), base));
    EXPECT_EQ(resolvePicturePath(QStringLiteral("/fotos/a.png"), std::nullopt), "/fotos/a.png");
    EXPECT_EQ(resolvePicturePath(QStringLiteral("/fotos/a.png"), base), "/fotos/a.png");
    EXPECT_FALSE(resolvePicturePath(QStringLiteral("assets/a.png"), std::nullopt));
    EXPECT_EQ(resolvePicturePath(QStringLiteral("assets/a.png"), base), base + "/assets/a.png");
    EXPECT_EQ(resolvePicturePath(QStringLiteral("assets\\a.png"), base), base + "/assets/a.png");
    EXPECT_EQ(resolvePicturePath(QStringLiteral("assets/../b.png"), base), base + "/b.png");
    EXPECT_FALSE(resolvePicturePath(QStringLiteral("../b.png"), base));
    EXPECT_FALSE(resolvePicturePath(QStringLiteral("assets/../../etc/b.png"), base));
    // This would resolve to /tmp/trabalho2/b.png, which begins with the folder's text yet lies
    // outside it; the expected refusal rules out a plain prefix comparison.
    EXPECT_FALSE(resolvePicturePath(QStringLiteral("..\\trabalho2\\b.png"), base));
}

TEST(PictureResolver, PicturesAreTurnedUprightAndFittedCentred) {
    QTemporaryDir dir;
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QImageWriter writer(dir.filePath("girada.jpg"));
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    // The JPEG stores 40 by 20 pixels with a rotate-90 tag; loading must apply the tag and give 20
    // by 40.
    ASSERT_TRUE(writer.write(wide));
    EXPECT_EQ(loadPicture(dir.filePath("girada.jpg")).size(), QSize(20, 40));
    EXPECT_TRUE(loadPicture(dir.filePath("falta.png")).isNull());

    // Fitting 40×20 into 100×100 scales by min(2.5, 5) = 2.5 to 100×50, centred at y 25. Fitting
    // 10×40 into the box at (10,10) scales by min(10, 2.5) = 2.5 to 25×100, centred at x 10 + 37.5
    // = 47.5.
    EXPECT_EQ(containRect(QSizeF(40, 20), QRectF(0, 0, 100, 100)), QRectF(0, 25, 100, 50));
    EXPECT_EQ(containRect(QSizeF(10, 40), QRectF(10, 10, 100, 100)), QRectF(47.5, 10, 25, 100));
}

TEST(PictureResolver, BorderFramesFromTheAssetsOrTheWorkingFolder) {
    const AssetBundle& assets = *test::sourceAssets();
    const QString asset = QStringLiteral("assets/images/frames/borda_cordel_1.png");
    // With the second argument false, or with an empty or unknown path, no frame is loaded.
    EXPECT_FALSE(loadBorder(assets, true, asset, std::nullopt).isNull());
    EXPECT_TRUE(loadBorder(assets, false, asset, std::nullopt).isNull());
    EXPECT_TRUE(loadBorder(assets, true, QString(), std::nullopt).isNull());
    EXPECT_TRUE(
        loadBorder(assets, true, QStringLiteral("assets/images/frames/nao_ha.png"), std::nullopt)
            .isNull());
    // "assets/" is read from the bundle given, not from the program's own folder.
    QTemporaryDir empty;
    EXPECT_TRUE(loadBorder(FolderAssetBundle(empty.path()), true, asset, std::nullopt).isNull());

    QTemporaryDir dir;
    QImage frame(30, 40, QImage::Format_ARGB32);
    frame.fill(Qt::black);
    QDir(dir.path()).mkpath("molduras");
    ASSERT_TRUE(frame.save(dir.filePath("molduras/minha.png")));
    // A path outside assets/ is read from the working folder, so it loads only when that folder is
    // given and holds the file.
    EXPECT_EQ(loadBorder(assets, true, QStringLiteral("molduras/minha.png"), dir.path()).size(),
              QSize(30, 40));
    EXPECT_TRUE(
        loadBorder(assets, true, QStringLiteral("molduras/minha.png"), std::nullopt).isNull());
    EXPECT_TRUE(
        loadBorder(assets, true, QStringLiteral("molduras/outra.png"), dir.path()).isNull());
}

} // namespace
} // namespace trovaleza::pageviews
