#pragma once

#include "presentation/widgets/page_views/page_view.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QString>
#include <QTest>

#include <cstdlib>
#include <optional>

namespace trovaleza::test {

// Shows a page view at twice the page's size and waits until its window is active, so clicks
// and keys reach the scene as a user's would.
inline void showPage(pageviews::PageView& view) {
    view.resize(596, 842);
    view.show();
    view.activateWindow();
    (void)QTest::qWaitForWindowActive(&view);
}

inline void clickScene(pageviews::PageView& view, QPointF scenePoint,
                       Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(view.viewport(), button, Qt::NoModifier, view.mapFromScene(scenePoint));
}

inline void clickElement(pageviews::PageView& view, const QString& key) {
    clickScene(view, view.element(key).rect.center());
}

inline void typeText(pageviews::PageView& view, const QString& text) {
    QTest::keyClicks(&view, text);
}

// build/screenshots/<name>.png, for a person to look at.
inline void saveScreenshot(const QImage& image, const QString& name) {
    const QString dir = QStringLiteral(TROVALEZA_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Counts pixels darker than `threshold` (any channel average) inside `rect` of `image`.
inline int darkPixels(const QImage& image, const QRect& rect, int threshold = 128) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if ((c.red() + c.green() + c.blue()) / 3 < threshold)
                ++n;
        }
    return n;
}

// What the screen shows inside `sceneRect` of a view: the share of the pixels of its visible
// viewport there that stand out from `background` (none: the box's most frequent colour). The
// viewport is grabbed as it paints on screen; a scene render would lay the fields out again.
inline double inkShown(pageviews::PageView& view, const QRectF& sceneRect,
                       const QString& screenshot = QString(),
                       std::optional<QColor> against = std::nullopt) {
    const QImage shown = view.viewport()->grab().toImage();
    if (!screenshot.isEmpty())
        saveScreenshot(shown, screenshot);
    const QRect pixels = view.mapFromScene(sceneRect).boundingRect().intersected(shown.rect());
    if (pixels.isEmpty())
        return 0;
    QHash<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[shown.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    if (against)
        background = against->rgb();
    int ink = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (std::abs(qRed(it.key()) - qRed(background)) +
                std::abs(qGreen(it.key()) - qGreen(background)) +
                std::abs(qBlue(it.key()) - qBlue(background)) >
            90)
            ink += it.value();
    return double(ink) / (pixels.width() * pixels.height());
}

} // namespace trovaleza::test
