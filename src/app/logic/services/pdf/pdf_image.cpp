#include "logic/services/pdf/pdf_image.h"

#include "core/errors/errors.h"
#include "logic/services/pdf/pdf_document.h"

#include <QImage>

namespace trovaleza::pdf {

PdfImage::PdfImage(PdfDocument& document, const QByteArray& encoded, QByteArray resourceName)
    : m_resourceName(std::move(resourceName)) {
    QImage decoded = QImage::fromData(encoded);
    if (decoded.isNull()) {
        throw Error(QStringLiteral("Não foi possível decodificar a imagem"));
    }
    // Straight (not premultiplied) alpha keeps the colour of translucent pixels.
    const QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    m_width = image.width();
    m_height = image.height();

    QByteArray rgb;
    rgb.reserve(m_width * m_height * 3);
    QByteArray alpha;
    alpha.reserve(m_width * m_height);
    bool translucent = false;
    for (int y = 0; y < m_height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < m_width; ++x) {
            const QRgb pixel = line[x];
            rgb.append(static_cast<char>(qRed(pixel)));
            rgb.append(static_cast<char>(qGreen(pixel)));
            rgb.append(static_cast<char>(qBlue(pixel)));
            alpha.append(static_cast<char>(qAlpha(pixel)));
            translucent = translucent || qAlpha(pixel) != 255;
        }
    }

    m_objectNumber = document.reserveObject();
    PdfValue dictionary = PdfValue::dictionary();
    dictionary.set("Type", PdfValue::name("XObject"))
        .set("Subtype", PdfValue::name("Image"))
        .set("Width", PdfValue::integer(m_width))
        .set("Height", PdfValue::integer(m_height))
        .set("ColorSpace", PdfValue::name("DeviceRGB"))
        .set("BitsPerComponent", PdfValue::integer(8));
    if (translucent) {
        const int maskObject = document.reserveObject();
        PdfValue mask = PdfValue::dictionary();
        mask.set("Type", PdfValue::name("XObject"))
            .set("Subtype", PdfValue::name("Image"))
            .set("Width", PdfValue::integer(m_width))
            .set("Height", PdfValue::integer(m_height))
            .set("ColorSpace", PdfValue::name("DeviceGray"))
            .set("BitsPerComponent", PdfValue::integer(8));
        document.setStream(maskObject, std::move(mask), alpha);
        dictionary.set("SMask", PdfValue::reference(maskObject));
    }
    document.setStream(m_objectNumber, std::move(dictionary), rgb);
}

} // namespace trovaleza::pdf
