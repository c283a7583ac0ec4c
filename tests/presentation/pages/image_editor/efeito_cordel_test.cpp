/*
 * Checks the cordel effect's threshold: brightness below the limit becomes opaque black, and the
 * rest becomes opaque white or keeps its colour at zero alpha. Single-pixel cases pin the edges of
 * the threshold and the brightness weights. A JPEG round trip shows pictures without alpha gain
 * transparency through PNG, undecodable bytes give nothing, and reference pictures are matched
 * both by the one-call byte path and by decoding first and thresholding a copy.
 */
#include "presentation/pages/image_editor/efeito_cordel.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace trovaleza {
namespace {

// ARGB32 keeps the alpha given, so a transparent input pixel can be tested.
QImage umPixel(QRgb cor) {
    QImage imagem(1, 1, QImage::Format_ARGB32);
    imagem.setPixel(0, 0, cor);
    return imagem;
}

QRgb depois(QRgb cor, int limiar, bool transparente) {
    return efeito_cordel::aplicar(umPixel(cor), limiar, transparente).pixel(0, 0);
}

TEST(EfeitoCordel, BrightnessBelowTheThresholdIsBlackAndTheRestIsBackground) {
    const QRgb preto = qRgba(0, 0, 0, 255);
    const QRgb branco = qRgba(255, 255, 255, 255);
    struct Caso {
        QRgb cor;
        int limiar;
        bool transparente;
        QRgb esperado;
    };
    // Grey 128 is not below 128, so it is background: with transparency it keeps RGB 128 at alpha
    // 0, without it becomes opaque white.
    const Caso casos[] = {
        // Exactly at the threshold is background, one below is black.
        {qRgb(128, 128, 128), 128, true, qRgba(128, 128, 128, 0)},
        {qRgb(128, 128, 128), 128, false, branco},
        {qRgb(127, 127, 127), 128, false, preto},
        // Threshold 0: everything is background, even black.
        {qRgb(0, 0, 0), 0, false, branco},
        // Threshold 255: everything but pure white is black.
        {qRgb(254, 255, 255), 255, false, preto},
        {qRgb(255, 255, 255), 255, true, qRgba(255, 255, 255, 0)},
        // The pixel's own alpha does not count: transparent black turns opaque black.
        {qRgba(0, 0, 0, 0), 128, true, preto},
        // Pure green: 587 * 255 / 1000 = 149.685 — black at 150, background at 149.
        {qRgb(0, 255, 0), 150, false, preto},
        {qRgb(0, 255, 0), 149, false, branco},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(depois(c.cor, c.limiar, c.transparente), c.esperado)
            << std::hex << c.cor << " at " << std::dec << c.limiar;
    }
}

TEST(EfeitoCordel, JpegWithoutAlphaGetsTransparentLightAreasThroughPng) {
    // RGB32 has no alpha channel; the left four columns are dark and the right four light.
    QImage origem(8, 4, QImage::Format_RGB32);
    origem.fill(qRgb(240, 240, 240));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            origem.setPixel(x, y, qRgb(10, 10, 10));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is lossy, so only pixels far from the threshold are checked: 10 and 240 stay well clear
    // of 128.
    ASSERT_TRUE(QImageWriter(&buffer, "jpeg").write(origem));

    const auto decodificada = efeito_cordel::decodificar(jpeg);
    ASSERT_TRUE(decodificada.has_value());
    // Decoding gives ARGB32 even for a source with no alpha, so transparency can be written into
    // it.
    EXPECT_EQ(decodificada->format(), QImage::Format_ARGB32);
    const QByteArray png =
        efeito_cordel::codificarPng(efeito_cordel::aplicar(*decodificada, 128, true));
    const auto lida = efeito_cordel::decodificar(png);
    ASSERT_TRUE(lida.has_value());
    // Column 7 is in the light half and turns transparent; pixel (1,1) is dark and turns opaque
    // black.
    EXPECT_EQ(qAlpha(lida->pixel(7, 2)), 0);
    EXPECT_EQ(lida->pixel(1, 1), qRgba(0, 0, 0, 255));
}

TEST(EfeitoCordel, UndecodableBytesGiveNothing) {
    EXPECT_FALSE(efeito_cordel::decodificar(QByteArray("not a picture")).has_value());
    EXPECT_FALSE(efeito_cordel::decodificar({}).has_value());
    // The byte-to-PNG path signals an undecodable input with an empty result.
    EXPECT_TRUE(efeito_cordel::xilogravuraPng(QByteArray("not a picture"), 128, true).isEmpty());
}

QByteArray fixture(const QString& name) {
    // The fixtures directory comes from a compile-time macro joined to the file name.
    QFile file(QStringLiteral(TROVALEZA_FIXTURES_DIR "/xilogravura/") + name);
    // EXPECT rather than ASSERT because the function returns a value; a missing file yields empty
    // bytes, which fail later decoding.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// Straight-alpha pixels, the colour of transparent ones included.
void expectSamePixels(const QImage& got, const QImage& want, const QString& what) {
    ASSERT_EQ(got.size(), want.size()) << what.toStdString();
    // Both sides are converted so differing storage formats do not count, and transparent pixels
    // must match in colour too.
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << what.toStdString() << " at " << x << ","
                                                    << y;
}

TEST(EfeitoCordel, OutputKeepsTheReferencePixelsForEachKindOfPicture) {
    // References written by the earlier, convert-then-copy implementation.
    struct Caso {
        QString entrada;
        int limiar;
        bool transparente;
        QString referencia;
    };
    const Caso casos[] = {
        {"opaca.png", 128, true, "opaca_128_transparente.png"},
        {"opaca.png", 90, false, "opaca_90_branco.png"},
        {"translucida.png", 128, true, "translucida_128_transparente.png"},
        {"translucida.png", 90, false, "translucida_90_branco.png"},
        {"cinza.png", 128, true, "cinza_128_transparente.png"},
        {"cinza.png", 90, false, "cinza_90_branco.png"},
        {"foto.jpg", 128, true, "foto_128_transparente.png"},
        {"foto.jpg", 90, false, "foto_90_branco.png"},
    };
    for (const Caso& c : casos) {
        const QByteArray bytes = fixture(c.entrada);
        // A null reference would make the size check pass vacuously for a failed output, so it is
        // rejected first.
        const QImage reference = QImage::fromData(fixture(c.referencia), "PNG");
        ASSERT_FALSE(reference.isNull()) << c.referencia.toStdString();
        const QByteArray png = efeito_cordel::xilogravuraPng(bytes, c.limiar, c.transparente);
        expectSamePixels(QImage::fromData(png, "PNG"), reference, c.referencia);
        // The studio's preview path: decoded once, thresholded on a copy.
        const auto decodificada = efeito_cordel::decodificar(bytes);
        ASSERT_TRUE(decodificada.has_value());
        const QImage direta = efeito_cordel::aplicar(*decodificada, c.limiar, c.transparente);
        EXPECT_EQ(direta.format(), QImage::Format_ARGB32);
        expectSamePixels(direta, reference, c.referencia + " (aplicar)");
        // The decoded picture itself is left as it was.
        expectSamePixels(*decodificada, *efeito_cordel::decodificar(bytes), c.entrada);
    }
}

} // namespace
} // namespace trovaleza
