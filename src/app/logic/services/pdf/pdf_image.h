#pragma once

#include <QByteArray>

namespace trovaleza::pdf {

class PdfDocument;

// A picture written once per document: 8-bit RGB samples plus a soft mask for its alpha.
class PdfImage {
public:
    // Decodes with QImage; throws trovaleza::Error when the bytes are no picture.
    PdfImage(PdfDocument& document, const QByteArray& encoded, QByteArray resourceName);

    int objectNumber() const { return m_objectNumber; }
    const QByteArray& resourceName() const { return m_resourceName; }
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }

private:
    int m_objectNumber = 0;
    QByteArray m_resourceName;
    int m_width = 0;
    int m_height = 0;
};

} // namespace trovaleza::pdf
