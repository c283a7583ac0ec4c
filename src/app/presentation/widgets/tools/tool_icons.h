#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace trovaleza::tool_icons {

// Line icons of the adjustments tools in one colour: "texto", "margens", "paginas", "voz",
// "posicao", "fechar", "voltar", "alinhar_left", "alinhar_center", "alinhar_right",
// "alinhar_justify", "subir", "descer", "play", "pause", "stop", "cadeado", "cadeado_aberto",
// "ajustes", "chave", "lapis", "escudo", "adicionar", "excluir", "layout", "moldura", "menos",
// "mais". An unknown name gives an empty icon.
QIcon icon(const QString& name, const QColor& color);

} // namespace trovaleza::tool_icons
