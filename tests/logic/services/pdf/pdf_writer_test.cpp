/*
 * Writes real PDF files through PdfDocument, then checks them in the raw bytes and with qpdf,
 * pdffonts, pdfimages and pdfinfo run through the test helpers. The tests cover number formatting,
 * font and picture reuse, font subsetting, the order of the information keys, encryption once
 * PdfStandardEncryption is installed, rejected input, translucent fills and rotated text. Each
 * file is saved with test::writePdf before a tool reads it. The expected tool output must match
 * those tools' column formatting exactly.
 */
#include "core/errors/errors.h"
#include "logic/services/pdf/pdf_document.h"
#include "logic/services/pdf/pdf_font.h"
#include "logic/services/pdf/pdf_layout.h"
#include "logic/services/pdf_standard_encryption.h"
#include "support/pdf_tools.h"
#include "support/test_pictures.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace trovaleza;
using namespace trovaleza::pdf;

namespace {

// A TrueType font from the Debian package fonts-dejavu-core (scripts/setup.sh).
const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// An 8 by 6 single-colour PNG. The translucent one has alpha 128 and so needs a soft mask, while
// the other is fully opaque.
QByteArray png(bool translucent) {
    return test::pngOf(
        QColor::fromRgba(translucent ? qRgba(200, 30, 30, 128) : qRgba(10, 200, 30, 255)), {8, 6});
}

} // namespace

TEST(PdfNumbers, AreLocaleFreeAndShort) {
    // Values are rounded to at most six decimals with trailing zeros cut. Anything that rounds to
    // zero prints as 0 with no sign, and large values are written in full with no exponent.
    const std::vector<std::pair<double, const char*>> cases = {{595.275590551181, "595.275591"},
                                                               {841.8897637795275, "841.889764"},
                                                               {12, "12"},
                                                               {0.5, "0.5"},
                                                               {-2.408, "-2.408"},
                                                               {1e-9, "0"},
                                                               {-1e-9, "0"},
                                                               {1e20, "100000000000000000000"}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(formatNumber(value), QByteArray(expected)) << value;
    }
}

TEST(PdfWriter, WritesStandardAndEmbeddedFontsPicturesOnceAndReadableText) {
    // Builds the same document twice, plain and encrypted. Install comes first, before the
    // information, fonts and pages are added.
    for (const bool protect : {false, true}) {
        PdfDocument document;
        if (protect) {
            PdfStandardEncryption::install(document);
        }
        DocumentInfo info;
        info.title = QStringLiteral("Título");
        info.author = QStringLiteral("Autora");
        info.subject = QStringLiteral("Miolo - Literatura de Cordel");
        info.keywords = QStringLiteral("cordel");
        info.creator = QStringLiteral("Trovaleza");
        info.producer = QStringLiteral("Trovaleza PDF Engine");
        document.setInfo(info);

        const auto dejavu = document.trueTypeFont(test::readFile(kDejaVu));
        // Loading the same bytes again must give back the same font, and the same PNG the same
        // image, so each is stored once.
        EXPECT_EQ(document.trueTypeFont(test::readFile(kDejaVu)), dejavu); // same file, one font
        TextStyle helvetica;
        helvetica.font = document.standardFont(StandardFont::Helvetica);
        helvetica.fontSize = 12;
        TextStyle times = helvetica;
        times.font = document.standardFont(StandardFont::TimesBold);
        TextStyle embedded = helvetica;
        embedded.font = dejavu;
        const auto picture = document.image(png(true));
        EXPECT_EQ(document.image(png(true)), picture);

        // Two pages, each drawing the picture twice, give four draws of one image object.
        for (int page = 0; page < 2; ++page) {
            layoutPage(document, PageFormat::a4(),
                       column({text(QStringLiteral("Padrão çãé"), helvetica),
                               text(QStringLiteral("Negrito"), times),
                               text(QStringLiteral("Embutida ação → ok"), embedded),
                               sized(100, 50, std::make_shared<Image>(picture, BoxFit::Fill)),
                               sized(100, 50, std::make_shared<Image>(picture, BoxFit::Contain))},
                              CrossAxisAlignment::Start));
        }
        const QByteArray bytes = document.save();
        const QString path = test::writePdf(bytes, protect ? QStringLiteral("escrita_protegida.pdf")
                                                           : QStringLiteral("escrita.pdf"));

        // qpdf must exit with 0 and report no syntax or stream errors, for the encrypted file as
        // well.
        const auto check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        EXPECT_TRUE(check.out.contains(QStringLiteral("No syntax or stream encoding errors")));

        const QString fonts = test::runTool(QStringLiteral("pdffonts"), {path}).out;
        const QStringList lines = fonts.split(QLatin1Char('\n'));
        auto lineOf = [&](const QString& name) {
            for (const QString& line : lines) {
                if (line.contains(name)) {
                    return line.simplified();
                }
            }
            return QString();
        };
        // pdffonts' three "no" columns say the standard fonts are not embedded, not subset and
        // have no Unicode map. DejaVu must show "yes" for all three.
        EXPECT_TRUE(lineOf(QStringLiteral("Helvetica "))
                        .startsWith(QStringLiteral("Helvetica Type 1 WinAnsi no no no")))
            << fonts.toStdString();
        EXPECT_TRUE(lineOf(QStringLiteral("Times-Bold"))
                        .startsWith(QStringLiteral("Times-Bold Type 1 WinAnsi no no no")));
        // The embedded subset name carries a six-capital tag before "+", so a pattern is matched
        // instead of a fixed string.
        EXPECT_TRUE(
            QRegularExpression(
                QStringLiteral("^[A-Z]{6}\\+DejaVuSans CID TrueType Identity-H yes yes yes"))
                .match(lineOf(QStringLiteral("DejaVuSans")))
                .hasMatch())
            << fonts.toStdString();

        const QString text1 = test::pdfText(path, 1);
        EXPECT_TRUE(text1.contains(QStringLiteral("Padrão çãé"))) << text1.toStdString();
        EXPECT_TRUE(text1.contains(QStringLiteral("Negrito")));
        EXPECT_TRUE(text1.contains(QStringLiteral("Embutida ação → ok"))) << text1.toStdString();

        // Drawn four times on two pages, written once (plus its alpha mask).
        const QString images =
            test::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).out;
        QSet<QString> objects;
        int draws = 0;
        // Skips the two header lines of pdfimages -list. Field 2 is the type and field 10 the
        // object number, so four "image" rows with one object number mean a single shared stream,
        // and the mask rows are not counted.
        for (const QString& line : images.split(QLatin1Char('\n')).mid(2)) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            if (f.size() > 11 && f[2] == QStringLiteral("image")) {
                ++draws;
                objects.insert(f[10]);
            }
        }
        EXPECT_EQ(draws, 4) << images.toStdString();
        EXPECT_EQ(objects.size(), 1);
        EXPECT_TRUE(images.contains(QStringLiteral("smask")));

        // The font is subset: the whole DejaVu file is over 700 kB.
        EXPECT_LT(bytes.size(), 60000);

        // pdfinfo reports the A4 size and the decrypted title even for the protected file.
        const QString pdfinfo = test::runTool(QStringLiteral("pdfinfo"), {path}).out;
        EXPECT_TRUE(pdfinfo.contains(QStringLiteral("Page size:       595.276 x 841.89 pts (A4)")));
        EXPECT_TRUE(pdfinfo.contains(QStringLiteral("Título")));
        EXPECT_TRUE(pdfinfo.contains(QStringLiteral("Producer:        Trovaleza PDF Engine")));
        // The author's name shows in the raw bytes only when nothing is encrypted.
        EXPECT_EQ(bytes.contains("Autora"), !protect);
    }
}

TEST(PdfWriter, InfoDictionaryKeepsItsOrderAndOpaquePicturesHaveNoMask) {
    PdfDocument document;
    DocumentInfo info;
    info.title = QStringLiteral("T");
    document.setInfo(info);
    // Only the title is set, yet the written dictionary is expected to hold the keys in this fixed
    // order.
    layoutPage(document, PageFormat::a5(),
               sized(10, 10, std::make_shared<Image>(document.image(png(false)))));
    const QByteArray bytes = document.save();
    // Each key is looked up in the raw file, so the checks compare where each one first appears.
    const qsizetype author = bytes.indexOf("/Author");
    EXPECT_LT(author, bytes.indexOf("/Creator"));
    EXPECT_LT(bytes.indexOf("/Creator"), bytes.indexOf("/Title"));
    EXPECT_LT(bytes.indexOf("/Title"), bytes.indexOf("/Subject"));
    EXPECT_LT(bytes.indexOf("/Subject"), bytes.indexOf("/Keywords"));
    EXPECT_LT(bytes.indexOf("/Keywords"), bytes.indexOf("/Producer"));
    EXPECT_LT(bytes.indexOf("/Producer"), bytes.indexOf("/CreationDate"));
    // An opaque picture gets no soft mask, and without install no encryption dictionary is
    // written.
    EXPECT_FALSE(bytes.contains("/SMask"));
    EXPECT_FALSE(bytes.contains("/Encrypt"));
    // A5 is 148 by 210 mm. At 72 points per 25.4 mm that is 419.527559 by 595.275591 once
    // formatted to six decimals.
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 419.527559 595.275591]"));
    const QString path = test::writePdf(bytes, QStringLiteral("a5.pdf"));
    EXPECT_EQ(test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
}

TEST(PdfWriter, RejectsWhatItCannotEmbedOrDecode) {
    PdfDocument document;
    // Bytes that are not a font, an OpenType file with CFF outlines and bytes that are not a
    // picture each throw Error.
    EXPECT_THROW(document.trueTypeFont("not a font"), Error);
    // CFF outlines (OpenType .otf) cannot go into a CIDFontType2.
    EXPECT_THROW(document.trueTypeFont(test::readFile(QStringLiteral(
                     "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"))),
                 Error);
    EXPECT_THROW(document.image("not a picture"), Error);
    // Laying out a page with no widget still leaves a document that qpdf accepts.
    layoutPage(document, PageFormat::a4(), nullptr);
    const QString path = test::writePdf(document.save(), QStringLiteral("vazio.pdf"));
    EXPECT_EQ(test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode, 0);
}

TEST(PdfWriter, TranslucentFillsAndTurnedText) {
    PdfDocument document;
    TextStyle style;
    style.fontSize = 10;
    auto turned =
        std::make_shared<RotatedBox>(1, text(QStringLiteral("Feito com Trovaleza"), style));
    // A stack of a half-transparent red box with a 0.5-point black border, plus the turned text
    // placed 300 down and 2 from the right.
    layoutPage(
        document, PageFormat::a4(),
        std::make_shared<Stack>(Widgets{
            std::make_shared<DecoratedBox>(PdfColor::rgb(255, 0, 0, 128),
                                           BorderSide{PdfColor::black(), 0.5}, sized(100, 100)),
            std::make_shared<Positioned>(Positioned::Place{{}, 300, 2, {}, {}, {}}, turned)}));
    const QByteArray bytes = document.save();
    const QString path = test::writePdf(bytes, QStringLiteral("girado.pdf"));
    const auto check = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    // Alpha 128 out of 255 becomes a graphics state with fill opacity 0.502, since 128 / 255 ≈
    // 0.50196 rounds to three decimals, and the state is named after that value.
    EXPECT_TRUE(bytes.contains("/Ga502 <</Type /ExtGState/ca 0.502>>")) << bytes.toStdString();
    // The turned strip hugs the right edge: its box is as wide as the text is high.
    EXPECT_LT(turned->size().width, 12);
    EXPECT_GT(turned->size().height, 80);
    const double w = PageFormat::a4().width;
    // Text is read only from a 20-point-wide region at the right edge near the 300 offset, so
    // finding "Feito" there shows where the turned strip landed.
    EXPECT_TRUE(test::pdfTextIn(path, 1, w - 20, 290, 20, 120).contains(QStringLiteral("Feito")));
}
