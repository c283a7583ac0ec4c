#pragma once

// Small booklets and inner pages for tests.

#include "data/models/cordel_model.h"
#include "data/models/pagina_model.h"

#include <QString>

#include <functional>
#include <memory>

namespace trovaleza::test {

// An inner page with exactly these fields.
inline PaginaPtr pagina(PaginaFields fields) {
    return std::make_shared<const PaginaModel>(std::move(fields));
}

// Inner page `numero` holding `texto` as both its text and its content; the other fields
// come from `extra`.
inline PaginaPtr pagina(int numero, const QString& texto, PaginaFields extra = {}) {
    extra.numeroPagina = numero;
    extra.texto = texto;
    extra.conteudo = texto;
    return pagina(std::move(extra));
}

// Inner page `numero` with two verses that name it: "Verso <n> primeiro\nVerso <n> segundo".
inline PaginaPtr paginaNumerada(int numero) {
    return pagina(numero, QStringLiteral("Verso %1 primeiro\nVerso %1 segundo").arg(numero));
}

// Inner pages 1..n, each made by `page` from its number.
inline std::shared_ptr<const PaginaList>
paginas(int n, const std::function<PaginaPtr(int)>& page = paginaNumerada) {
    PaginaList list;
    for (int k = 1; k <= n; ++k)
        list.append(page(k));
    return std::make_shared<const PaginaList>(std::move(list));
}

// The empty booklet (CordelModel::vazio()) with these inner pages.
inline CordelModel folheto(PaginaList list) {
    CordelModel cordel = CordelModel::vazio();
    cordel.paginas = std::make_shared<const PaginaList>(std::move(list));
    return cordel;
}

// The empty booklet (CordelModel::vazio()) with inner pages 1..n, each made by `page`.
inline CordelModel folheto(int n, const std::function<PaginaPtr(int)>& page = paginaNumerada) {
    CordelModel cordel = CordelModel::vazio();
    cordel.paginas = paginas(n, page);
    return cordel;
}

} // namespace trovaleza::test
