#pragma once

#include "core/json/json.h"
#include "data/models/i_pagina_model.h"

#include <QString>

#include <memory>
#include <optional>

namespace trovaleza {

// Every field of an inner page, in declaration order, with the reader's defaults (which are
// also what a page built by the editor takes for each field it does not set).
struct PaginaFields {
    qint64 numeroPagina = 0; // the number shown on the page
    QString conteudo;        // second copy of the text, written together with texto
    QString texto;           // verses; stanzas separated by blank lines
    double fontSize = 18.0;
    QString textAlign = QStringLiteral("justify");
    bool bold = false;
    // Read through isBloqueada() on the record (the name is shared with IPaginaModel).
    bool isBloqueada = false;
    QString templateId = QStringLiteral("pagina_modelo_1");
    std::optional<json::Json> templateConfig; // an object, carried as read
    std::optional<QString> tituloPagina;      // header: title and author lines, "\n" between
    std::optional<QString> autorPagina;       // only in files of an older form
    std::optional<QString> imagemUrl;
    double headerFontSizeMultiplier = 1.0;
};

class PaginaModel;
using PaginaPtr = std::shared_ptr<const PaginaModel>;

// One inner page. Held as std::shared_ptr<const PaginaModel>; never changed once built.
class PaginaModel final : public IPaginaModel, public PaginaFields {
public:
    PaginaModel() = default;
    explicit PaginaModel(PaginaFields fields) : PaginaFields(std::move(fields)) {}

    bool isBloqueada() const override { return PaginaFields::isBloqueada; }

    struct Changes {
        std::optional<qint64> numeroPagina;
        std::optional<QString> conteudo;
        std::optional<QString> texto;
        std::optional<double> fontSize;
        std::optional<QString> textAlign;
        std::optional<bool> bold;
        std::optional<bool> isBloqueada;
        std::optional<QString> templateId;
        std::optional<QString> tituloPagina;
        std::optional<QString> imagemUrl;
        std::optional<double> headerFontSizeMultiplier;
    };
    // A new page; templateConfig and autorPagina are always carried over.
    PaginaPtr copyWith(const Changes& changes) const;

    json::Json toJson() const;
    // Throws JsonError on a value of the wrong type. A page of the older form (a non-empty
    // "AutorPagina" beside a "TituloPagina") reads its author as the header's second line.
    static PaginaPtr fromJson(const json::Json& object);
};

} // namespace trovaleza
