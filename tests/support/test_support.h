#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace trovaleza {
class AssetBundle;
}

namespace trovaleza::test {

// Path of a file under tests/fixtures.
QString fixturePath(const QString& name);
// The source tree's assets, shared by every test.
std::shared_ptr<const AssetBundle> sourceAssets();
// Whole file, or an empty array when it cannot be read.
QByteArray readFile(const QString& path);
// Writes a file, creating its folders; returns false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
// How many times longer than on a quiet machine the tests wait for what they expect:
// TROVALEZA_TEST_TIME_SCALE (at least 1; the sanitizers' build sets it, its code runs several
// times slower). A wait that ends as soon as its condition holds costs nothing more when the
// machine is fast.
double timeScale();
// `ms` scaled by timeScale().
int scaledMs(int ms);
// Runs the Qt event loop until `done` returns true or `timeoutMs` (scaled) passes; returns
// `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

} // namespace trovaleza::test
