#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace trovaleza {

// Sizes far above any real booklet (a field holds at most a few thousand characters, a booklet a
// few dozen pages): a booklet beyond them is refused whole before anything lays its texts out,
// since laying out megabytes of text keeps the window from answering for minutes.
constexpr qsizetype kMaxCaracteresPorCampo = 100000;
constexpr qsizetype kMaxEntradasPorLista = 10000;
// The whole booklet as stored (projeto.json, UTF-8) holds at most this many bytes; a real one
// holds a few hundred thousand. Thousands of pages near the field limit would otherwise take
// gigabytes of memory and many seconds to read, though each field is within its limit.
constexpr qint64 kMaxBytesDoCordel = 16000000;

// Why the booklet object of projeto.json (as read, or as a save is about to write it) goes beyond
// those limits: a phrase naming the first field found as a reader of the booklet says it, such as
//   o título da capa tem 10.485.760 caracteres, e o limite é de 100.000
// (a field no screen names goes by its key: o campo "TemplateConfig" da página 1; no capital, no
// final stop); none when every text and list is within them. Every text of the object is measured,
// keys included, in UTF-16 code units as the screens hold them; values read in their textual form
// (ids and authors of another JSON type) by that text. Linear in the size of the object.
std::optional<QString> excessoNoCordel(const json::Json& booklet);

// Why a booklet stored in `bytes` bytes is too large, as a phrase like the one above:
//   o texto do cordel tem 250.000.000 bytes, e o limite é de 16.000.000 (16 MB)
// none within kMaxBytesDoCordel.
std::optional<QString> excessoNoTamanhoDoCordel(qint64 bytes);

// "10.485.760": a count as a Brazilian reader writes it.
QString formatarContagem(qint64 count);

} // namespace trovaleza
