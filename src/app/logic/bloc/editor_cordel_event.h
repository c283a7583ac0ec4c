#pragma once

#include "logic/bloc/editor_cordel_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace trovaleza {

// Events of the editor store: plain values, built with designated initializers, e.g.
// `bloc.add(AtualizarEstiloPagina{.indice = 0, .bold = true})`. Inner pages are addressed by
// their inner index (position in `paginas`); the lock toggle uses the global index.
struct EditorCordelEvent {};

// New booklet from the shipped blank package; the fields fill in what the user asked for.
struct InicializarNovoCordel : EditorCordelEvent {
    std::optional<QString> fonteMiolo;
    std::optional<double> pageMarginLeftPercent;
    std::optional<double> pageMarginTopPercent;
    std::optional<QString> titulo;
    std::optional<QStringList> autores;
    std::optional<QString> local;
    std::optional<QString> data;
    std::optional<QString> genero;
};

// Opens a package file as it is.
struct AbrirArquivoCrd : EditorCordelEvent {
    QString arquivo;
};

// Opens a package chosen in the library; a template becomes a new, unsaved booklet.
struct CarregarProjeto : EditorCordelEvent {
    QString arquivo;
    bool comoModelo = false;
};

// Writes `cordel` to the package `arquivo`, with an optional cover thumbnail (PNG).
struct AbrirSalvarCrd : EditorCordelEvent {
    QString arquivo;
    CordelPtr cordel;
    std::optional<QByteArray> thumbnail;
};

// The whole new text of inner page `indice` (continuous typing).
struct AtualizarTextoPagina : EditorCordelEvent {
    int indice = 0;
    QString texto;
};

// Style of inner page `indice`; an absent value keeps the page's.
struct AtualizarEstiloPagina : EditorCordelEvent {
    int indice = 0;
    std::optional<double> fontSize;
    std::optional<QString> textAlign;
    std::optional<bool> bold;
};

// Replaces the whole booklet, exactly as carried.
struct AtualizarCordelTotal : EditorCordelEvent {
    CordelPtr cordel;
};

struct DesfazerEdicao : EditorCordelEvent {};
struct RefazerEdicao : EditorCordelEvent {};

} // namespace trovaleza
