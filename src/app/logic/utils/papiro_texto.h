#pragma once

#include "data/models/cordel_model.h"

#include <QString>
#include <QStringList>

namespace trovaleza::papiro {

// Stanzas per page when the user gives no usable count, and for saves and exports.
inline constexpr int kEstrofesPorPaginaPadrao = 3;

// The continuous text of papiro mode: every inner page's text, trimmed, joined by one blank
// line. Empty pages leave empty pieces (extra blank lines).
QString juntarPaginas(const PaginaList& paginas);

// The stanzas of a papiro text: the pieces between blank lines (a line break, any white space,
// another line break), trimmed, empty ones dropped.
QStringList dividirEstrofes(const QString& texto);

// The page texts for `estrofes`, `estrofesPorPagina` stanzas per page (a count below 1 counts as
// the default); one empty page text when there is no stanza.
QStringList agruparEstrofes(const QStringList& estrofes, int estrofesPorPagina);

// The inner pages that hold `texto`: existing pages keep every field but their text, missing
// ones are new pages with the defaults, pages beyond the text are dropped.
PaginaList aplicarTexto(const PaginaList& paginas, const QString& texto, int estrofesPorPagina);

// The inner pages that hold `texto` without re-splitting what the poet has not asked to: the
// stanzas are poured into the pages as they stand, each page taking as many as it holds now and
// keeping every other field. A page whose stanzas stay the same is kept as it is; pages are never
// dropped (a shorter text leaves the last ones empty); trailing empty pages, then new pages with
// the last page's style, take `estrofesPorPagina` stanzas each of a text that grew.
PaginaList derramarTexto(const PaginaList& paginas, const QString& texto,
                         int estrofesPorPagina = kEstrofesPorPaginaPadrao);

// The count typed in the "Estrofes por Página" field: a whole number of at least 1, else the
// default.
int lerEstrofesPorPagina(const QString& campo);

} // namespace trovaleza::papiro
