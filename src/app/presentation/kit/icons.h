#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace trovaleza::icons {

// The program's line icons on a 24 x 24 grid, one table for every screen.
//
// Outlined icons drawn crisp at any size: "home", "folder", "folder_open", "edit", "settings",
// "info", "add_circle", "remove_circle", "history", "book", "chevron_right", "error",
// "gamepad"; the adjustments tools' "texto", "margens", "paginas", "voz", "posicao", "fechar",
// "voltar", "alinhar_left", "alinhar_center", "alinhar_right", "alinhar_justify", "subir",
// "descer", "play", "pause", "stop", "cadeado", "cadeado_aberto", "ajustes", "chave", "lapis",
// "escudo", "adicionar", "excluir", "layout", "moldura", "menos", "mais". An invalid colour draws in the scheme's muted text colour; an unknown name gives
// an empty icon.
QIcon get(const QString& name, const QColor& color = QColor());

// The dialogs' stroked icons, drawn at `size` and twice that for dense screens: "lock",
// "lock_open", "shield", "edit", "copy", "eye", "eye_off", "check_circle", "circle", "block",
// "add_photo", "text", "image", "split", "delete", "up", "down", "plus", "minus", "book",
// "notes", "square", "swap", and the title bars' "back", "check" and "save" (a heavier line).
// An unknown name gives a transparent icon.
QIcon line(const QString& name, const QColor& color, int size = 24);

// The editor's bar and menu icons from the same drawings as line(), in `normal` and in `disabled`
// so that both states follow the bar's palette: "abrir", "salvar", "salvar_como", "desfazer",
// "refazer", "imprimir", "seta", "mais", "papiro", "paginas", "formulario", "ajustes", "livro",
// "pdf", "cadeado", "cadeado_aberto", "zoom_mais", "zoom_menos", "zoom_restaurar",
// "mais_grande". An unknown name draws nothing.
QIcon bar(const QString& name, const QColor& normal, const QColor& disabled, int size = 20);
// The print button's icon: the glyph, a gap of 2, and a small drop-down arrow.
QIcon barWithArrow(const QString& name, const QColor& normal, const QColor& disabled,
                   int size = 20);

} // namespace trovaleza::icons
