#pragma once

// Pictures the EPUB tests put into a booklet.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace trovaleza::test {

// A picture of one colour, encoded in `format` ("PNG", "JPEG", "BMP", ...).
inline QByteArray encodedPicture(const char* format, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A 1x1 GIF (Qt reads GIF but cannot write it).
inline const QByteArray kGif = QByteArray::fromHex(
    "47494638396101000100800000000000ffffff21f90401000000002c000000000100010000020144003b");

} // namespace trovaleza::test
