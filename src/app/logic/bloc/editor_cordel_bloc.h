#pragma once

#include "logic/bloc/bloc.h"
#include "logic/bloc/editor_cordel_event.h"
#include "logic/bloc/editor_cordel_state.h"
#include "logic/bloc/monotonic_clock.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace trovaleza {

class CordelRepositoryInterface;
class PaginaModel;
using PaginaPtr = std::shared_ptr<const PaginaModel>;

// The store of the booklet open in the editor: opening, creating and saving through the package
// repository (on the worker pool), every editing operation, and the undo and redo histories.
//
// Handlers that wait never lose what was published meanwhile:
//  * every open or new booklet takes a new generation number; one that finishes after a newer
//    one started publishes nothing;
//  * a save that finishes after another booklet was opened publishes nothing; a save during
//    which edits were published publishes the current booklet marked with the saved path.
class EditorCordelBloc : public bloc::Bloc<EditorCordelEvent, EditorCordelState> {
public:
    static constexpr std::size_t limiteHistorico = 50;
    static constexpr std::chrono::milliseconds janelaTextoContinuo{800};

    explicit EditorCordelBloc(std::shared_ptr<CordelRepositoryInterface> repository,
                              std::shared_ptr<const MonotonicClock> clock = MonotonicClock::steady());

    bool canUndo() const { return !m_historicoDesfazer.empty(); }
    bool canRedo() const { return !m_historicoRefazer.empty(); }

private:
    QCoro::Task<> onInicializarNovoCordel(const InicializarNovoCordel& e);
    QCoro::Task<> onAbrirArquivoCrd(const AbrirArquivoCrd& e);
    QCoro::Task<> onCarregarProjeto(const CarregarProjeto& e);
    QCoro::Task<> onAbrirSalvarCrd(const AbrirSalvarCrd& e);
    void onAtualizarTextoPagina(const AtualizarTextoPagina& e);
    void onAtualizarEstiloPagina(const AtualizarEstiloPagina& e);
    void onAtualizarCordelTotal(const AtualizarCordelTotal& e);
    void onDesfazerEdicao(const DesfazerEdicao& e);
    void onRefazerEdicao(const RefazerEdicao& e);

    // Opens `arquivo` and publishes it, or EditorErro; `comoModeloPedido` is null for a plain open.
    QCoro::Task<> abrir(QString arquivo, std::optional<bool> comoModeloPedido);

    // The booklet of the current state, or null when the state is not EditorCarregado.
    CordelPtr cordelAtual() const;
    // Publishes the current booklet with inner page `indice` replaced by `mudar(page)`; nothing
    // when there is no booklet or `indice` is out of range.
    void alterarPagina(int indice, const std::function<PaginaPtr(const PaginaModel&)>& mudar,
                       bool isContinuousText = false);

    void registrarMudanca(const CordelPtr& anterior, bool isContinuousText);
    void emitCarregado(CordelPtr novo, const CordelPtr& anterior, bool isContinuousText = false);
    void limparHistorico();
    // Publishes EditorCarregado without recording; the history getters are read now.
    void publicarCarregado(CordelPtr cordel);

    std::shared_ptr<CordelRepositoryInterface> m_repository;
    std::deque<CordelPtr> m_historicoDesfazer; // oldest first
    std::deque<CordelPtr> m_historicoRefazer;  // most recently undone last
    std::optional<std::chrono::nanoseconds> m_ultimaEdicaoTexto;
    bool m_salvando = false;
    std::shared_ptr<const MonotonicClock> m_clock;
    quint64 m_geracao = 0; // a new one for every open or new booklet
    quint64 m_versao = 0;  // a new one for every booklet published by an edit, undo or redo
};

} // namespace trovaleza
