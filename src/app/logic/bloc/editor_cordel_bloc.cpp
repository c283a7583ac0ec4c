/*
 * Runs the booklet editor's store: the constructor registers one handler per event, and handlers
 * publish EditorCarregando, EditorCarregado or EditorErro states. emitCarregado records the
 * replaced booklet in a bounded undo deque, merging typing bursts, then bumps m_versao and
 * publishes. Opening, creating and saving run repository calls on the worker pool. After each
 * co_await they compare a captured m_geracao with the current one, so work begun for a replaced
 * booklet publishes nothing. Unsaved edits are judged from m_versao against m_versaoGravada, the
 * last save's failure flag and the in-place texts captured at load or save.
 */
#include "logic/bloc/editor_cordel_bloc.h"

#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "data/models/cordel_model.h"
#include "data/repositories/cordel_repository_interface.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

namespace trovaleza {

namespace {

// The texts the editor's fields assign in place through the shared records: the cover's and the
// back cover's own texts and those of their flexible blocks.
QStringList textosNoLugar(const CordelModel& cordel) {
    // Order matters: the result is compared element by element with m_textosGravados. A cover with
    // two flexible blocks yields five texts: title, author, footer, then the two blocks. Null
    // lines and null blocks are skipped.
    QStringList textos;
    const auto blocos = [&](const std::optional<LinhasFlexiveis>& linhas) {
        if (!linhas)
            return;
        for (const CapaLinhaPtr& linha : *linhas)
            if (linha)
                for (const CapaBlocoPtr& bloco : linha->blocos)
                    if (bloco)
                        textos << bloco->texto;
    };
    if (cordel.capa) {
        textos << cordel.capa->titulo << cordel.capa->autor << cordel.capa->rodape;
        blocos(cordel.capa->linhasFlexiveis);
    }
    if (cordel.contraCapa) {
        textos << cordel.contraCapa->biografia << cordel.contraCapa->contatos;
        blocos(cordel.contraCapa->linhasFlexiveis);
    }
    return textos;
}

// Substring match anywhere in the path, with either separator, so both slash styles count.
bool pareceModelo(const QString& arquivo) {
    return arquivo.contains(QStringLiteral("assets/templates")) ||
           arquivo.contains(QStringLiteral("assets\\templates"));
}

} // namespace

// Each handler is keyed by its parameter's event type; an event type left out here is only logged
// by dispatch, and its sender gets no reply.
EditorCordelBloc::EditorCordelBloc(std::shared_ptr<CordelRepositoryInterface> repository,
                                   std::shared_ptr<const MonotonicClock> clock)
    : Bloc(std::make_shared<EditorInitial>()), m_repository(std::move(repository)),
      m_clock(std::move(clock)) {
    on(&EditorCordelBloc::onInicializarNovoCordel);
    on(&EditorCordelBloc::onAbrirArquivoCrd);
    on(&EditorCordelBloc::onCarregarProjeto);
    on(&EditorCordelBloc::onAbrirSalvarCrd);
    on(&EditorCordelBloc::onAtualizarOffsetVerticalCapa);
    on(&EditorCordelBloc::onAtualizarOffsetVerticalContraCapa);
    on(&EditorCordelBloc::onAdicionarPagina);
    on(&EditorCordelBloc::onRemoverPagina);
    on(&EditorCordelBloc::onAtualizarTextoPagina);
    on(&EditorCordelBloc::onAtualizarEstiloPagina);
    on(&EditorCordelBloc::onAplicarEstiloEmTodoMiolo);
    on(&EditorCordelBloc::onAtualizarEstiloContraCapa);
    on(&EditorCordelBloc::onAtualizarEstiloCapa);
    on(&EditorCordelBloc::onAtualizarImagemContraCapa);
    on(&EditorCordelBloc::onAtualizarImagemCapa);
    on(&EditorCordelBloc::onAtualizarImagemProcessada);
    on(&EditorCordelBloc::onAlterarTemplateCapa);
    on(&EditorCordelBloc::onAlterarTemplatePagina);
    on(&EditorCordelBloc::onAlterarTemplateContraCapa);
    on(&EditorCordelBloc::onAtualizarTituloPagina);
    on(&EditorCordelBloc::onAtualizarImagemPagina);
    on(&EditorCordelBloc::onAlterarTamanhoFonteCabecalhoPagina);
    on(&EditorCordelBloc::onAtualizarFonteMiolo);
    on(&EditorCordelBloc::onAtualizarFonteCapa);
    on(&EditorCordelBloc::onAtualizarFonteContraCapa);
    on(&EditorCordelBloc::onAtualizarMargensMiolo);
    on(&EditorCordelBloc::onAtualizarMargemImagemCapa);
    on(&EditorCordelBloc::onAtualizarCordelTotal);
    on(&EditorCordelBloc::onAtualizarMetadados);
    on(&EditorCordelBloc::onAlterarTipoDiagramacaoCapa);
    on(&EditorCordelBloc::onAlterarTipoDiagramacaoContraCapa);
    on(&EditorCordelBloc::onAtualizarLinhasCapaFlexivel);
    on(&EditorCordelBloc::onAtualizarLinhasContraCapaFlexivel);
    on(&EditorCordelBloc::onDesfazerEdicao);
    on(&EditorCordelBloc::onRefazerEdicao);
    on(&EditorCordelBloc::onAlternarBloqueioPagina);
    on(&EditorCordelBloc::onDefinirBloqueioTodasPaginas);
    on(&EditorCordelBloc::onDefinirSenhaProtecao);
    on(&EditorCordelBloc::onRemoverSenhaProtecao);
}

// Returns at once when already done. Otherwise it runs a nested event loop so queued events,
// worker resumptions and released save requests can progress, polling every 10 ms and quitting
// early once done or when limite elapses. The final check repeats the test because the timeout may
// end the loop first.
bool EditorCordelBloc::concluirTrabalhoPendente(std::chrono::milliseconds limite) {
    const auto concluido = [this] { return isIdle() && *m_pedidosSalvar == 0; };
    if (concluido())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (concluido())
            loop.quit();
    });
    QTimer::singleShot(limite, &loop, &QEventLoop::quit);
    poll.start(10);
    loop.exec();
    if (!concluido())
        log::warning(QStringLiteral("Encerrando com trabalho do editor ainda em andamento"));
    return concluido();
}

EditorCordelBloc::PedidoSalvar EditorCordelBloc::pedirSalvar() {
    // The counter is shared with each request's deleter, so dropping a request decrements it even
    // after the store is destroyed.
    ++*m_pedidosSalvar;
    // The count outlives the store: a request let go of after it still finds it.
    return PedidoSalvar(nullptr, [contagem = m_pedidosSalvar](void*) { --*contagem; });
}

// False when no booklet is loaded. Texts are compared as well because the fields assign them in
// place through the shared records, which does not bump m_versao. Undo also bumps the version, so
// undoing back to the saved booklet still counts as unsaved.
bool EditorCordelBloc::temEdicoesNaoSalvas() const {
    const CordelPtr atual = cordelAtual();
    return atual && (m_ultimoSalvamentoFalhou || m_versao != m_versaoGravada ||
                     textosNoLugar(*atual) != m_textosGravados);
}

// Null in the initial, loading and error states.
CordelPtr EditorCordelBloc::cordelAtual() const {
    auto carregado = stateAs<EditorCarregado>();
    return carregado ? carregado->cordel : nullptr;
}

// ---- history ----

void EditorCordelBloc::registrarMudanca(const CordelPtr& anterior, bool isContinuousText) {
    const std::chrono::nanoseconds agora = m_clock->now();
    // The window counts from the burst's first keystroke, because a skipped edit leaves
    // m_ultimaEdicaoTexto unchanged. With a window W, typing at 0 records an entry, typing at W−1
    // records none, and typing at W+1 records a new one.
    if (isContinuousText && m_ultimaEdicaoTexto) {
        const auto passado =
            std::chrono::duration_cast<std::chrono::milliseconds>(agora - *m_ultimaEdicaoTexto);
        if (passado < janelaTextoContinuo)
            return; // same typing burst: the entry recorded at its start covers it
    }
    // A non-text edit clears the marker, so the next keystroke always opens a new entry.
    m_ultimaEdicaoTexto = isContinuousText ? std::optional(agora) : std::nullopt;
    // Bounded history: at limiteHistorico entries the oldest is dropped before the new one is
    // pushed.
    if (m_historicoDesfazer.size() >= limiteHistorico)
        m_historicoDesfazer.pop_front();
    m_historicoDesfazer.push_back(anterior);
    // Any new change makes the redo entries unreachable.
    m_historicoRefazer.clear();
}

void EditorCordelBloc::emitCarregado(CordelPtr novo, const CordelPtr& anterior,
                                     bool isContinuousText) {
    // History is recorded before publishing so that canUndo() inside publicarCarregado already
    // sees the new entry.
    registrarMudanca(anterior, isContinuousText);
    ++m_versao;
    publicarCarregado(std::move(novo));
}

void EditorCordelBloc::limparHistorico() {
    m_historicoDesfazer.clear();
    m_historicoRefazer.clear();
    m_ultimaEdicaoTexto.reset();
}

// Used for every whole-booklet replacement. It also marks the new state as clean.
void EditorCordelBloc::substituirCordel(StatePtr estado) {
    // Another booklet takes the editor: saves and pictures that began before it publish nothing.
    ++m_geracao;
    // It holds nothing unsaved yet.
    m_versaoGravada = m_versao;
    m_ultimoSalvamentoFalhou = false;
    const auto* carregado = dynamic_cast<const EditorCarregado*>(estado.get());
    // A non-loaded state, such as an error, keeps an empty list.
    m_textosGravados = carregado ? textosNoLugar(*carregado->cordel) : QStringList();
    publish(std::move(estado));
}

void EditorCordelBloc::publicarCarregado(CordelPtr cordel) {
    // The undo and redo flags are read at publish time, so callers change the deques first.
    publish(std::make_shared<EditorCarregado>(std::move(cordel), canUndo(), canRedo()));
}

void EditorCordelBloc::onDesfazerEdicao(const DesfazerEdicao&) {
    const CordelPtr atual = cordelAtual();
    if (!atual || m_historicoDesfazer.empty())
        return;
    CordelPtr anterior = std::move(m_historicoDesfazer.back());
    m_historicoDesfazer.pop_back();
    m_historicoRefazer.push_back(atual);
    // Undo ends any typing burst; the next keystroke records a fresh entry instead of merging.
    m_ultimaEdicaoTexto.reset();
    ++m_versao;
    publicarCarregado(std::move(anterior));
}

void EditorCordelBloc::onRefazerEdicao(const RefazerEdicao&) {
    const CordelPtr atual = cordelAtual();
    if (!atual || m_historicoRefazer.empty())
        return;
    CordelPtr seguinte = std::move(m_historicoRefazer.back());
    m_historicoRefazer.pop_back();
    m_historicoDesfazer.push_back(atual);
    // Same as undo, mirrored: the current booklet goes back onto the undo deque.
    m_ultimaEdicaoTexto.reset();
    ++m_versao;
    publicarCarregado(std::move(seguinte));
}

// ---- opening, new booklet, saving ----

QCoro::Task<> EditorCordelBloc::onInicializarNovoCordel(const InicializarNovoCordel& e) {
    // Bumped before anything else, so an open or save still running finds itself outdated when it
    // resumes.
    const quint64 geracao = ++m_geracao;
    publish(std::make_shared<EditorCarregando>());
    limparHistorico();
    auto criacao = criarCordelNovo(e);
    CordelPtr novo = co_await criacao;
    // A later open or new booklet took the editor while the package was being read.
    if (geracao != m_geracao)
        co_return;
    // History was cleared above, so the published state carries no undo or redo.
    substituirCordel(std::make_shared<EditorCarregado>(std::move(novo), canUndo(), canRedo()));
}

// Tries the blank package from the assets first. Any exception there is logged and the built-in
// empty booklet is used instead, so this task itself yields a booklet.
QCoro::Task<CordelPtr> EditorCordelBloc::criarCordelNovo(InicializarNovoCordel pedido) {
    CordelPtr novo;
    try {
        // The worker captures a copy of the pointer, not the store's member.
        auto repository = m_repository;
        auto leitura = runInWorker([repository] { return repository->abrirCrdDosAssets(); });
        CordelModel base = co_await leitura;
        // Each field given in the request overrides the package's own value.
        const QString titulo = pedido.titulo.value_or(base.docTitulo);
        const QStringList autores = pedido.autores.value_or(base.docAutores);
        CapaPtr capa =
            base.capa->copyWith({.titulo = titulo, .autor = CordelModel::formatarAutores(autores)});
        novo = std::make_shared<const CordelModel>(
            base.copyWith({.capa = capa,
                           .docTitulo = titulo,
                           .docAutores = autores,
                           .docLocal = pedido.local.value_or(base.docLocal),
                           .docData = pedido.data.value_or(base.docData),
                           .docGenero = pedido.genero.value_or(base.docGenero)}));
    } catch (...) {
        log::warning(QStringLiteral("Erro ao abrir o cordel em branco"),
                     errorLogText(std::current_exception()));
    }
    if (novo)
        co_return novo;
    // The blank package could not be read: start from the built-in empty booklet.
    const CordelModel vazio = CordelModel::vazio();
    // Defaults used only when the package could not be read.
    const QString titulo = pedido.titulo.value_or(QStringLiteral("Novo Cordel"));
    const QStringList autores =
        pedido.autores.value_or(QStringList{QStringLiteral("Autor Desconhecido")});
    CapaPtr capa =
        vazio.capa->copyWith({.titulo = titulo, .autor = CordelModel::formatarAutores(autores)});
    co_return std::make_shared<const CordelModel>(
        vazio.copyWith({.capa = capa,
                        .fonteMiolo = pedido.fonteMiolo.value_or(QStringLiteral("Trovaleza")),
                        .pageMarginLeftPercent = pedido.pageMarginLeftPercent.value_or(29.4),
                        .pageMarginTopPercent = pedido.pageMarginTopPercent.value_or(20.8),
                        .docTitulo = titulo,
                        .docAutores = autores,
                        .docLocal = pedido.local.value_or(QString()),
                        .docData = pedido.data.value_or(QString()),
                        .docGenero = pedido.genero.value_or(QStringLiteral("Cultura Popular"))}));
}

QCoro::Task<> EditorCordelBloc::onAbrirArquivoCrd(const AbrirArquivoCrd& e) {
    // Passing nullopt means a plain file open never becomes a template copy, whatever the path or
    // flag.
    auto abertura = abrir(e.arquivo, std::nullopt);
    co_await abertura;
}

QCoro::Task<> EditorCordelBloc::onCarregarProjeto(const CarregarProjeto& e) {
    auto abertura = abrir(e.arquivo, e.comoModelo);
    co_await abertura;
}

QCoro::Task<> EditorCordelBloc::abrir(QString arquivo, std::optional<bool> comoModeloPedido) {
    // Everything needed to restore the current booklet is taken before the loading state is
    // published. The history is moved out, and limparHistorico then leaves the members empty.
    const quint64 geracao = ++m_geracao;
    // A refused open gives the editor back the booklet that was open, with its history.
    const CordelPtr anterior = cordelAtual();
    const quint64 gravadaAnterior = m_versaoGravada;
    const bool falhouAnterior = m_ultimoSalvamentoFalhou;
    QStringList textosAnteriores = m_textosGravados;
    std::deque<CordelPtr> desfazerAnterior = std::move(m_historicoDesfazer);
    std::deque<CordelPtr> refazerAnterior = std::move(m_historicoRefazer);
    publish(std::make_shared<EditorCarregando>());
    limparHistorico();
    QString motivo;
    try {
        auto repository = m_repository;
        auto leitura =
            runInWorker([repository, arquivo] { return repository->abrirArquivoCrd(arquivo); });
        CordelModel lido = co_await leitura;
        // Checked on success and on failure alike: an outdated open publishes neither a booklet
        // nor an error.
        if (geracao != m_geracao)
            co_return; // a newer open or new booklet owns the editor now
        // Only project loads qualify. With comoModelo=false, a file under assets/templates or one
        // flagged isTemplate is still opened as a template, and the loaded copy then carries no
        // template flag and no path.
        const bool comoModelo = comoModeloPedido.has_value() &&
                                (*comoModeloPedido || pareceModelo(arquivo) || lido.isTemplate);
        if (comoModelo)
            lido = lido.copyWith({.isTemplate = false, .clearPath = true});
        substituirCordel(std::make_shared<EditorCarregado>(
            std::make_shared<const CordelModel>(std::move(lido)), canUndo(), canRedo()));
        co_return;
    } catch (...) {
        if (geracao != m_geracao)
            co_return;
        log::warning(QStringLiteral("Erro ao abrir o cordel"),
                     errorLogText(std::current_exception()));
        motivo = errorText(std::current_exception());
    }
    // Publishing the error bumps the generation and resets the saved markers. This is why they
    // were copied above.
    substituirCordel(std::make_shared<EditorErro>(motivo));
    if (!anterior) {
        // Nothing to give back (the booklet named at start was refused): the editor goes on with
        // a new booklet, as "Novo Cordel" makes, so that it takes edits at once.
        const quint64 depoisDoErro = m_geracao;
        auto criacao = criarCordelNovo(InicializarNovoCordel{});
        CordelPtr novo = co_await criacao;
        if (depoisDoErro != m_geracao)
            co_return;
        substituirCordel(std::make_shared<EditorCarregado>(std::move(novo), canUndo(), canRedo()));
        co_return;
    }
    m_historicoDesfazer = std::move(desfazerAnterior);
    m_historicoRefazer = std::move(refazerAnterior);
    // What it held unsaved is still unsaved.
    m_versaoGravada = gravadaAnterior;
    m_ultimoSalvamentoFalhou = falhouAnterior;
    m_textosGravados = std::move(textosAnteriores);
    // publicarCarregado, not substituirCordel, so the generation and the restored saved markers
    // stay as they are.
    publicarCarregado(anterior);
}

QCoro::Task<> EditorCordelBloc::onAbrirSalvarCrd(const AbrirSalvarCrd& e) {
    // The callback is copied out of the event. A null callback is skipped, so each early return
    // below still replies only when one is set.
    const auto responder = [resposta = e.resposta](ResultadoSalvar::Tipo tipo,
                                                   QString mensagem = {}) {
        if (resposta)
            resposta(ResultadoSalvar{.tipo = tipo, .mensagem = std::move(mensagem)});
    };
    // Only one save runs at a time; a second request is answered descartado, not queued.
    if (m_salvando) {
        log::warning(QStringLiteral("Salvamento em andamento: ignorando requisição concorrente."));
        responder(ResultadoSalvar::Tipo::descartado);
        co_return;
    }
    if (!e.cordel) {
        log::warning(QStringLiteral("Erro ao salvar o cordel: nenhum cordel para salvar"));
        responder(ResultadoSalvar::Tipo::falhou, QStringLiteral("nenhum cordel para salvar"));
        co_return;
    }
    m_salvando = true;
    const quint64 geracao = m_geracao;
    const quint64 versao = m_versao;
    const QString destino = e.arquivo;
    // The texts as this save writes them; those typed while it writes are still unsaved after.
    CordelModel gravado = e.cordel->deepCopy();
    QStringList textos = textosNoLugar(gravado);
    try {
        auto repository = m_repository;
        auto thumbnail = e.thumbnail;
        auto escrita = runInWorker([repository, copia = std::move(gravado), destino, thumbnail] {
            repository->salvarPacote(copia, destino, thumbnail);
        });
        co_await escrita;
    } catch (...) {
        m_salvando = false;
        // A failure is recorded only if the same booklet is still on screen.
        if (geracao == m_geracao)
            m_ultimoSalvamentoFalhou = true;
        // The package file stays as it was and the booklet on screen is kept.
        log::warning(QStringLiteral("Erro ao salvar o cordel"),
                     errorLogText(std::current_exception()));
        responder(ResultadoSalvar::Tipo::falhou, errorText(std::current_exception()));
        co_return;
    }
    m_salvando = false;
    // Told after the saved booklet is published, so the sender reads it with its path.
    const auto salvo = qScopeGuard([&] { responder(ResultadoSalvar::Tipo::salvo); });
    if (geracao != m_geracao)
        co_return; // another booklet was opened meanwhile: this one is no longer on screen
    // Edits published while writing are not in the package yet.
    m_versaoGravada = versao;
    m_ultimoSalvamentoFalhou = false;
    m_textosGravados = std::move(textos);
    CordelPtr base = e.cordel;
    if (versao != m_versao) {
        // Edits were published while writing: keep them, marked with the saved path.
        base = cordelAtual();
        if (!base)
            co_return;
    }
    // publicarCarregado does not bump m_versao, so this publish leaves the saved version matching.
    publicarCarregado(std::make_shared<const CordelModel>(
        base->copyWith({.path = destino, .isTemplate = false})));
}

} // namespace trovaleza
