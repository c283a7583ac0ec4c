/*
 * Tests how PdfDocument embeds pictures and how it writes its output. Small JPEGs are copied
 * through byte for byte, large photos are brought down to print resolution, and a picture drawn
 * twice is written once. PNGs keep their exact pixels and get a soft mask only when translucent,
 * and EXIF orientation is applied. Each test lays out a page with layoutPage and saves it. The
 * file is then examined with qpdf --check for structure and pdfimages to list and extract the
 * embedded images. The last test covers writing straight to a device and the errors raised when
 * the device or a picture file fails.
 */
#include "core/errors/errors.h"
#include "logic/services/pdf/pdf_document.h"
#include "logic/services/pdf/pdf_image.h"
#include "logic/services/pdf/pdf_layout.h"
#include "logic/services/pdf_standard_encryption.h"
#include "support/pdf_tools.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace trovaleza::pdf;

namespace {

// One line of `pdfimages -list`.
struct Listed {
    int page = 0;
    QString type;
    int width = 0;
    int height = 0;
    QString color;
    QString encoding;
    int object = 0;
    int xPpi = 0;
    int yPpi = 0;
};

// Skips the two header lines of pdfimages -list and collapses the runs of spaces. It then reads
// columns by their fixed order: page 0, type 2, width 3, height 4, colour 5, encoding 8, object
// 10, and x/y ppi 12 and 13. Lines with fewer than 14 fields, such as the trailing empty one, are
// ignored.
std::vector<Listed> listImages(const QString& path) {
    const auto result = test::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    std::vector<Listed> rows;
    for (const QString& line : result.out.split(QLatin1Char('\n')).mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 14) {
            continue;
        }
        rows.push_back({f[0].toInt(), f[2], f[3].toInt(), f[4].toInt(), f[5], f[8], f[10].toInt(),
                        f[12].toInt(), f[13].toInt()});
    }
    return rows;
}

void expectValid(const QString& path) {
    const auto check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

// A quality of -1 leaves the writer's default. A failed write is reported but still returns
// whatever bytes were produced.
QByteArray encode(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// A photo-like picture: smooth colour gradients, so that JPEG sizes are realistic.
QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Red rises across the width and green down the height, while blue wraps every 256
            // steps of x+y. For example, on a 120x80 picture pixel (60,40) is (127,127,100).
            line[x] = qRgb(x * 255 / width, y * 255 / height, (x + y) % 256);
        }
    }
    return image;
}

// The same JPEG with an EXIF block saying "turn 90 degrees clockwise to show".
QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation) {
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    tiff.append(QByteArray("\0\x01", 2));                   // one entry
    tiff.append(QByteArray("\x01\x12\0\x03\0\0\0\x01", 8)); // Orientation, SHORT, 1
    tiff.append(static_cast<char>(orientation >> 8));
    tiff.append(static_cast<char>(orientation & 0xFF));
    tiff.append(QByteArray("\0\0\0\0\0\0", 6)); // padding, no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1");
    // The JPEG segment length counts its own two bytes plus the payload and is written high byte
    // first. Here the payload is 6 + 26 = 32 bytes, so the length is 34.
    const int length = static_cast<int>(payload.size()) + 2;
    segment.append(static_cast<char>(length >> 8));
    segment.append(static_cast<char>(length & 0xFF));
    segment.append(payload);
    // The segment goes in right after the two-byte start-of-image marker, ahead of the encoder's
    // own segments.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Draws each picture at its size (points) on one A4 page, top to bottom.
QByteArray pageWith(const std::vector<std::pair<std::shared_ptr<PdfImage>, Size>>& pictures,
                    PdfDocument& document) {
    Widgets children;
    for (const auto& [picture, size] : pictures) {
        // BoxFit::Fill makes the drawn size exactly the given points, which the resolution checks
        // depend on.
        children.push_back(
            sized(size.width, size.height, std::make_shared<Image>(picture, BoxFit::Fill)));
    }
    layoutPage(document, PageFormat::a4(),
               column(std::move(children), CrossAxisAlignment::Start, MainAxisSize::Max));
    return document.save();
}

} // namespace

// Unprotected, the JPEG bytes appear verbatim in the PDF. Encryption changes the stored bytes, so
// contains turns false, yet pdfimages still extracts the original after decrypting. A greyscale
// JPEG is reported as gray.
TEST(PdfImages, SmallJpegKeepsItsOwnBytesProtectedOrNot) {
    const QByteArray colour = encode(photo(120, 80), "jpeg", 85);
    const QByteArray grey =
        encode(photo(120, 80).convertToFormat(QImage::Format_Grayscale8), "jpeg", 85);
    // (picture, protected, colour space shown by pdfimages)
    const std::vector<std::tuple<QByteArray, bool, QString>> cases = {
        {colour, false, QStringLiteral("rgb")},
        {colour, true, QStringLiteral("rgb")},
        {grey, false, QStringLiteral("gray")}};
    QTemporaryDir folder;
    int n = 0;
    for (const auto& [jpeg, protect, space] : cases) {
        const QString name = QStringLiteral("jpeg_%1").arg(n++);
        PdfDocument document;
        if (protect) {
            PdfStandardEncryption::install(document);
        }
        const QByteArray bytes = pageWith({{document.image(jpeg), {200, 133}}}, document);
        EXPECT_EQ(bytes.contains(jpeg), !protect);
        const QString path = test::writePdf(bytes, name + QStringLiteral(".pdf"));
        expectValid(path);
        const auto rows = listImages(path);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].encoding, QStringLiteral("jpeg"));
        EXPECT_EQ(rows[0].color, space);
        EXPECT_EQ(rows[0].width, 120);
        // The stream is the file itself, byte for byte (decrypted when protected).
        const QString prefix = folder.filePath(name);
        EXPECT_EQ(test::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), path, prefix})
                      .exitCode,
                  0);
        // pdfimages -j names the first extracted image prefix-000.jpg.
        EXPECT_EQ(test::readFile(prefix + QStringLiteral("-000.jpg")), jpeg) << name.toStdString();
    }
}

TEST(PdfImages, LargePhotoInAQuarterComesOutAtPrintResolution) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("foto.jpg"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const QByteArray jpeg = encode(photo(4000, 3000), "jpeg", 90);
    out.write(jpeg);
    out.close();

    PdfDocument document;
    const auto picture = document.imageFile(file);
    EXPECT_EQ(picture->pixelWidth(), 4000);
    // Contained in one quarter of the A4 sheet.
    const PageFormat a4 = PageFormat::a4();
    // The picture goes in half the page width and half the page height. A half-width of about 298
    // points is 4.13 inches, so about 300 ppi means roughly 1240 pixels across in place of 4000.
    layoutPage(document, a4, sized(a4.width / 2, a4.height / 2, std::make_shared<Image>(picture)));
    const QByteArray bytes = document.save();
    const QString path = test::writePdf(bytes, QStringLiteral("foto_quarto.pdf"));
    expectValid(path);
    const auto rows = listImages(path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].xPpi, 300, 1);
    EXPECT_NEAR(rows[0].yPpi, 300, 1);
    EXPECT_EQ(rows[0].encoding, QStringLiteral("jpeg"));
    // A PDF smaller than the source JPEG shows the pixels were reduced, not copied. The encoding
    // check shows they stay JPEG.
    EXPECT_LT(bytes.size(), jpeg.size());
}

TEST(PdfImages, PictureDrawnTwiceIsWrittenOnceForTheLargerDrawing) {
    const QByteArray jpeg = encode(photo(2000, 1500), "jpeg", 80);
    PdfDocument document;
    // The second document.image call with the same bytes resolves to the same image object, so
    // both rows share an object number.
    const auto picture = document.image(jpeg);
    // 1 and 2 inches wide: 300 and 600 pixels.
    const QString path = test::writePdf(
        pageWith({{picture, {72, 54}}, {document.image(jpeg), {144, 108}}}, document),
        QStringLiteral("duas_vezes.pdf"));
    expectValid(path);
    const auto rows = listImages(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].object, rows[1].object);
    // The width is 600, not 300, so the one stored copy matches the larger drawing: 2 inches at
    // 300 ppi. The 450 height keeps the 4:3 ratio.
    EXPECT_EQ(rows[0].width, 600);
    EXPECT_EQ(rows[0].height, 450);
}

TEST(PdfImages, LosslessPicturesKeepTheirPixelsAndAMaskOnlyWhenTranslucent) {
    // Every pixel different, a few of them translucent.
    QImage original(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Column x=4 has alpha 100, and every other pixel is opaque. For example, pixel (4,3)
            // is (200,180,95,100).
            original.setPixel(x, y, qRgba(x * 50, y * 60, 255 - x * 40, x == 4 ? 100 : 255));
        }
    }
    QTemporaryDir folder;
    for (const bool translucent : {true, false}) {
        QImage picture = original;
        if (!translucent) {
            // Converting to RGB32 drops the alpha channel, so this variant must come out with no
            // mask.
            picture = picture.convertToFormat(QImage::Format_RGB32);
        }
        PdfDocument document;
        const QByteArray bytes =
            pageWith({{document.image(encode(picture, "png")), {300, 240}}}, document);
        const QString path = test::writePdf(bytes, translucent ? QStringLiteral("png_mascara.pdf")
                                                               : QStringLiteral("png.pdf"));
        expectValid(path);
        const auto rows = listImages(path);
        ASSERT_EQ(rows.size(), translucent ? 2u : 1u);
        // pdfimages reports "image" for pixel data that is not JPEG, which shows the PNG was not
        // turned into lossy JPEG.
        EXPECT_EQ(rows[0].encoding, QStringLiteral("image"));
        if (translucent) {
            EXPECT_EQ(rows[1].type, QStringLiteral("smask"));
        }
        const QString prefix =
            folder.filePath(translucent ? QStringLiteral("t") : QStringLiteral("o"));
        ASSERT_EQ(test::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), path, prefix})
                      .exitCode,
                  0);
        const QImage colour(prefix + QStringLiteral("-000.png"));
        ASSERT_EQ(colour.size(), original.size());
        // When there is a mask it is the second extracted image, -001.png.
        const QImage mask = translucent ? QImage(prefix + QStringLiteral("-001.png")) : QImage();
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                const QRgb want = original.pixel(x, y);
                // Only RGB is compared, because the colour image carries no alpha. Alpha is
                // checked against the mask's grey level instead.
                EXPECT_EQ(colour.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
                if (translucent) {
                    EXPECT_EQ(qGray(mask.pixel(x, y)), qAlpha(want)) << x << "," << y;
                }
            }
        }
    }
}

TEST(PdfImages, ExifTurnedJpegPrintsUpright) {
    // Stored landscape, red left half and blue right half; the camera says "turn clockwise",
    // which brings the red half to the top of a portrait picture.
    QImage stored(60, 40, QImage::Format_RGB32);
    // The picture starts all blue, then the left 30 of its 60 columns are painted red.
    stored.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 30; ++x) {
            stored.setPixel(x, y, qRgb(255, 0, 0));
        }
    }
    // Orientation 6 is the clockwise turn. The high quality keeps the colours well inside the 200
    // and 60 thresholds checked below.
    const QByteArray jpeg = withExifOrientation(encode(stored, "jpeg", 95), 6);
    PdfDocument document;
    const auto picture = document.image(jpeg);
    // The document reports the picture already turned: 40 wide and 60 tall.
    EXPECT_EQ(picture->pixelWidth(), 40);
    EXPECT_EQ(picture->pixelHeight(), 60);
    const QString path =
        test::writePdf(pageWith({{picture, {40, 60}}}, document), QStringLiteral("exif.pdf"));
    expectValid(path);
    const auto rows = listImages(path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].width, 40);
    EXPECT_EQ(rows[0].height, 60);
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("e"));
    ASSERT_EQ(
        test::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), path, prefix}).exitCode,
        0);
    const QImage shown(prefix + QStringLiteral("-000.png"));
    ASSERT_EQ(shown.size(), QSize(40, 60));
    // Point (20,5) near the top must be red, and point (20,55) near the bottom must be blue.
    EXPECT_GT(qRed(shown.pixel(20, 5)), 200);
    EXPECT_LT(qBlue(shown.pixel(20, 5)), 60);
    EXPECT_GT(qBlue(shown.pixel(20, 55)), 200);
}

TEST(PdfImages, DocumentWritesToItsDeviceAsItGoesAndReportsAFailingOne) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saida.pdf"));
    {
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        PdfDocument document(&file);
        TextStyle style;
        layoutPage(document, PageFormat::a5(), text(QStringLiteral("Primeira"), style));
        // The page is in the file before the document is finished.
        EXPECT_GT(file.pos(), 100);
        // With a device, each page is written as soon as it is laid out, and size() tracks the
        // bytes written so far.
        EXPECT_EQ(file.pos(), document.size());
        layoutPage(document, PageFormat::a5(), text(QStringLiteral("Segunda"), style));
        // When writing to a device, save returns no bytes; the content is already in the file.
        EXPECT_TRUE(document.save().isEmpty());
        EXPECT_TRUE(file.commit());
    }
    expectValid(path);
    // Reads the text of page 2 to show the second page reached the committed file.
    EXPECT_TRUE(test::pdfText(path, 2).contains(QStringLiteral("Segunda")));

    // A device that takes no bytes fails the document with an error, never silently.
    QFile readOnly(path);
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    try {
        // Constructing on a device that is open only for reading throws at once, with the message
        // prefix checked below.
        PdfDocument refused(&readOnly);
        ADD_FAILURE() << "a read-only device took the file";
    } catch (const Error& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Não foi possível gravar o PDF: ")))
            << error.message().toStdString();
        EXPECT_FALSE(error.message().contains(QStringLiteral("ReadOnly")));
    }

    // A picture file that disappears before the document is finished fails it.
    const QString picture = folder.filePath(QStringLiteral("some.png"));
    ASSERT_TRUE(photo(10, 10).save(picture));
    PdfDocument document;
    const auto image = document.imageFile(picture);
    layoutPage(document, PageFormat::a5(), sized(10, 10, std::make_shared<Image>(image)));
    QFile::remove(picture);
    // The picture is read from disk only when the document is finished, so removing it first makes
    // finish throw. A second call throws as well, and so does adding the missing file again.
    EXPECT_THROW(document.finish(), Error);
    EXPECT_THROW(document.finish(), Error);
    EXPECT_THROW(document.imageFile(picture), Error);
}
