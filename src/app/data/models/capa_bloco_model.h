#pragma once

#include "core/json/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace trovaleza {

// The kind of a block, read once from its stored text ("texto", "imagem"); a kind this version
// does not know reads as `outro`: no view draws it as a text, nor loads a picture for it.
enum class TipoBloco { texto, imagem, outro };

// The stored text of a kind ("texto", "imagem"), and the kind of a stored text.
QString tipoBlocoTexto(TipoBloco tipo);
TipoBloco tipoBlocoDe(const QString& texto);

class CapaBlocoModel;
using CapaBlocoPtr = std::shared_ptr<const CapaBlocoModel>;

// One block of a flexible cover or back-cover row: a text or a picture.
// Held as std::shared_ptr<const CapaBlocoModel>; every field is fixed once built except `texto`,
// which the flexible view's text box assigns in place through the const record (no new snapshot).
// Built with designated initializers: CapaBlocoModel{.id = ..., .tipo = TipoBloco::imagem, ...}.
class CapaBlocoModel {
public:
    QString id;
    TipoBloco tipo = TipoBloco::texto;
    // The stored kind of a block read as `outro`, written back unchanged.
    QString tipoOutro;
    mutable QString texto;
    double fontSize = 16.0;
    QString textAlign = QStringLiteral("center"); // "left", "center", "right", "justify"
    bool bold = false;
    bool italic = false;
    double lineHeight = 1.1;
    std::optional<QString> imagemUrl;
    std::optional<double> altura; // none: each view uses its own height
    QString fit = QStringLiteral("contain");
    qint64 flex = 1; // share of the row width

    // A new text block with a new "bloco_<µs>_<n>" id, centred, line height 1.1.
    static CapaBlocoPtr novoTexto(const QString& texto, double fontSize);
    // A new picture block with a new id, no picture yet and the given height.
    static CapaBlocoPtr novaImagem(std::optional<double> altura);
    // A new "bloco_<µs>_<n>" id; the counter is per process and thread-safe.
    static QString novoId();

    struct Changes {
        std::optional<double> altura;
        std::optional<bool> bold;
        std::optional<qint64> flex;
        std::optional<double> fontSize;
        std::optional<QString> imagemUrl;
        std::optional<double> lineHeight;
        std::optional<QString> textAlign;
        // True: the copy has no picture, whatever `imagemUrl` says.
        bool clearImagemUrl = false;
    };
    // A new block; keeps id, tipo, texto, italic and fit. An absent change keeps the field.
    CapaBlocoPtr copyWith(const Changes& changes) const;

    // The stored text of this block's kind, an unknown one as it was read.
    QString tipoTexto() const;

    json::Json toJson() const;
    // Throws JsonError on a value of the wrong type.
    static CapaBlocoPtr fromJson(const json::Json& object);
};

} // namespace trovaleza
