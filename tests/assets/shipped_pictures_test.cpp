/*
 * Reads the shipped pictures from the source tree and checks that they decode. The border frames
 * must match the page's proportions, leave their centre fully transparent and carry ink near the
 * middle of each edge.
 */
#include "core/assets/asset_bundle.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace trovaleza;

namespace {

// A missing or undecodable file gives a null image, so each test checks isNull instead of handling
// an error.
QImage shippedImage(const QString& name) {
    const FolderAssetBundle shipped(QStringLiteral(TROVALEZA_SOURCE_DIR));
    if (!shipped.exists(name))
        return {};
    return QImage::fromData(shipped.readBytes(name), "PNG");
}

} // namespace

TEST(ShippedPictures, BorderFramesFitThePageAndLeaveItsCentreClear) {
    // The tolerance below is one pixel of height, expressed as a ratio.
    const double pageRatio = 297.635 / 420.945;
    for (int n = 1; n <= 11; ++n) {
        const QString name = QStringLiteral("assets/images/frames/borda_cordel_%1.png").arg(n);
        SCOPED_TRACE(name.toStdString());
        const QImage frame = shippedImage(name).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(frame.isNull());
        EXPECT_NEAR(double(frame.width()) / frame.height(), pageRatio, 1.0 / frame.height());

        // The page's text and picture show through everything inside the outer 15 %.
        const QRect centre(frame.width() * 15 / 100, frame.height() * 15 / 100,
                           frame.width() * 70 / 100, frame.height() * 70 / 100);
        // Counts each pixel in the centre whose alpha is not zero. For a 700×990 frame the centre
        // starts at (105, 148) and measures 490×693.
        int opaqueInside = 0;
        for (int y = centre.top(); y <= centre.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
            for (int x = centre.left(); x <= centre.right(); ++x)
                opaqueInside += qAlpha(line[x]) != 0;
        }
        EXPECT_EQ(opaqueInside, 0);

        // And there is a frame at all: ink along the middle of every edge.
        const auto inkAcross = [&](QPoint from, QPoint step) {
            // Walks inward from an edge point until it leaves the image or reaches the centre
            // rectangle. Alpha above 200 counts as ink.
            for (QPoint p = from; QRect(QPoint(), frame.size()).contains(p) &&
                                  !centre.contains(p);
                 p += step)
                if (qAlpha(frame.pixel(p)) > 200)
                    return true;
            return false;
        };
        const int w = frame.width(), h = frame.height();
        EXPECT_TRUE(inkAcross({w / 2 + 7, 0}, {0, 1}));
        EXPECT_TRUE(inkAcross({w / 2 + 7, h - 1}, {0, -1}));
        EXPECT_TRUE(inkAcross({0, h / 2 + 7}, {1, 0}));
        EXPECT_TRUE(inkAcross({w - 1, h / 2 + 7}, {-1, 0}));
    }
}

// Only checks that each screen picture exists and decodes as PNG.
TEST(ShippedPictures, ScreenPicturesArePresentAndDecode) {
    for (const char* name : {"assets/images/logo_splash.png", "assets/images/logo-trovaleza-h.png",
                             "assets/images/fundo.png", "assets/images/btn-novo.png",
                             "assets/images/btn-meus-cordeis.png",
                             "assets/images/btn-recentes.png", "assets/images/btn-modelos.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(shippedImage(QString::fromLatin1(name)).isNull());
    }
}
