#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace trovaleza::editor_icons {

// Line icons of the editor's bars and menus, drawn at any size in the given colours so that
// enabled and disabled states follow the bar's palette. Names: "abrir", "salvar", "salvar_como",
// "desfazer", "refazer", "imprimir", "seta", "mais", "papiro", "paginas", "formulario",
// "ajustes", "livro", "pdf", "cadeado", "cadeado_aberto", "zoom_mais", "zoom_menos",
// "zoom_restaurar", "mais_grande". An unknown name draws nothing.
QIcon icon(const QString& name, const QColor& normal, const QColor& disabled, int size = 20);

// The print button's icon: the printer, a gap of 2, and a small drop-down arrow.
QIcon iconWithArrow(const QString& name, const QColor& normal, const QColor& disabled,
                    int size = 20);

} // namespace trovaleza::editor_icons
