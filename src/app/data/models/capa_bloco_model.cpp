/*
 * Gives a block of a flexible cover row its kind text, new ids, changed copies and its JSON form.
 * Kinds go from text to enum with tipoBlocoDe and back with tipoBlocoTexto. An unknown kind text
 * is kept in tipoOutro so that toJson writes it back unchanged. New blocks and changed copies are
 * always returned as new shared const records, and fromJson fills a missing key with the same
 * default the member has.
 */
#include "data/models/capa_bloco_model.h"

#include "data/models/model_json_helpers.h"

#include <atomic>
#include <cmath>

namespace trovaleza {

namespace {
// Shared by every thread; the atomic increment keeps two ids made in the same microsecond apart.
std::atomic<qint64> blocoCounter{0};
} // namespace

// `outro` has no text of its own and gives an empty string; tipoTexto uses tipoOutro in its place.
QString tipoBlocoTexto(TipoBloco tipo) {
    switch (tipo) {
    case TipoBloco::texto:
        return QStringLiteral("texto");
    case TipoBloco::imagem:
        return QStringLiteral("imagem");
    case TipoBloco::outro:
        break;
    }
    return QString();
}

TipoBloco tipoBlocoDe(const QString& texto) {
    if (texto == QLatin1String("texto"))
        return TipoBloco::texto;
    if (texto == QLatin1String("imagem"))
        return TipoBloco::imagem;
    return TipoBloco::outro;
}

QString CapaBlocoModel::tipoTexto() const {
    return tipo == TipoBloco::outro ? tipoOutro : tipoBlocoTexto(tipo);
}

// Example: the seventh block made in the process gets "bloco_<microseconds>_7".
QString CapaBlocoModel::novoId() {
    const qint64 n = ++blocoCounter;
    return QStringLiteral("bloco_%1_%2").arg(model_json::nowMicros()).arg(n);
}

CapaBlocoPtr CapaBlocoModel::novoTexto(const QString& texto, double fontSize) {
    return std::make_shared<const CapaBlocoModel>(CapaBlocoModel{
        .id = novoId(),
        .tipo = TipoBloco::texto,
        .texto = texto,
        .fontSize = fontSize,
    });
}

// The picture block has no text; fontSize is set to the member default anyway.
CapaBlocoPtr CapaBlocoModel::novaImagem(std::optional<double> altura) {
    return std::make_shared<const CapaBlocoModel>(CapaBlocoModel{
        .id = novoId(),
        .tipo = TipoBloco::imagem,
        .fontSize = 16.0,
        .altura = altura,
    });
}

// The copy starts as the whole block, so every field with no matching change, texto included, is
// carried over.
CapaBlocoPtr CapaBlocoModel::copyWith(const Changes& c) const {
    CapaBlocoModel copy = *this;
    // A height can be set through Changes but not removed.
    if (c.altura)
        copy.altura = c.altura;
    model_json::apply(copy.bold, c.bold);
    model_json::apply(copy.flex, c.flex);
    model_json::apply(copy.fontSize, c.fontSize);
    if (c.imagemUrl)
        copy.imagemUrl = c.imagemUrl;
    model_json::apply(copy.lineHeight, c.lineHeight);
    model_json::apply(copy.textAlign, c.textAlign);
    // Applied after imagemUrl, so clearing wins when both are given.
    if (c.clearImagemUrl)
        copy.imagemUrl.reset();
    return std::make_shared<const CapaBlocoModel>(std::move(copy));
}

json::Json CapaBlocoModel::toJson() const {
    json::Json o = json::Json::object();
    o["Id"] = json::text(id);
    o["Tipo"] = json::text(tipoTexto());
    o["Texto"] = json::text(texto);
    o["FontSize"] = json::real(fontSize, 16.0, "FontSize");
    o["TextAlign"] = json::text(textAlign);
    o["Bold"] = bold;
    o["Italic"] = italic;
    o["LineHeight"] = json::real(lineHeight, 1.1, "LineHeight");
    o["ImagemUrl"] = json::text(imagemUrl);
    // No height (and a height that is not a finite number) is written as null, which reads as none.
    o["Altura"] = altura && std::isfinite(*altura) ? json::Json(*altura) : json::Json(nullptr);
    o["Fit"] = json::text(fit);
    o["Flex"] = flex;
    return o;
}

// A missing Tipo reads as "texto". Each other missing key takes the member's default, so a block
// written and read back keeps its values.
CapaBlocoPtr CapaBlocoModel::fromJson(const json::Json& o) {
    json::requireObject(o, "Blocos");
    const QString tipo = json::getString(o, "Tipo", QStringLiteral("texto"));
    const TipoBloco kind = tipoBlocoDe(tipo);
    return std::make_shared<const CapaBlocoModel>(CapaBlocoModel{
        .id = model_json::readId(o, "Id"),
        .tipo = kind,
        .tipoOutro = kind == TipoBloco::outro ? tipo : QString(),
        .texto = json::getString(o, "Texto", QString()),
        .fontSize = json::getReal(o, "FontSize", 16.0),
        .textAlign = json::getString(o, "TextAlign", QStringLiteral("center")),
        .bold = json::getBool(o, "Bold", false),
        .italic = json::getBool(o, "Italic", false),
        .lineHeight = json::getReal(o, "LineHeight", 1.1),
        .imagemUrl = model_json::readPicturePath(o, "ImagemUrl"),
        .altura = json::optReal(o, "Altura"),
        .fit = json::getString(o, "Fit", QStringLiteral("contain")),
        .flex = json::getInt(o, "Flex", 1),
    });
}

} // namespace trovaleza
