#pragma once

#include "data/models/capa_linha_model.h"
#include "data/models/i_pagina_model.h"

#include <QString>

#include <memory>
#include <optional>

namespace trovaleza {

// Every field of the cover, in declaration order, with the defaults a reader takes for a
// missing key. Used to build a CapaModel with designated initializers:
//   std::make_shared<const CapaModel>(CapaFields{.titulo = u"x"_s, .boldTitulo = true})
struct CapaFields {
    // Assigned in place by the editor's text boxes, through the const record.
    mutable QString titulo;
    mutable QString autor;
    mutable QString rodape;
    QString texto; // only read aloud
    std::optional<QString> imagemUrl;
    std::optional<QString> bordaUrl;
    bool imagemExpandida = false;
    double fontSizeTituloMultiplier = 0.08; // fractions of the page height
    double fontSizeAutorMultiplier = 0.035;
    double fontSizeRodapeMultiplier = 0.035;
    double autorOffsetY = 0.0; // fractions of the page height; positive moves up
    double tituloOffsetY = 0.0;
    double imagemOffsetY = 0.0;
    double rodapeOffsetY = 0.0;
    double imagemMargemPercent = 0.0;
    bool mostrarBorda = true;
    bool boldTitulo = false;
    bool boldAutor = false;
    bool boldRodape = false;
    // Read through isBloqueada() on the record (the name is shared with IPaginaModel).
    bool isBloqueada = false;
    QString templateId = QStringLiteral("capa_modelo_1");
    std::optional<json::Json> templateConfig;             // an object, carried as read
    QString tipoDiagramacao = QStringLiteral("classica"); // "classica" or "flexivel"
    std::optional<LinhasFlexiveis> linhasFlexiveis;
};

class CapaModel;
using CapaPtr = std::shared_ptr<const CapaModel>;

// The cover. Held as std::shared_ptr<const CapaModel> and never changed once built, except for
// the mutable titulo, autor and rodape. Fields are read directly: capa->titulo, capa->bordaUrl.
class CapaModel final : public IPaginaModel, public CapaFields {
public:
    CapaModel() = default;
    explicit CapaModel(CapaFields fields) : CapaFields(std::move(fields)) {}

    bool isBloqueada() const override { return CapaFields::isBloqueada; }

    struct Changes {
        std::optional<QString> titulo;
        std::optional<QString> autor;
        std::optional<QString> imagemUrl;
        std::optional<QString> bordaUrl;
        std::optional<double> fontSizeTituloMultiplier;
        std::optional<double> fontSizeAutorMultiplier;
        std::optional<double> fontSizeRodapeMultiplier;
        std::optional<double> autorOffsetY;
        std::optional<double> tituloOffsetY;
        std::optional<double> imagemOffsetY;
        std::optional<double> rodapeOffsetY;
        std::optional<double> imagemMargemPercent;
        std::optional<bool> mostrarBorda;
        std::optional<bool> boldTitulo;
        std::optional<bool> boldAutor;
        std::optional<bool> boldRodape;
        std::optional<bool> isBloqueada;
        std::optional<QString> templateId;
        std::optional<QString> tipoDiagramacao;
        std::optional<LinhasFlexiveis> linhasFlexiveis;
        // True: the copy has no border frame, whatever `bordaUrl` says.
        bool clearBordaUrl = false;
    };
    // A new cover; rodape, texto, imagemExpandida and templateConfig are always carried over.
    // Without `linhasFlexiveis` the copy gets its own copy of every row and block.
    CapaPtr copyWith(const Changes& changes) const;

    json::Json toJson() const;
    // Throws JsonError on a value of the wrong type anywhere in the cover.
    static CapaPtr fromJson(const json::Json& object);
};

} // namespace trovaleza
