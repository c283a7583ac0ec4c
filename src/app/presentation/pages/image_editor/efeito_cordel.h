#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace trovaleza::efeito_cordel {

// Pixels above this many (at 4 bytes each) are refused when decoding: a picture that large is
// either a mistake or crafted to exhaust memory.
inline constexpr int kLimiteAlocacaoMb = 256;

// The picture in `bytes` in straight-alpha ARGB32 (an alpha channel is added when the format has
// none), turned upright by its orientation data; nothing when the codec cannot decode it.
std::optional<QImage> decodificar(const QByteArray& bytes);

// The woodcut look: a pixel whose brightness (0.299 R + 0.587 G + 0.114 B, computed in whole
// numbers) is below `limiar` becomes opaque black; any other becomes fully transparent (its
// colour kept) with `fundoTransparente`, else opaque white. The pixel's own alpha does not count.
// Gives a straight-alpha ARGB32 picture.
QImage aplicar(QImage imagem, int limiar, bool fundoTransparente);

// PNG bytes of `imagem`; empty when encoding fails.
QByteArray codificarPng(const QImage& imagem);

// The woodcut look of the picture in `bytes` as PNG, the same pixels as `aplicar` gives on
// `decodificar`'s picture, without converting the decoded pixels first; empty when the bytes
// cannot be decoded.
QByteArray xilogravuraPng(const QByteArray& bytes, int limiar, bool fundoTransparente);

} // namespace trovaleza::efeito_cordel
