#pragma once

#include "data/models/cordel_model.h"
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
class CordelModel;
class PaginaModel;
using PaginaPtr = std::shared_ptr<const PaginaModel>;

// The store of the booklet open in the editor: opening, creating and saving through the package
// repository (on the worker pool), every editing operation, and the undo and redo histories.
//
// The booklet's working folder is owned by the booklets that refer to it (the published state,
// the undo and redo steps, a save's copy on a worker): opening another booklet clears the
// histories and replaces the state, so the previous folder goes as soon as no save or export of
// it still runs; destroying the store at the end of the program lets go of the last one.
//
// An open that fails publishes EditorErro with the reason, then the booklet that was open before
// with its undo and redo histories, unchanged; with none before, a new booklet as
// InicializarNovoCordel without data makes.
//
// Handlers that wait never lose what was published meanwhile:
//  * every open or new booklet takes a new generation number when it starts and when it
//    publishes its result; an open that finishes after a newer one started publishes nothing;
//  * a save or picture that finishes after another booklet was opened (or began opening)
//    publishes nothing; a save during
//    which edits were published publishes the current booklet marked with the saved path.
class EditorCordelBloc : public bloc::Bloc<EditorCordelEvent, EditorCordelState> {
public:
    static constexpr std::size_t limiteHistorico = 50;
    static constexpr std::chrono::milliseconds janelaTextoContinuo{800};

    explicit EditorCordelBloc(
        std::shared_ptr<CordelRepositoryInterface> repository,
        std::shared_ptr<const MonotonicClock> clock = MonotonicClock::steady());

    bool canUndo() const { return !m_historicoDesfazer.empty(); }
    // For the program's end, once its event loop has stopped: runs the events of this thread
    // until every handler of the store has finished (a save writes its package to the end) and
    // every save asked for has been sent, at most `limite`. True when none is left.
    bool concluirTrabalhoPendente(std::chrono::milliseconds limite = std::chrono::minutes(2));

    // A save the editor is preparing (capturing the cover thumbnail) before it sends
    // AbrirSalvarCrd: held from the click until the event is sent, so that the program's end
    // waits for it as for a save the store runs.
    using PedidoSalvar = std::shared_ptr<void>;
    [[nodiscard]] PedidoSalvar pedirSalvar();
    int salvamentosPedidos() const { return *m_pedidosSalvar; }
    // True while a save writes its package.
    bool salvando() const { return m_salvando; }

    // True while the booklet on screen holds edits that no save has written: it changed since it
    // was opened, created or last written, by an event or by a text its fields write in place.
    bool temEdicoesNaoSalvas() const;
    // True when the last save of the booklet on screen failed (it stays so until one succeeds).
    bool ultimoSalvamentoFalhou() const { return m_ultimoSalvamentoFalhou; }
    bool canRedo() const { return !m_historicoRefazer.empty(); }

private:
    QCoro::Task<> onInicializarNovoCordel(const InicializarNovoCordel& e);
    QCoro::Task<> onAbrirArquivoCrd(const AbrirArquivoCrd& e);
    QCoro::Task<> onCarregarProjeto(const CarregarProjeto& e);
    QCoro::Task<> onAbrirSalvarCrd(const AbrirSalvarCrd& e);
    void onAtualizarOffsetVerticalCapa(const AtualizarOffsetVerticalCapa& e);
    void onAtualizarOffsetVerticalContraCapa(const AtualizarOffsetVerticalContraCapa& e);
    void onAdicionarPagina(const AdicionarPagina& e);
    void onRemoverPagina(const RemoverPagina& e);
    void onAtualizarTextoPagina(const AtualizarTextoPagina& e);
    void onAtualizarEstiloPagina(const AtualizarEstiloPagina& e);
    void onAplicarEstiloEmTodoMiolo(const AplicarEstiloEmTodoMiolo& e);
    void onAtualizarEstiloContraCapa(const AtualizarEstiloContraCapa& e);
    void onAtualizarEstiloCapa(const AtualizarEstiloCapa& e);
    QCoro::Task<> onAtualizarImagemContraCapa(const AtualizarImagemContraCapa& e);
    QCoro::Task<> onAtualizarImagemCapa(const AtualizarImagemCapa& e);
    QCoro::Task<> onAtualizarImagemProcessada(const AtualizarImagemProcessada& e);
    void onAlterarTemplateCapa(const AlterarTemplateCapa& e);
    void onAlterarTemplatePagina(const AlterarTemplatePagina& e);
    void onAlterarTemplateContraCapa(const AlterarTemplateContraCapa& e);
    void onAtualizarTituloPagina(const AtualizarTituloPagina& e);
    QCoro::Task<> onAtualizarImagemPagina(const AtualizarImagemPagina& e);
    void onAlterarTamanhoFonteCabecalhoPagina(const AlterarTamanhoFonteCabecalhoPagina& e);
    void onAtualizarFonteMiolo(const AtualizarFonteMiolo& e);
    void onAtualizarFonteCapa(const AtualizarFonteCapa& e);
    void onAtualizarFonteContraCapa(const AtualizarFonteContraCapa& e);
    void onAtualizarMargensMiolo(const AtualizarMargensMiolo& e);
    void onAtualizarMargemImagemCapa(const AtualizarMargemImagemCapa& e);
    void onAtualizarCordelTotal(const AtualizarCordelTotal& e);
    void onAtualizarMetadados(const AtualizarMetadados& e);
    void onAlterarTipoDiagramacaoCapa(const AlterarTipoDiagramacaoCapa& e);
    void onAlterarTipoDiagramacaoContraCapa(const AlterarTipoDiagramacaoContraCapa& e);
    void onAtualizarLinhasCapaFlexivel(const AtualizarLinhasCapaFlexivel& e);
    void onAtualizarLinhasContraCapaFlexivel(const AtualizarLinhasContraCapaFlexivel& e);
    void onDesfazerEdicao(const DesfazerEdicao& e);
    void onRefazerEdicao(const RefazerEdicao& e);
    void onAlternarBloqueioPagina(const AlternarBloqueioPagina& e);
    void onDefinirBloqueioTodasPaginas(const DefinirBloqueioTodasPaginas& e);
    void onDefinirSenhaProtecao(const DefinirSenhaProtecao& e);
    void onRemoverSenhaProtecao(const RemoverSenhaProtecao& e);

    // The booklet a new-booklet request gives: the blank package with the request's data, or
    // the built-in empty booklet when that package cannot be read. Never null.
    QCoro::Task<CordelPtr> criarCordelNovo(InicializarNovoCordel pedido);
    // Opens `arquivo` and publishes it, or EditorErro and the booklet open before;
    // `comoModeloPedido` is null for a plain open.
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
    // Publishes the result of an open or new booklet under a new generation number.
    void substituirCordel(StatePtr estado);
    // Publishes EditorCarregado without recording; the history getters are read now.
    void publicarCarregado(CordelPtr cordel);
    // Publishes `mudar(current booklet)` as one step; nothing without a booklet.
    void alterarCordel(const std::function<CordelModel(const CordelModel&)>& mudar,
                       bool isContinuousText = false);

    // How a picture reaches the working folder's "assets" folder.
    struct Imagem {
        QString origem; // file to copy; empty when `bytes` are written
        QByteArray bytes;
        QString nomeArquivo; // name inside "assets"
        QString linhaErro;   // log text on failure
    };
    // Applies the picture's relative path to the booklet current when the file is in place;
    // returns none to publish nothing.
    using AplicarImagem = std::function<std::optional<CordelModel>(const CordelModel& atual,
                                                                   const QString& relativo)>;
    QCoro::Task<> gravarImagem(Imagem imagem, AplicarImagem aplicar);
    // The booklet's working folder and its owner; a booklet without one gets a folder of its own
    // under the temporary folder, the same for every picture until another booklet is opened.
    std::pair<QString, files::WorkingFolderPtr> pastaDeTrabalho(const CordelModel& cordel);

    std::shared_ptr<CordelRepositoryInterface> m_repository;
    std::deque<CordelPtr> m_historicoDesfazer; // oldest first
    std::deque<CordelPtr> m_historicoRefazer;  // most recently undone last
    std::optional<std::chrono::nanoseconds> m_ultimaEdicaoTexto;
    bool m_salvando = false;
    std::shared_ptr<int> m_pedidosSalvar = std::make_shared<int>(0);
    // The edit version last written to the package (or opened); the booklet changed since when
    // m_versao differs.
    quint64 m_versaoGravada = 0;
    bool m_ultimoSalvamentoFalhou = false;
    // The texts the editor's fields write in place (no event tells of them), as last written to
    // the package (or opened).
    QStringList m_textosGravados;
    std::shared_ptr<const MonotonicClock> m_clock;
    quint64 m_geracao = 0; // a new one whenever an open or new booklet starts or ends
    quint64 m_versao = 0;  // a new one for every booklet published by an edit, undo or redo
    // The folder made for a booklet without one, by generation; held only by the booklets (and
    // pictures being written) that use it, so it goes with them.
    std::optional<std::pair<quint64, std::weak_ptr<const files::WorkingFolder>>> m_pastaSemBase;
};

} // namespace trovaleza
