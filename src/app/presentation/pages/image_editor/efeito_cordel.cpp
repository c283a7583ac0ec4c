#include "presentation/pages/image_editor/efeito_cordel.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace trovaleza::efeito_cordel {

std::optional<QImage> decodificar(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kLimiteAlocacaoMb);
    QImage imagem = reader.read();
    if (imagem.isNull())
        return std::nullopt;
    // Straight alpha: a premultiplied form would zero the colour of transparent pixels.
    return imagem.convertToFormat(QImage::Format_ARGB32);
}

QImage aplicar(const QImage& origem, int limiar, bool fundoTransparente) {
    QImage imagem = origem.format() == QImage::Format_ARGB32
                        ? origem.copy()
                        : origem.convertToFormat(QImage::Format_ARGB32);
    // 299 R + 587 G + 114 B < 1000 T is the brightness rule without rounding errors.
    const int limite = 1000 * limiar;
    const QRgb preto = qRgba(0, 0, 0, 255);
    const QRgb branco = qRgba(255, 255, 255, 255);
    for (int y = 0; y < imagem.height(); ++y) {
        auto* linha = reinterpret_cast<QRgb*>(imagem.scanLine(y));
        for (int x = 0; x < imagem.width(); ++x) {
            const QRgb p = linha[x];
            const int brilho = 299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p);
            if (brilho < limite)
                linha[x] = preto;
            else if (fundoTransparente)
                linha[x] = qRgba(qRed(p), qGreen(p), qBlue(p), 0);
            else
                linha[x] = branco;
        }
    }
    return imagem;
}

QByteArray codificarPng(const QImage& imagem) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(imagem))
        return {};
    return bytes;
}

} // namespace trovaleza::efeito_cordel
