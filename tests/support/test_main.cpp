// Test entry: a QApplication on the offscreen platform, and the source tree's assets as the bundle.
#include "core/assets/asset_bundle.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trovaleza"));
    trovaleza::AssetBundle::setCurrent(
        std::make_shared<trovaleza::FolderAssetBundle>(QStringLiteral(TROVALEZA_SOURCE_DIR)));
    return RUN_ALL_TESTS();
}
