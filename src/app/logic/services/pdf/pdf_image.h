#pragma once

#include <QByteArray>
#include <QImageIOHandler>
#include <QString>

namespace trovaleza::pdf {

class PdfDocument;

// A picture written once per document, when the document is finished. Pages draw it at any
// size; it is written with at most `kPrintPixelsPerInch` at the largest size it was drawn, never
// enlarged. A JPEG whose pixels need no change keeps its own bytes (DCTDecode); a JPEG turned by
// its orientation or reduced is encoded again as JPEG; every other picture is written losslessly
// (Flate), with a soft mask only when some pixel is translucent.
class PdfImage {
public:
    static constexpr double kPrintPixelsPerInch = 300;

    // Where the encoded picture is: its bytes, or a file read again when it is written.
    struct Source {
        QByteArray bytes;
        QString file;
    };

    // Reads the picture's header only; throws trovaleza::Error when it is no picture.
    PdfImage(Source source, int objectNumber, QByteArray resourceName);

    int objectNumber() const { return m_objectNumber; }
    const QByteArray& resourceName() const { return m_resourceName; }
    // The size of the upright picture (its orientation applied), in pixels.
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }

    // A page draws the picture `width` x `height` points large (in its own upright frame).
    void noteDrawn(double width, double height);
    bool isDrawn() const { return m_drawn; }
    // The pixels it is written with: its own, or fewer when every drawing is small.
    int writtenWidth() const;
    int writtenHeight() const;

    // Decodes, reduces and writes the picture (and its mask); called once by the document.
    void write(PdfDocument& document);

private:
    QByteArray readSource() const;

    Source m_source;
    int m_objectNumber;
    QByteArray m_resourceName;
    QByteArray m_format;
    QImageIOHandler::Transformations m_transformation = QImageIOHandler::TransformationNone;
    int m_width = 0;
    int m_height = 0;
    double m_drawnWidth = 0;
    double m_drawnHeight = 0;
    bool m_drawn = false;
};

} // namespace trovaleza::pdf
