/*
 * Helpers shared by the tests: paths into the fixture and source trees, and whole-file reads and
 * writes. A time scale is read once from TROVALEZA_TEST_TIME_SCALE and stretches every timeout
 * passed through scaledMs. waitUntil uses that scaled timeout while turning the event loop.
 */
#include "support/test_support.h"

#include "core/assets/asset_bundle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <limits>

namespace trovaleza::test {

QString fixturePath(const QString& name) {
    return QStringLiteral(TROVALEZA_FIXTURES_DIR) + QLatin1Char('/') + name;
}

std::shared_ptr<const AssetBundle> sourceAssets() {
    static const auto bundle =
        std::make_shared<const FolderAssetBundle>(QStringLiteral(TROVALEZA_SOURCE_DIR));
    return bundle;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are created first, so a path inside a new folder can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

double timeScale() {
    static const double scale = [] {
        bool ok = false;
        const double v = qEnvironmentVariable("TROVALEZA_TEST_TIME_SCALE").toDouble(&ok);
        // Only values above 1 are used, so timeouts can grow but never shrink; an unset or
        // unparsable value gives 1.
        return ok && v > 1 ? v : 1.0;
    }();
    return scale;
}

int scaledMs(int ms) {
    // Capped at int's maximum so a large scale cannot overflow, e.g. 5000 ms at scale 3 gives
    // 15000.
    return int(std::min(double(std::numeric_limits<int>::max()), ms * timeScale()));
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(scaledMs(timeoutMs));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // The condition is checked again after each pass over pending events and a 1 ms sleep.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace trovaleza::test
