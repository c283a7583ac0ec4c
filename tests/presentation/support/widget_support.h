#pragma once

#include "presentation/kit/theme.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QWidget>

#include <functional>

namespace trovaleza::test {

// The program's style, palette and stylesheet on the test's application (once).
inline void applyTheme() {
    static const bool applied = [] {
        theme::apply(*qApp);
        return true;
    }();
    (void)applied;
}

// Saves a picture of `widget` as build/screenshots/<name>.png for review; returns the path.
inline QString saveScreenshot(QWidget* widget, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(dir);
    const QString path = QDir(dir).absoluteFilePath(name + QStringLiteral(".png"));
    applyTheme();
    widget->grab().save(path);
    return path;
}

// As waitUntil, and objects whose deletion was deferred go too, as in the program's own loop.
inline bool waitWithDeletes(const std::function<bool()>& done, int timeoutMs = 5000) {
    return waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return done();
        },
        timeoutMs);
}

} // namespace trovaleza::test
