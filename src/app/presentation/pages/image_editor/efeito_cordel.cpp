#include "presentation/pages/image_editor/efeito_cordel.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace trovaleza::efeito_cordel {

namespace {

// The picture as the codec gives it, turned upright; null when it cannot be decoded.
QImage ler(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kLimiteAlocacaoMb);
    return reader.read();
}

} // namespace

std::optional<QImage> decodificar(const QByteArray& bytes) {
    QImage imagem = ler(bytes);
    if (imagem.isNull())
        return std::nullopt;
    // Straight alpha: a premultiplied form would zero the colour of transparent pixels.
    imagem.convertTo(QImage::Format_ARGB32);
    return imagem;
}

QImage aplicar(QImage imagem, int limiar, bool fundoTransparente) {
    // The rule reads only the colour channels and writes every pixel, so opaque 32-bit pixels are
    // thresholded where they lie and then read as straight alpha; other formats are converted.
    if (imagem.format() != QImage::Format_RGB32 && imagem.format() != QImage::Format_ARGB32)
        imagem.convertTo(QImage::Format_ARGB32);
    // 299 R + 587 G + 114 B < 1000 T is the brightness rule without rounding errors.
    const int limite = 1000 * limiar;
    const QRgb preto = qRgba(0, 0, 0, 255);
    const QRgb branco = qRgba(255, 255, 255, 255);
    const int largura = imagem.width();
    for (int y = 0; y < imagem.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(imagem.scanLine(y));
        for (int x = 0; x < largura; ++x) {
            const QRgb p = linha[x];
            const int brilho = 299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p);
            if (brilho < limite)
                linha[x] = preto;
            else if (fundoTransparente)
                linha[x] = p & RGB_MASK;
            else
                linha[x] = branco;
        }
    }
    imagem.reinterpretAsFormat(QImage::Format_ARGB32);
    return imagem;
}

QByteArray codificarPng(const QImage& imagem) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Two-tone pictures compress well at zlib's fastest level; the higher ones cost seconds on a
    // camera-sized picture for a few per cent.
    writer.setCompression(1);
    if (!writer.write(imagem))
        return {};
    return bytes;
}

QByteArray xilogravuraPng(const QByteArray& bytes, int limiar, bool fundoTransparente) {
    QImage imagem = ler(bytes);
    if (imagem.isNull())
        return {};
    return codificarPng(aplicar(std::move(imagem), limiar, fundoTransparente));
}

} // namespace trovaleza::efeito_cordel
