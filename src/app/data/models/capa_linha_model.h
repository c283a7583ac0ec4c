#pragma once

#include "data/models/capa_bloco_model.h"

#include <QList>

namespace trovaleza {

class CapaLinhaModel;
using CapaLinhaPtr = std::shared_ptr<const CapaLinhaModel>;
// The rows of a flexible cover or back cover, top to bottom.
using LinhasFlexiveis = QList<CapaLinhaPtr>;

// One row of a flexible layout: one or two blocks side by side. Immutable once built; shared as
// std::shared_ptr<const CapaLinhaModel>.
class CapaLinhaModel {
public:
    QString id;
    QList<CapaBlocoPtr> blocos;       // left to right
    double espacamentoVertical = 2.0; // space below the row

    // A new row with a new "linha_<µs>_<n>" id holding one block / two blocks in the given order.
    static CapaLinhaPtr simples(CapaBlocoPtr bloco);
    static CapaLinhaPtr dupla(CapaBlocoPtr primeiro, CapaBlocoPtr segundo);
    // A new "linha_<µs>_<n>" id; the counter is per process and thread-safe.
    static QString novoId();

    struct Changes {
        std::optional<QList<CapaBlocoPtr>> blocos;
        std::optional<double> espacamentoVertical;
    };
    // A new row with the same id. Without `blocos` it holds a copy of every block, so a copied
    // row never shares blocks (whose text is written in place) with its source.
    CapaLinhaPtr copyWith(const Changes& changes) const;

    json::Json toJson() const;
    // Throws JsonError on a value of the wrong type (or a block entry that is not an object).
    static CapaLinhaPtr fromJson(const json::Json& object);

    // A copy of every row (see copyWith), for the covers' own copies.
    static LinhasFlexiveis deepCopy(const LinhasFlexiveis& linhas);
    // The covers' copyWith rule for their rows: `change` replaces them; without it the copy gets
    // its own copy of every row.
    static std::optional<LinhasFlexiveis> copyRows(const std::optional<LinhasFlexiveis>& linhas,
                                                   const std::optional<LinhasFlexiveis>& change);
    static json::Json toJson(const LinhasFlexiveis& linhas);
    // The rows as toJson writes them, or null when there are none.
    static json::Json toJsonOrNull(const std::optional<LinhasFlexiveis>& linhas);
    // Reads the "LinhasFlexiveis" array under `key`: none when missing or null.
    static std::optional<LinhasFlexiveis> readList(const json::Json& object, std::string_view key);
};

} // namespace trovaleza
