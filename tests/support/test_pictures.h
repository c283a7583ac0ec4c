#pragma once

// Pictures made on the spot for tests.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace trovaleza::test {

// A PNG of `size` filled with `colour`, alpha included.
inline QByteArray pngOf(const QColor& colour, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace trovaleza::test
