// The editing handlers of the editor store: each derives a new booklet from the current one and
// publishes it as one undo step (continuous typing is coalesced by the history).
#include "logic/bloc/editor_cordel_bloc.h"

#include "data/models/cordel_model.h"

namespace trovaleza {

void EditorCordelBloc::alterarPagina(int indice,
                                     const std::function<PaginaPtr(const PaginaModel&)>& mudar,
                                     bool isContinuousText) {
    const CordelPtr atual = cordelAtual();
    if (!atual || indice < 0 || indice >= atual->paginas->size())
        return;
    PaginaList paginas = *atual->paginas;
    paginas[indice] = mudar(*paginas[indice]);
    emitCarregado(std::make_shared<const CordelModel>(atual->copyWith({.paginas = paginas})), atual,
                  isContinuousText);
}

void EditorCordelBloc::onAtualizarTextoPagina(const AtualizarTextoPagina& e) {
    alterarPagina(
        e.indice, [&e](const PaginaModel& p) { return p.copyWith({.texto = e.texto}); }, true);
}

void EditorCordelBloc::onAtualizarEstiloPagina(const AtualizarEstiloPagina& e) {
    alterarPagina(e.indice, [&e](const PaginaModel& p) {
        return p.copyWith({.fontSize = e.fontSize, .textAlign = e.textAlign, .bold = e.bold});
    });
}

void EditorCordelBloc::onAtualizarCordelTotal(const AtualizarCordelTotal& e) {
    const CordelPtr atual = cordelAtual();
    if (!atual || !e.cordel)
        return;
    emitCarregado(e.cordel, atual);
}

} // namespace trovaleza
