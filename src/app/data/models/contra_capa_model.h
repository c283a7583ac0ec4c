#pragma once

#include "data/models/capa_linha_model.h"
#include "data/models/i_pagina_model.h"

#include <QString>

#include <memory>
#include <optional>

namespace trovaleza {

// Every field of the back cover, in declaration order, with the reader's defaults.
struct ContraCapaFields {
    qint64 numero = 1; // page number: inner-page count + 1 when read; never stored
    // Assigned in place by the editor's text boxes, through the const record.
    mutable QString biografia;
    mutable QString contatos;
    std::optional<QString> imagemLogoUrl;
    std::optional<QString> imagensApoioUrl;
    std::optional<QString> bordaUrl;
    double biografiaFontSize = 10.0;
    QString biografiaTextAlign = QStringLiteral("justify");
    double contatosFontSize = 10.0;
    QString contatosTextAlign = QStringLiteral("left");
    double biografiaOffsetY = 0.0; // fractions of the page height; positive moves up
    double logoOffsetY = 0.0;
    double imagensApoioOffsetY = 0.0;
    double contatosOffsetY = 0.0;
    bool mostrarBorda = true;
    bool boldBiografia = false;
    bool boldContatos = false;
    // Read through isBloqueada() on the record (the name is shared with IPaginaModel).
    bool isBloqueada = false;
    QString templateId = QStringLiteral("contracapa_modelo_1");
    std::optional<json::Json> templateConfig;             // an object, carried as read
    QString tipoDiagramacao = QStringLiteral("classica"); // "classica" or "flexivel"
    std::optional<LinhasFlexiveis> linhasFlexiveis;
};

class ContraCapaModel;
using ContraCapaPtr = std::shared_ptr<const ContraCapaModel>;

// The back cover. Held as std::shared_ptr<const ContraCapaModel>; fixed once built except for
// the mutable biografia and contatos.
class ContraCapaModel final : public IPaginaModel, public ContraCapaFields {
public:
    ContraCapaModel() = default;
    explicit ContraCapaModel(ContraCapaFields fields) : ContraCapaFields(std::move(fields)) {}

    bool isBloqueada() const override { return ContraCapaFields::isBloqueada; }

    struct Changes {
        std::optional<QString> imagemLogoUrl;
        std::optional<QString> imagensApoioUrl;
        std::optional<QString> bordaUrl;
        std::optional<double> biografiaFontSize;
        std::optional<QString> biografiaTextAlign;
        std::optional<double> contatosFontSize;
        std::optional<QString> contatosTextAlign;
        std::optional<double> biografiaOffsetY;
        std::optional<double> logoOffsetY;
        std::optional<double> imagensApoioOffsetY;
        std::optional<double> contatosOffsetY;
        std::optional<bool> mostrarBorda;
        std::optional<bool> boldBiografia;
        std::optional<bool> boldContatos;
        std::optional<bool> isBloqueada;
        std::optional<QString> templateId;
        std::optional<QString> tipoDiagramacao;
        std::optional<LinhasFlexiveis> linhasFlexiveis;
        // True: the copy has no border frame, whatever `bordaUrl` says.
        bool clearBordaUrl = false;
    };
    // A new back cover; numero, biografia, contatos and templateConfig are always carried over.
    // Without `linhasFlexiveis` the copy gets its own copy of every row and block.
    ContraCapaPtr copyWith(const Changes& changes) const;

    // `numero` is not written.
    json::Json toJson() const;
    // Throws JsonError on a value of the wrong type anywhere in the back cover.
    static ContraCapaPtr fromJson(const json::Json& object, qint64 numero);
};

} // namespace trovaleza
