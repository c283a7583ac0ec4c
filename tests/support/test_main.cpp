// Test entry: a QApplication on the offscreen platform, and the source tree's fonts in the font
// catalogue.
#include "data/services/font_catalog.h"
#include "support/test_support.h"

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Tests hold workers on purpose while others must run; a one- or two-core machine would
    // otherwise leave a single pool thread blocked behind a held job.
    QThreadPool::globalInstance()->setMaxThreadCount(
        std::max(8, QThreadPool::globalInstance()->maxThreadCount()));
    QApplication::setApplicationName(QStringLiteral("trovaleza"));
    trovaleza::FontCatalog::inicializar(trovaleza::test::sourceAssets());
    const int result = RUN_ALL_TESTS();
    // A job a test left running (a layout, a capture) uses the fonts the application removes
    // as it goes: it ends first.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
