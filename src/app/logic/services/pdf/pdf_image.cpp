/*
 * Turns a picture, given as bytes or as a file, into a PDF image XObject. The constructor reads
 * only the header through QImageReader to learn the format, the orientation and the upright pixel
 * size, and throws a user-facing Error when the input is no picture. Pages then report each size
 * they draw it at through noteDrawn. Later the document calls write, which reads the source again,
 * picks the pixel count from the largest drawn size, and does one of three things: it copies the
 * JPEG bytes unchanged, it encodes a JPEG again, or it writes raw grey or RGB samples with an
 * optional DeviceGray soft mask.
 */
#include "logic/services/pdf/pdf_image.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "logic/services/pdf/pdf_document.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace trovaleza::pdf {

namespace {

// Decoding refuses pictures whose pixels would take more than this (megabytes).
constexpr int kAllocationLimitMb = 256;
// Quality of a photo encoded again after it was turned or reduced.
constexpr int kJpegQuality = 90;

// The frame header of a JPEG: what a PDF reader needs to show its bytes as they are.
struct JpegFrame {
    // These are read straight from the frame segment, where height comes before width, each as a
    // big-endian u16.
    int width = 0;
    int height = 0;
    int components = 0;
    // Baseline, extended or progressive Huffman coding at 8 bits, grey or three colours: what
    // every PDF reader's DCT decoder takes.
    bool embeddable = false;
};

// Returns the big-endian 16-bit value at i and i + 1, the byte order JPEG uses for lengths and
// sizes. The caller must keep i + 1 inside the array. For the bytes 0x01 0x2C it returns 300.
int u16(const QByteArray& b, qsizetype i) {
    return (static_cast<uchar>(b[i]) << 8) | static_cast<uchar>(b[i + 1]);
}

// Walks the marker segments from start-of-image to the first start-of-frame segment and reads its
// header. It returns nullopt when the bytes do not begin with FF D8, when a byte that should start
// a marker is not FF, when a segment runs past the end, or when scan data or end-of-image comes
// before any frame.
std::optional<JpegFrame> jpegFrame(const QByteArray& b) {
    if (b.size() < 4 || static_cast<uchar>(b[0]) != 0xFF || static_cast<uchar>(b[1]) != 0xD8) {
        return std::nullopt;
    }
    qsizetype i = 2;
    // The loop needs four bytes here: the marker pair and the two-byte length that is read at i +
    // 2.
    while (i + 4 <= b.size()) {
        if (static_cast<uchar>(b[i]) != 0xFF) {
            return std::nullopt;
        }
        const uchar marker = static_cast<uchar>(b[i + 1]);
        // Stepping by one keeps the second FF as the start of the next marker.
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        // TEM, the restart markers and a repeated start-of-image have no length field, so only
        // their two marker bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) { // no frame before the image data
            return std::nullopt;
        }
        // The length counts its own two bytes but not the marker, so the segment ends at i + 2 +
        // length. A value below 2 cannot even hold the length field.
        const int length = u16(b, i + 2);
        if (length < 2 || i + 2 + length > b.size()) {
            return std::nullopt;
        }
        // The start-of-frame markers are C0 to CF, except C4 (Huffman tables), C8 (reserved) and
        // CC (arithmetic conditioning).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Precision, height, width and component count need eight bytes counting the length
            // field, which keeps b[i + 9] inside the segment.
            if (length < 8) {
                return std::nullopt;
            }
            JpegFrame result;
            const int precision = static_cast<uchar>(b[i + 4]);
            result.height = u16(b, i + 5);
            result.width = u16(b, i + 7);
            result.components = static_cast<uchar>(b[i + 9]);
            // Only C0, C1 and C2 (Huffman-coded frames) with 8-bit samples and 1 or 3 components
            // pass. A 12-bit or four-component JPEG is reported as not embeddable, so write
            // decodes it and writes it anew.
            result.embeddable = (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) &&
                                precision == 8 &&
                                (result.components == 1 || result.components == 3);
            return result;
        }
        // Skips a segment that is not a frame, such as APPn or a quantisation table.
        i += 2 + length;
    }
    return std::nullopt;
}

// Holds the entries that every image stream in this file shares; every sample written here is 8
// bits per component.
PdfValue imageDictionary(int width, int height, const char* colorSpace) {
    PdfValue dictionary = PdfValue::dictionary();
    dictionary.set("Type", PdfValue::name("XObject"))
        .set("Subtype", PdfValue::name("Image"))
        .set("Width", PdfValue::integer(width))
        .set("Height", PdfValue::integer(height))
        .set("ColorSpace", PdfValue::name(colorSpace))
        .set("BitsPerComponent", PdfValue::integer(8));
    return dictionary;
}

void writeJpeg(PdfDocument& document, int objectNumber, const QByteArray& bytes,
               const JpegFrame& frame) {
    // Only frames with 1 or 3 components reach this point, because callers pass only embeddable
    // frames.
    PdfValue dictionary = imageDictionary(frame.width, frame.height,
                                          frame.components == 1 ? "DeviceGray" : "DeviceRGB");
    dictionary.set("Filter", PdfValue::name("DCTDecode"));
    document.setStream(objectNumber, std::move(dictionary), bytes, false);
}

// The decoder's own words go to the log; the poet reads a sentence.
Error undecodable(const QString& detail) {
    log::warning(QStringLiteral("Imagem não decodificada"), detail);
    return Error(QStringLiteral("Uma imagem do cordel não pôde ser lida: o arquivo está "
                                "corrompido ou não é uma imagem."));
}

// The log gets the raw errorString, while the user's message names the file and uses
// fileErrorText's wording.
Error unreadable(const QFile& file) {
    log::warning(QStringLiteral("Imagem não lida: ") + file.fileName(), file.errorString());
    return Error(QStringLiteral("Não foi possível ler a imagem ") + file.fileName() +
                 QStringLiteral(": ") + fileErrorText(file) + QLatin1Char('.'));
}

} // namespace

// The QBuffer wraps the member m_source.bytes, which is already filled from the moved parameter,
// so it stays valid while the reader uses it in this scope.
PdfImage::PdfImage(Source source, int objectNumber, QByteArray resourceName)
    : m_source(std::move(source)), m_objectNumber(objectNumber),
      m_resourceName(std::move(resourceName)) {
    QBuffer buffer(&m_source.bytes);
    QImageReader reader;
    // An empty file name means the picture is in bytes. Otherwise the reader opens the file
    // itself, and only the header is read here.
    if (m_source.file.isEmpty()) {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    } else {
        reader.setFileName(m_source.file);
    }
    if (!reader.canRead()) {
        throw undecodable(reader.errorString());
    }
    // The format is kept twice over: write decodes with it again, and a value of "jpeg" chooses
    // the JPEG paths there.
    m_format = reader.format();
    QSize size = reader.size();
    if (!size.isValid()) {
        // A format that tells its size only by decoding.
        const QImage whole = reader.read();
        if (whole.isNull()) {
            throw undecodable(reader.errorString());
        }
        size = whole.size();
    } else {
        // The orientation is taken only when the header gives the size. A picture that had to be
        // decoded whole keeps TransformationNone.
        m_transformation = reader.transformation();
    }
    // A zero or negative side is refused, with an empty detail for the log.
    if (size.isEmpty()) {
        throw undecodable(QString());
    }
    // Any transformation that contains the Rotate90 bit swaps the stored size into the upright
    // one. For example, a stored 4000x3000 photo tagged with a 90-degree turn becomes 3000 wide
    // and 4000 high.
    if (m_transformation & QImageIOHandler::TransformationRotate90) {
        size.transpose();
    }
    m_width = size.width();
    m_height = size.height();
}

// Keeps the largest width and the largest height separately across all drawings. Signs are
// dropped, so a mirrored drawing with a negative size counts by its magnitude. Drawings of 100x50
// and then 80x120 leave 100x120.
void PdfImage::noteDrawn(double width, double height) {
    m_drawn = true;
    m_drawnWidth = std::max(m_drawnWidth, std::fabs(width));
    m_drawnHeight = std::max(m_drawnHeight, std::fabs(height));
}

namespace {

// Returns the pixels needed to print `points` at kPrintPixelsPerInch, capped at the picture's own
// pixels and never below one. For 144 points: 144/72*300 = 600, so a picture 400 pixels wide stays
// at 400. The 1e-6 stops a product that lands just above a whole number from costing an extra
// pixel. The min with 1e9 keeps the cast to int in range. A side never drawn (0 points) gives 1.
int printPixels(int own, double points) {
    const double needed = std::ceil(points / 72.0 * PdfImage::kPrintPixelsPerInch - 1e-6);
    return std::clamp(static_cast<int>(std::min(needed, 1e9)), 1, own);
}

} // namespace

int PdfImage::writtenWidth() const {
    return printPixels(m_width, m_drawnWidth);
}

int PdfImage::writtenHeight() const {
    return printPixels(m_height, m_drawnHeight);
}

// Returns the kept bytes, or reads the file again at write time. A file that cannot be opened
// throws a user-facing Error.
QByteArray PdfImage::readSource() const {
    if (m_source.file.isEmpty()) {
        return m_source.bytes;
    }
    QFile file(m_source.file);
    if (!file.open(QIODevice::ReadOnly)) {
        throw unreadable(file);
    }
    return file.readAll();
}

void PdfImage::write(PdfDocument& document) {
    QByteArray encoded = readSource();
    const int width = writtenWidth();
    const int height = writtenHeight();
    // reduce is true when printPixels cuts either side below the picture's own size.
    const bool reduce = width < m_width || height < m_height;
    const bool jpeg = m_format == "jpeg";
    // The original JPEG bytes are reused only when nothing changes and the parsed frame agrees
    // with the size QImageReader saw. In every other case the picture is decoded.
    if (jpeg && !reduce && m_transformation == QImageIOHandler::TransformationNone) {
        const auto frame = jpegFrame(encoded);
        if (frame && frame->embeddable && frame->width == m_width && frame->height == m_height) {
            writeJpeg(document, m_objectNumber, encoded, *frame);
            return;
        }
    }

    // The buffer and reader live in the block below, so the source bytes can be freed right after
    // decoding, before the output copies are built.
    QImage image;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, m_format);
        // Auto-transform makes the decoded image upright, matching width and height, which are
        // upright sizes. The allocation limit is in megabytes; a larger picture makes read() fail,
        // and the failure is thrown.
        reader.setAutoTransform(true);
        reader.setAllocationLimit(kAllocationLimitMb);
        if (reduce) {
            // Scaled while decoding where the format can (JPEG), in its stored orientation.
            QSize stored(width, height);
            // setScaledSize acts before the orientation turn, so the upright target is transposed
            // back for a turned picture. An upright 600x800 of a photo turned by 90 degrees asks
            // for 800x600.
            if (m_transformation & QImageIOHandler::TransformationRotate90) {
                stored.transpose();
            }
            reader.setScaledSize(stored);
        }
        image = reader.read();
        if (image.isNull()) {
            throw undecodable(reader.errorString());
        }
    }
    encoded = QByteArray();
    // Formats that ignore setScaledSize come out at full size, and they are scaled here to exactly
    // width x height.
    if (image.size() != QSize(width, height)) {
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    if (jpeg) {
        // A photo stays a photo: encoded again as JPEG.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(kJpegQuality);
        // A grey image stays grey and gives a one-component JPEG. Anything else is flattened to
        // RGB32, which drops any alpha.
        if (!writer.write(image.format() == QImage::Format_Grayscale8
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32))) {
            log::warning(QStringLiteral("Imagem não codificada"), writer.errorString());
            throw Error(QStringLiteral("Não foi possível preparar uma imagem do cordel."));
        }
        // The new bytes go through the same parser, so the stream's size and colour space come
        // from the frame the encoder actually wrote.
        const auto frame = jpegFrame(bytes);
        if (!frame || !frame->embeddable) {
            throw Error(QStringLiteral("Não foi possível preparar uma imagem do cordel."));
        }
        writeJpeg(document, m_objectNumber, bytes, *frame);
        return;
    }

    // The product is taken in qsizetype so that width times height cannot overflow int.
    const qsizetype pixels = static_cast<qsizetype>(width) * height;
    if (image.format() == QImage::Format_Grayscale8) {
        QByteArray gray(pixels, Qt::Uninitialized);
        for (int y = 0; y < height; ++y) {
            // Rows are copied one by one because scan lines may be padded; the stream wants rows
            // packed at exactly width bytes.
            std::copy_n(image.constScanLine(y), width, gray.data() + qsizetype(y) * width);
        }
        image = QImage();
        document.setStream(m_objectNumber, imageDictionary(width, height, "DeviceGray"), gray);
        return;
    }

    const bool alpha = image.hasAlphaChannel();
    // Straight (not premultiplied) alpha keeps the colour of translucent pixels.
    image = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Holds three bytes per pixel, R then G then B, with rows packed.
    QByteArray rgb(pixels * 3, Qt::Uninitialized);
    QByteArray mask;
    if (alpha) {
        mask.resize(pixels);
    }
    // translucent stays false when every alpha is 255, so a picture that has an alpha channel but
    // is fully opaque gets no mask.
    bool translucent = false;
    char* colour = rgb.data();
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            *colour++ = static_cast<char>(qRed(pixel));
            *colour++ = static_cast<char>(qGreen(pixel));
            *colour++ = static_cast<char>(qBlue(pixel));
        }
        if (alpha) {
            char* a = mask.data() + qsizetype(y) * width;
            for (int x = 0; x < width; ++x) {
                a[x] = static_cast<char>(qAlpha(line[x]));
                translucent = translucent || qAlpha(line[x]) != 255;
            }
        }
    }
    // Frees the converted pixels before the streams are handed to the document; the mask buffer is
    // freed the same way further down.
    image = QImage();

    PdfValue dictionary = imageDictionary(width, height, "DeviceRGB");
    if (translucent) {
        // The mask needs an object number of its own, reserved here, because only the image's
        // number was given in advance. It is a DeviceGray image of the alpha bytes that the colour
        // image refers to through /SMask.
        const int maskObject = document.reserveObject();
        document.setStream(maskObject, imageDictionary(width, height, "DeviceGray"), mask);
        dictionary.set("SMask", PdfValue::reference(maskObject));
    }
    mask = QByteArray();
    document.setStream(m_objectNumber, std::move(dictionary), rgb);
}

} // namespace trovaleza::pdf
