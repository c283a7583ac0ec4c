#pragma once

#include "data/models/capa_linha_model.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace trovaleza {

// One text that an export would print cut: lines that do not fit the box it is drawn in.
struct TextoCortado {
    enum class Pagina { capa, miolo, contraCapa };
    Pagina pagina = Pagina::capa;
    qint64 numero = 0; // the inner page's number (Pagina::miolo)
    // "autor", "titulo", "rodape", "biografia", "contatos", "header" (an inner page's title),
    // "versos" or "bloco" (a text block of a flexible layout).
    QString campo;
    int bloco = 0; // a text block's place among the page's drawn text blocks, from 1
    int linhasFora = 0;

    bool operator==(const TextoCortado&) const = default;
};

// "Contra-capa: a biografia não cabe no espaço (5 linhas ficam de fora)".
QString descreverCorte(const TextoCortado& corte);
QStringList descreverCortes(const std::vector<TextoCortado>& cortes);

// One entry per field (the larger count kept), in the order of the booklet: cover, inner pages,
// back cover.
std::vector<TextoCortado> juntarCortes(std::vector<TextoCortado> cortes);

// The place of a text block among the drawn text blocks of the rows (the first two blocks of
// each row), from 1; 0 when it is not drawn.
int ordemDoBlocoDeTexto(const std::optional<LinhasFlexiveis>& linhas, const QString& id);

} // namespace trovaleza
