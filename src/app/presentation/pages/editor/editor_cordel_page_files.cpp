// Opening and saving, autosave, exports, papiro mode, pictures and the metadata dialog.
#include "presentation/pages/editor/editor_cordel_page_files.h"

#include "core/errors/error_text.h"
#include "core/errors/errors.h"
#include "core/log/log.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "logic/bloc/settings_bloc.h"
#include "logic/services/cordel_pdf_service.h"
#include "logic/services/epub/cordel_epub_service.h"
#include "logic/utils/papiro_texto.h"
#include "presentation/dialogs/files/epub_exportado_dialog.h"
#include "presentation/dialogs/files/estrofes_por_pagina_dialog.h"
#include "presentation/dialogs/files/sair_sem_salvar_dialog.h"
#include "presentation/dialogs/files/texto_cortado_dialog.h"
#include "presentation/dialogs/metadata_dialog.h"
#include "presentation/pages/editor/editor_cordel_page.h"
#include "presentation/pages/editor/editor_page_parts.h"
#include "presentation/pages/editor/papiro/papiro_view.h"
#include "presentation/pages/image_editor/image_editor_page.h"
#include "presentation/pages/preview/cordel_pdf_preview_page.h"
#include "presentation/screen_stack.h"
#include "presentation/seams/file_chooser.h"
#include "presentation/snack_bar.h"
#include "presentation/store_provider.h"
#include "presentation/widgets/page_views/page_view.h"
#include "presentation/widgets/visualizador_paginado.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QScreen>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <cmath>
#include <memory>

namespace trovaleza {

namespace {

using namespace std::chrono_literals;

// The filters offered by the picture chooser in escolherImagem: extensions without the dot, lower
// case.
const QStringList kExtensoesImagem = {QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("png"), QStringLiteral("webp")};

// Null unless the editor store is in its loaded state, so every caller that needs a booklet checks
// the pointer first.
CordelPtr cordelCarregado(const EditorCordelBloc& bloc) {
    const auto carregado = bloc.stateAs<EditorCarregado>();
    return carregado ? carregado->cordel : nullptr;
}

// Moves the QCoro sleep into a task so callers can write a polling loop with co_await; with 0 ms
// it only yields one turn of the event loop.
QCoro::Task<> esperar(std::chrono::milliseconds tempo) {
    auto espera = QCoro::sleepFor(tempo);
    co_await std::move(espera);
}

// The folder for processed page pictures of a booklet without a working folder: private to
// the user (0700) and removed when the program ends.
QString pastaTemporariaPrivada() {
    // Made on first call and kept for the program's life; an empty string comes back when the
    // folder could not be created, which editarImagemPagina turns into a logged error.
    static QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/trovaleza-imagens-XXXXXX"));
    return pasta.isValid() ? pasta.path() : QString();
}

} // namespace

// Keeps only ASCII letters, digits, underscore, hyphen and whitespace, then turns runs of
// whitespace into one underscore and runs of underscores into one. Example: "Meu Cordel: O
// Início!" gives "Meu_Cordel_O_In_cio_". A title made only of such characters can come back empty,
// so callers supply a default.
QString sanitizarNomeArquivo(const QString& texto) {
    static const QRegularExpression proibidos(QStringLiteral("[\\\\/:*?\"<>|\\r\\n\\t]"));
    static const QRegularExpression outros(QStringLiteral("[^A-Za-z0-9_\\s-]"));
    static const QRegularExpression espacos(QStringLiteral("\\s+"));
    static const QRegularExpression sublinhados(QStringLiteral("_+"));
    QString nome = texto;
    nome.replace(proibidos, QStringLiteral("_"));
    nome.replace(outros, QStringLiteral("_"));
    nome = nome.trimmed();
    nome.replace(espacos, QStringLiteral("_"));
    nome.replace(sublinhados, QStringLiteral("_"));
    return nome;
}

// The cover's title and author win over the document metadata: the copy takes docTitulo from
// capa->titulo and docAutores from the parsed capa->autor, so the metadata dialog's values are
// overwritten by the cover at every save.
CordelModel sincronizarMetadadosAntesDeSalvar(const CordelModel& cordel) {
    return cordel.copyWith({.docTitulo = cordel.capa->titulo,
                            .docAutores = CordelModel::parseAutores(cordel.capa->autor)});
}

// ---- the part ----

EditorFilesPart::EditorFilesPart(EditorCordelPage& page, const ShellContext& context)
    : QObject(&page), m_page(page), m_context(context) {
    setObjectName(QStringLiteral("EditorFilesPart"));
}

// A shortcut to the part that belongs to a page.
EditorFilesPart& EditorFilesPart::of(EditorCordelPage& page) {
    return page.files();
}

QString EditorFilesPart::papiroTexto() const {
    // Empty when the papiro view was never built or is not a PapiroView, which makes the papiro
    // helpers see no typed text.
    auto* view = qobject_cast<PapiroView*>(m_page.papiroView());
    return view ? view->texto() : QString();
}

// Unlike prepararCordel, this re-splits the papiro text into pages of estrofesPorPagina stanzas
// each; it always sends a new booklet to the store, even when nothing changed.
CordelPtr EditorFilesPart::aplicarPapiro(const CordelPtr& base, int estrofesPorPagina) {
    auto novo = std::make_shared<const CordelModel>(base->copyWith(
        {.paginas = papiro::aplicarTexto(*base->paginas, papiroTexto(), estrofesPorPagina)}));
    m_context.stores.editorBloc().add(AtualizarCordelTotal{.cordel = novo});
    // The store takes the event after this step: the caller goes on with this booklet.
    return novo;
}

// Returns the store's booklet as is outside papiro mode, or when pouring the typed text back
// changes no page, so no event is sent then. Null only when no booklet is loaded.
CordelPtr EditorFilesPart::prepararCordel() {
    CordelPtr cordel = cordelCarregado(m_context.stores.editorBloc());
    if (!cordel || !m_page.isPapiroMode())
        return cordel;
    // The papiro text goes into the pages as they stand: a save never re-splits the booklet nor
    // drops a page with its style; only leaving papiro mode splits at the count the poet chose.
    PaginaList paginas = papiro::derramarTexto(*cordel->paginas, papiroTexto());
    // Comparing the page lists avoids a store update, and thus a fresh unsaved state, when the
    // typed text already matches the pages.
    if (paginas == *cordel->paginas)
        return cordel;
    auto novo = std::make_shared<const CordelModel>(cordel->copyWith({.paginas = paginas}));
    m_context.stores.editorBloc().add(AtualizarCordelTotal{.cordel = novo});
    // The store takes the event after this step: the save goes on with this booklet.
    return novo;
}

// Sends one save request to the store. The reply callback runs later, maybe after the page is
// gone, so it holds QPointers and checks each one before use. aoConcluir is always called, silent
// or not; only non-silent saves with a live page show a message.
void EditorFilesPart::enviarSalvar(const QString& arquivo, CordelPtr cordel,
                                   std::optional<QByteArray> thumb, bool showFeedback,
                                   bool silencioso, AoSalvar aoConcluir) {
    QPointer<EditorCordelPage> page(&m_page);
    QPointer<EditorFilesPart> self(this);
    m_context.stores.editorBloc().add(AbrirSalvarCrd{
        .arquivo = arquivo,
        .cordel = std::move(cordel),
        .thumbnail = std::move(thumb),
        .resposta = [page, self, showFeedback, silencioso,
                     aoConcluir = std::move(aoConcluir)](const ResultadoSalvar& r) {
            // Any success clears the last failure shown, so the next refusal of the same kind is
            // reported again.
            if (self && r.tipo == ResultadoSalvar::Tipo::salvo)
                self->m_falhaMostrada.reset();
            // Called before the page check, so waiters such as salvarComoEAguardar and
            // salvarAoSair get the result even after the page is gone.
            if (aoConcluir)
                aoConcluir(r);
            if (!page || silencioso)
                return;
            // Only shown failures are recorded; the silent path records its own in
            // salvarSilencioso's callback.
            if (self && r.tipo == ResultadoSalvar::Tipo::falhou)
                self->m_falhaMostrada = r.mensagem;
            switch (r.tipo) {
            case ResultadoSalvar::Tipo::salvo:
                // A dropped request (descartado) and a failure are always reported; a success only
                // when the caller asked for feedback.
                if (showFeedback)
                    SnackBar::showMessage(page, QStringLiteral("Projeto salvo com sucesso!"));
                break;
            case ResultadoSalvar::Tipo::descartado:
                SnackBar::showMessage(
                    page, QStringLiteral("Outro salvamento está em andamento. Tente novamente."));
                break;
            case ResultadoSalvar::Tipo::falhou:
                SnackBar::showError(page,
                                    QStringLiteral("Erro ao salvar o projeto: ") + r.mensagem);
                break;
            }
        }});
}

// Returns the copy that was sent, or null when no booklet is loaded or the page went away during
// the capture. A booklet with no file goes to salvarComo instead, which asks for a name.
QCoro::Task<CordelPtr> EditorFilesPart::salvar(bool showFeedback) {
    QPointer<EditorCordelPage> page(&m_page);
    CordelPtr cordel = prepararCordel();
    if (!cordel)
        co_return CordelPtr();
    if (!cordel->path || cordel->path->isEmpty()) {
        auto comoTask = salvarComo(cordel);
        co_return co_await std::move(comoTask);
    }
    // From the click on, quitting waits for this save, the capture included.
    const EditorCordelBloc::PedidoSalvar pedido = m_context.stores.editorBloc().pedirSalvar();
    auto thumbTask = capturarThumbnail(cordel);
    std::optional<QByteArray> thumb = co_await std::move(thumbTask);
    if (!page)
        co_return CordelPtr();
    // Metadata are synced into a new copy, and that copy is what is sent and returned, so exports
    // see the same title and authors the file has.
    auto copia = std::make_shared<const CordelModel>(sincronizarMetadadosAntesDeSalvar(*cordel));
    // showFeedback decides the success snack bar; silencioso is false, so failures are always
    // shown here.
    enviarSalvar(*cordel->path, copia, std::move(thumb), showFeedback, false);
    // The autosave interval restarts from a manual save, so an autosave does not follow right
    // after it.
    emit autosaveRestartWanted();
    co_return copia;
}

// "Salvar Como" starts beside the booklet's own file, or in the library's storage folder for a
// booklet never saved (or opened from a template), so that it lands where the library lists it.
QString EditorFilesPart::pastaSalvarComo(const CordelModel& cordel) const {
    // A folder where the last save was refused (read-only, full, gone) is no place to offer.
    if (cordel.path && !cordel.path->isEmpty() && !cordel.isTemplate &&
        !m_context.stores.editorBloc().ultimoSalvamentoFalhou()) {
        const QFileInfo arquivo(*cordel.path);
        const QFileInfo pasta(arquivo.absolutePath());
        if (pasta.isDir() && pasta.isWritable())
            return arquivo.absolutePath();
    }
    // The configured storage folder; may be empty if settings hold none, in which case the chooser
    // picks its own start.
    return m_context.stores.settingsBloc().state()->settings.storagePath;
}

// preparado lets salvar pass the booklet it already prepared, so the papiro text is not poured
// twice. The returned booklet is the chosen one with its new path, or the unsaved one when the
// dialog fails or is cancelled, so callers that export keep working.
QCoro::Task<CordelPtr> EditorFilesPart::salvarComo(CordelPtr preparado, AoSalvar aoConcluir) {
    QPointer<EditorCordelPage> page(&m_page);
    CordelPtr cordel = preparado ? preparado : prepararCordel();
    if (!cordel)
        co_return CordelPtr();
    // Quitting waits for the capture, not for the poet's answer to the file dialog.
    EditorCordelBloc::PedidoSalvar pedido = m_context.stores.editorBloc().pedirSalvar();
    auto thumbTask = capturarThumbnail(cordel);
    std::optional<QByteArray> thumb = co_await std::move(thumbTask);
    // The request token is dropped as soon as the thumbnail exists, so a quit does not wait for a
    // dialog left open.
    pedido.reset();
    if (!page)
        co_return CordelPtr();
    // The name offered falls back from the cover title to docTitulo to "meu_cordel", and again
    // after cleaning, since sanitizarNomeArquivo can empty it.
    QString nome = cordel->capa->titulo;
    if (nome.isEmpty())
        nome = cordel->docTitulo;
    if (nome.isEmpty())
        nome = QStringLiteral("meu_cordel");
    nome = sanitizarNomeArquivo(nome);
    if (nome.isEmpty())
        nome = QStringLiteral("meu_cordel");
    std::optional<QString> escolhido;
    try {
        auto escolha = m_context.files.saveFile(
            &m_page, QStringLiteral("Salvar Projeto de Cordel Como..."),
            nome + QStringLiteral(".crd"), QStringLiteral("crd"), pastaSalvarComo(*cordel));
        escolhido = co_await std::move(escolha);
    } catch (const std::exception& e) {
        if (page)
            SnackBar::showError(page, errorText(e));
        co_return cordel;
    }
    if (!page || !escolhido)
        co_return cordel;
    QString arquivo = *escolhido;
    // The check ignores case, so "Livro.CRD" is kept while "livro" becomes "livro.crd".
    if (!arquivo.toLower().endsWith(QStringLiteral(".crd")))
        arquivo += QStringLiteral(".crd");
    CordelModel copia = sincronizarMetadadosAntesDeSalvar(*cordel);
    // No success message here, but aoConcluir is passed on so salvarComoEAguardar learns the
    // outcome.
    enviarSalvar(arquivo, std::make_shared<const CordelModel>(copia), std::move(thumb), false,
                 false, std::move(aoConcluir));
    emit autosaveRestartWanted();
    // What comes next (an export) writes beside the file just chosen.
    co_return std::make_shared<const CordelModel>(
        copia.copyWith({.path = arquivo, .isTemplate = false}));
}

// Returns true only when the store answered with a save that succeeded; cancelling the dialog, a
// dropped request or a failure all give false.
QCoro::Task<bool> EditorFilesPart::salvarComoEAguardar() {
    // Finished by the store's answer, or when the request goes without one (the dialog was
    // cancelled): the last copy of the callback takes the promise's end with it.
    struct Aviso {
        QPromise<void> fim;
        bool salvo = false;
        Aviso() { fim.start(); }
        ~Aviso() { fim.finish(); }
    };
    // Shared by every copy of the callback. Once aviso.reset() drops the local owner, the callback
    // copies are the only owners, so the promise ends either by the store's answer or when the
    // last copy is destroyed unused.
    auto aviso = std::make_shared<Aviso>();
    QFuture<void> fim = aviso->fim.future();
    // Stays false unless the callback runs with a success, which covers the cancelled dialog.
    auto resultado = std::make_shared<bool>(false);
    {
        auto como = salvarComo(nullptr, [aviso, resultado](const ResultadoSalvar& r) {
            *resultado = r.tipo == ResultadoSalvar::Tipo::salvo;
            aviso->fim.finish();
        });
        aviso.reset();
        co_await std::move(como);
    }
    co_await fim;
    co_return *resultado;
}

// Compares stanzas rather than raw text, so edits that only change how the text splits into
// stanzas do not count as pending.
bool EditorFilesPart::papiroPendente(const CordelModel& cordel) const {
    // Verses typed in papiro mode are in no booklet until a save pours them in.
    return m_page.isPapiroMode() &&
           papiro::dividirEstrofes(papiroTexto()) !=
               papiro::dividirEstrofes(papiro::juntarPaginas(*cordel.paginas));
}

// True only when the booklet has a file, autosave is enabled, and there are store edits or papiro
// text not yet in the pages. Without a file or with autosave off, saving is left to the poet
// through the exit dialog.
bool EditorFilesPart::salvaAoSair() const {
    const EditorCordelBloc& bloc = m_context.stores.editorBloc();
    const CordelPtr cordel = cordelCarregado(bloc);
    if (!cordel || !cordel->path || cordel->path->isEmpty() ||
        !m_context.stores.settingsBloc().state()->settings.autosaveEnabled)
        return false;
    return bloc.temEdicoesNaoSalvas() || papiroPendente(*cordel);
}

// Returns false when nothing was sent, and then aoConcluir is never called; salvarAoSair relies on
// that to finish without waiting.
bool EditorFilesPart::enviarSalvarAoSair(AoSalvar aoConcluir) {
    if (!salvaAoSair())
        return false;
    // salvaAoSair is checked first so prepararCordel does not push papiro text into the store when
    // no save will follow.
    CordelPtr cordel = prepararCordel();
    if (!cordel || !cordel->path || cordel->path->isEmpty())
        return false;
    // As the autosave writes: through the store's one save path, without a thumbnail.
    enviarSalvar(*cordel->path,
                 std::make_shared<const CordelModel>(sincronizarMetadadosAntesDeSalvar(*cordel)),
                 std::nullopt, false, true, std::move(aoConcluir));
    return true;
}

// Saves before quitting and reports the outcome: success when nothing needed saving or all was
// written, the store's failure when a write failed, and a failure when edits remain after three
// rounds or a request went unanswered.
QCoro::Task<ResultadoSalvar> EditorFilesPart::salvarAoSair() {
    QPointer<EditorFilesPart> self(this);
    // Edits typed while a write runs are written by the next one; a few rounds at most.
    for (int escrita = 0; escrita < 3; ++escrita) {
        // A save that runs (a click's, the autosave's) goes first: one sent now would be dropped.
        while (self && (m_context.stores.editorBloc().salvando() ||
                        m_context.stores.editorBloc().salvamentosPedidos() > 0)) {
            auto espera = esperar(50ms);
            co_await std::move(espera);
        }
        if (!self)
            break;
        // Finished by the store's answer, or when the request goes without one.
        struct Aviso {
            QPromise<void> fim;
            Aviso() { fim.start(); }
            ~Aviso() { fim.finish(); }
        };
        // Same pattern as salvarComoEAguardar: the callback copies own the promise, so a request
        // dropped without a reply still ends the wait.
        auto aviso = std::make_shared<Aviso>();
        QFuture<void> fim = aviso->fim.future();
        auto resposta = std::make_shared<std::optional<ResultadoSalvar>>();
        const bool enviado = enviarSalvarAoSair([aviso, resposta](const ResultadoSalvar& r) {
            *resposta = r;
            aviso->fim.finish();
        });
        aviso.reset();
        // Nothing was sent: there was nothing to write, or saving at exit does not apply, so
        // quitting may go on.
        if (!enviado)
            co_return ResultadoSalvar{.tipo = ResultadoSalvar::Tipo::salvo};
        co_await fim;
        // No reply at all means the request was dropped; the loop ends and the final check
        // decides.
        if (!*resposta)
            break;
        if ((*resposta)->tipo == ResultadoSalvar::Tipo::falhou)
            co_return **resposta;
    }
    // After the loop, success only if nothing is left to save; a page gone during the wait counts
    // as failure.
    if (self && !salvaAoSair())
        co_return ResultadoSalvar{.tipo = ResultadoSalvar::Tipo::salvo};
    co_return ResultadoSalvar{.tipo = ResultadoSalvar::Tipo::falhou,
                              .mensagem = QStringLiteral("as alterações não foram gravadas")};
}

// Returns the text for the exit dialog, or nothing when there is nothing to lose: no booklet, no
// pending edits, or autosave will write it (it has a file, autosave is on, and the last save did
// not fail).
std::optional<QString> EditorFilesPart::motivoParaPerguntarAntesDeSair() const {
    const EditorCordelBloc& bloc = m_context.stores.editorBloc();
    const CordelPtr cordel = cordelCarregado(bloc);
    if (!cordel)
        return std::nullopt;
    if (!bloc.temEdicoesNaoSalvas() && !papiroPendente(*cordel))
        return std::nullopt;
    const bool falhou = bloc.ultimoSalvamentoFalhou();
    const bool temArquivo = cordel->path && !cordel->path->isEmpty();
    // Autosave writes a booklet that has its file, as long as its saves succeed.
    if (!falhou && temArquivo && m_context.stores.settingsBloc().state()->settings.autosaveEnabled)
        return std::nullopt;
    // Two texts: one when the last save failed, the other when the booklet was simply never saved.
    return falhou ? QStringLiteral("O último salvamento falhou: as alterações deste cordel não "
                                   "estão em nenhum arquivo. Se sair agora, elas serão perdidas.")
                  : QStringLiteral("As alterações deste cordel ainda não foram salvas. Se sair "
                                   "agora, elas serão perdidas.");
}

// True means the page may close: the poet chose to quit anyway, or the "save as" they chose
// succeeded. Cancel, a failed or cancelled save, or a closed page keep it open.
QCoro::Task<bool> EditorFilesPart::confirmarSaida(QString motivo) {
    QPointer<EditorCordelPage> page(&m_page);
    auto pergunta = SairSemSalvarDialog::perguntar(motivo, &m_page);
    const SairSemSalvarDialog::Resposta resposta = co_await std::move(pergunta);
    if (!page)
        co_return false;
    switch (resposta) {
    case SairSemSalvarDialog::sair:
        co_return true;
    case SairSemSalvarDialog::salvarComo: {
        auto salvando = salvarComoEAguardar();
        co_return co_await std::move(salvando);
    }
    case SairSemSalvarDialog::cancelar:
        break;
    }
    co_return false;
}

// The autosave tick: does nothing when the page is not active or the booklet has no file, since an
// autosave never asks for a name. It sends no thumbnail and shows no success message.
void EditorFilesPart::salvarSilencioso() {
    if (!m_page.isActive())
        return;
    CordelPtr atual = cordelCarregado(m_context.stores.editorBloc());
    if (!atual || !atual->path || atual->path->isEmpty())
        return;
    // Called only after the path check, so the pointer it returns is the loaded booklet with that
    // same file.
    CordelPtr cordel = prepararCordel();
    QPointer<EditorFilesPart> self(this);
    enviarSalvar(*cordel->path,
                 std::make_shared<const CordelModel>(sincronizarMetadadosAntesDeSalvar(*cordel)),
                 std::nullopt, false, true, [self](const ResultadoSalvar& r) {
                     // A refused autosave says why once, not at every tick: again only after a
                     // save succeeded or for another reason.
                     if (!self || r.tipo != ResultadoSalvar::Tipo::falhou ||
                         self->m_falhaMostrada == r.mensagem)
                         return;
                     self->m_falhaMostrada = r.mensagem;
                     SnackBar::showError(&self->m_page,
                                         QStringLiteral("Erro ao salvar automaticamente: ") +
                                             r.mensagem);
                 });
}

// Deleting through the QPointer clears it, so calling this twice or before any start does nothing.
void EditorFilesPart::cancelAutosave() {
    if (m_autosaveTimer) {
        m_autosaveTimer->stop();
        delete m_autosaveTimer.data();
    }
}

// Always cancels first, so at most one timer exists. Nothing restarts while the page is inactive
// or autosave is off.
void EditorFilesPart::restartAutosave() {
    cancelAutosave();
    if (!m_page.isActive())
        return;
    const SettingsModel& s = m_context.stores.settingsBloc().state()->settings;
    if (!s.autosaveEnabled)
        return;
    // Intervals below ten seconds, zero or negative included, fall back to thirty: a setting of 5
    // gives 30, one of 10 stays 10.
    const int segundos = s.autosaveIntervalSeconds >= 10 ? s.autosaveIntervalSeconds : 30;
    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setObjectName(QStringLiteral("AutosaveTimer"));
    m_autosaveTimer->setInterval(std::chrono::seconds(segundos));
    connect(m_autosaveTimer, &QTimer::timeout, this, [this] { salvarSilencioso(); });
    m_autosaveTimer->start();
}

// ---- captures ----

QCoro::Task<> EditorFilesPart::aguardarVezDeCapturar() {
    // Polled every 50 ms; ends early if the part is destroyed, and callers check their page after
    // it.
    QPointer<EditorFilesPart> self(this);
    // One capture at a time: the carousel has one page on screen.
    while (self && m_capturando) {
        auto espera = esperar(50ms);
        co_await std::move(espera);
    }
}

namespace {

// What the page view at hand shows cut, as it stands (and is captured).
std::vector<TextoCortado> cortesDaVista(const QGraphicsView& vista, const CordelModel& cordel,
                                        TextoCortado::Pagina pagina) {
    // Empty for views that are not PageView, such as non-page cards, so only real page layouts
    // report cut text.
    std::vector<TextoCortado> cortes;
    const auto* view = qobject_cast<const pageviews::PageView*>(&vista);
    if (!view)
        return cortes;
    // The flexible lines come from the cover or the back cover by which page is asked, so the
    // block order matches that page's blocks.
    const auto& linhas = pagina == TextoCortado::Pagina::capa ? cordel.capa->linhasFlexiveis
                                                              : cordel.contraCapa->linhasFlexiveis;
    for (const pageviews::TextoForaDaCaixa& fora : view->textosForaDaCaixa())
        cortes.push_back({.pagina = pagina,
                          .campo = fora.campo,
                          .bloco = fora.blocoId.isEmpty()
                                       ? 0
                                       : ordemDoBlocoDeTexto(linhas, fora.blocoId),
                          .linhasFora = fora.linhas});
    return cortes;
}

} // namespace

// Draws page index of all pages (0 is the cover, pages size + 1 the back cover) into an image of
// kPageWidth × kPageHeight times scale. Returns an empty capture when there is no carousel,
// booklet, view or scene, or when the page closes between bands.
QCoro::Task<EditorFilesPart::Captura> EditorFilesPart::capturarImagem(CordelPtr cordel, int index,
                                                                      double scale, QColor fundo) {
    QPointer<EditorCordelPage> page(&m_page);
    Captura captura;
    VisualizadorPaginado* carousel = m_page.carousel();
    if (!carousel || !cordel)
        co_return captura;
    // A view of its own, never the carousel's card: the canvas keeps showing the page it shows.
    const std::unique_ptr<QGraphicsView> vista = carousel->makeCaptureView(index, cordel);
    if (!vista || !vista->scene())
        co_return captura;
    // Example: with 8 inner pages, index 9 is the back cover; only the two covers are checked for
    // cut text.
    const int ultima = int(cordel->paginas->size()) + 1;
    if (index == 0 || index == ultima)
        captura.cortes =
            cortesDaVista(*vista, *cordel,
                          index == 0 ? TextoCortado::Pagina::capa : TextoCortado::Pagina::contraCapa);

    // Page views are drawn from their own scene rectangle; other views from a rectangle of the
    // fixed page size at the origin.
    const bool pagina = qobject_cast<const pageviews::PageView*>(vista.get()) != nullptr;
    const QRectF origem = pagina ? vista->scene()->sceneRect()
                                 : QRectF(0, 0, VisualizadorPaginado::kPageWidth,
                                          VisualizadorPaginado::kPageHeight);
    // Rounded, and at least one pixel in each direction, so a tiny scale never makes a null image.
    const QSize tamanho(std::max(1, int(std::lround(VisualizadorPaginado::kPageWidth * scale))),
                        std::max(1, int(std::lround(VisualizadorPaginado::kPageHeight * scale))));
    QImage imagem(tamanho, QImage::Format_ARGB32_Premultiplied);
    // Text is laid out at the screen's logical DPI; drawn at the same DPI, glyphs keep their size.
    const double dpi = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->logicalDotsPerInchY()
                           : 96.0;
    // Dots per metre is dpi / 0.0254: at 96 dpi, 3779.5 rounded to 3780.
    imagem.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    imagem.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // Filled first because the scene may leave parts unpainted, and the fill colour becomes the
    // background.
    imagem.fill(fundo);

    // Drawn in bands of rows, the events handled between two bands, so that the window keeps
    // answering while a page is drawn at print size. Each band is as tall as a few milliseconds
    // of drawing allow. Every band maps the page with the same transform, so the bands meet
    // without a seam (and a shadowed text is blurred once, then taken from the effect's cache).
    const double escalaY = tamanho.height() / origem.height();
    // Band height adapts: halved when a band took over 20 ms, down to 8 rows; doubled when under 5
    // ms, up to 1024. Example: 64 rows at 30 ms makes the next band 32.
    int linhas = 64;
    for (int topo = 0; topo < tamanho.height();) {
        const int altura = std::min(linhas, tamanho.height() - topo);
        QElapsedTimer relogio;
        relogio.start();
        {
            // A new painter per band, ended by its scope before the yield, so the image is not
            // held by a painter during the pause.
            QPainter painter(&imagem);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            // The band's source is its pixel rows divided by the vertical scale: with escalaY 4,
            // pixel rows 64 to 128 take scene y from origem.y() + 16 over a height of 16.
            vista->scene()->render(&painter, QRectF(0, topo, tamanho.width(), altura),
                                   QRectF(origem.x(), origem.y() + topo / escalaY, origem.width(),
                                          altura / escalaY),
                                   Qt::IgnoreAspectRatio);
        }
        topo += altura;
        const qint64 ms = relogio.elapsed();
        if (ms > 20 && linhas > 8)
            linhas /= 2;
        else if (ms < 5 && linhas < 1024)
            linhas *= 2;
        if (topo < tamanho.height()) {
            // Yields one turn between bands but not after the last one, then gives up if the page
            // went away meanwhile.
            auto vez = esperar(0ms);
            co_await std::move(vez);
            if (!page)
                co_return Captura{};
        }
    }
    captura.imagem = std::move(imagem);
    co_return captura;
}

// The image is moved into the worker's lambda, so the caller's copy is not touched while it is
// encoded. A null image or a failed write gives nothing, and failures are only logged.
QFuture<std::optional<QByteArray>> EditorFilesPart::codificarPng(QImage imagem) {
    // Encoded on a worker thread: a photo cover at 4 px per unit takes a few hundred ms even at
    // zlib's fastest level, and Qt's default level takes seconds.
    return QtConcurrent::run([imagem = std::move(imagem)]() -> std::optional<QByteArray> {
        if (imagem.isNull())
            return std::nullopt;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Quality 89 is zlib level 1 for Qt's PNG writer.
        if (!imagem.save(&buffer, "PNG", 89)) {
            log::warning(QStringLiteral("Erro ao capturar imagem: a imagem não pôde ser gravada "
                                        "em PNG"));
            return std::nullopt;
        }
        return png;
    });
}

// The guard runs when the capture's scope ends, on return or exception, and clears both the busy
// flag and the page's capture state; it checks both pointers since either may be gone by then.
QScopeGuard<std::function<void()>> EditorFilesPart::marcarCaptura() {
    m_capturando = true;
    return QScopeGuard<std::function<void()>>(
        [self = QPointer<EditorFilesPart>(this), page = QPointer<EditorCordelPage>(&m_page)] {
            if (self)
                self->m_capturando = false;
            if (page)
                page->setCapturing(false, false);
        });
}

// The library thumbnail: the cover at scale 2 as PNG, or nothing on a closed page, a missing
// carousel, a failed draw or an error, which is logged and never shown.
QCoro::Task<std::optional<QByteArray>> EditorFilesPart::capturarThumbnail(CordelPtr cordel) {
    QPointer<EditorCordelPage> page(&m_page);
    auto vez = aguardarVezDeCapturar();
    co_await std::move(vez);
    if (!page || !m_page.carousel())
        co_return std::nullopt;
    // Kept to the end of the coroutine, so the flag stays set through the encode that follows.
    const auto fim = marcarCaptura();
    m_page.setCapturing(true, false);
    try {
        // The cover on its paper colour, as the library shows it.
        auto captura = capturarImagem(cordel, 0, 2.0, VisualizadorPaginado::kPaperColor);
        Captura capa = co_await std::move(captura);
        if (!page || capa.imagem.isNull())
            co_return std::nullopt;
        auto png = codificarPng(std::move(capa.imagem));
        co_return co_await std::move(png);
    } catch (...) {
        log::warning(QStringLiteral("Erro ao capturar imagem: ") +
                     errorLogText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Both covers at print scale for an export, with the cut text found on them. Either picture may be
// missing in the result; callers decide whether that stops them.
QCoro::Task<EditorFilesPart::Capas>
EditorFilesPart::capturarCapasParaExportacao(CordelPtr cordel) {
    QPointer<EditorCordelPage> page(&m_page);
    auto vez = aguardarVezDeCapturar();
    co_await std::move(vez);
    Capas capas;
    if (!page || !m_page.carousel() || !cordel)
        co_return capas;
    const auto fim = marcarCaptura();
    m_page.setCapturing(true, true);
    // 4 pixels per page unit: 1191 × 1684, a whole A5 page at about 200 dpi.
    constexpr double kEscala = 4.0;
    // Each picture is encoded on a worker while the next is drawn; both are awaited at the end.
    std::optional<QFuture<std::optional<QByteArray>>> pngCapa;
    std::optional<QFuture<std::optional<QByteArray>>> pngContraCapa;
    try {
        // The covers go to paper: painted on white.
        auto c1 = capturarImagem(cordel, 0, kEscala, Qt::white);
        Captura capa = co_await std::move(c1);
        if (!page)
            co_return capas;
        // Cut text is only kept from a cover that drew, so a failed picture reports no cuts.
        if (!capa.imagem.isNull()) {
            pngCapa = codificarPng(std::move(capa.imagem));
            for (TextoCortado& c : capa.cortes)
                capas.cortes.push_back(std::move(c));
        }
        // The last index of all pages is the back cover, matching the index capturarImagem treats
        // as the back cover.
        const int ultima = int(cordel->todasAsPaginas().size()) - 1;
        auto c2 = capturarImagem(cordel, ultima, kEscala, Qt::white);
        Captura contraCapa = co_await std::move(c2);
        if (!page)
            co_return capas;
        if (!contraCapa.imagem.isNull()) {
            pngContraCapa = codificarPng(std::move(contraCapa.imagem));
            for (TextoCortado& c : contraCapa.cortes)
                capas.cortes.push_back(std::move(c));
        }
        // Encoding runs while the back cover is drawn; both results are awaited here, after all
        // drawing is done.
        if (pngCapa)
            capas.capa = co_await *pngCapa;
        if (pngContraCapa)
            capas.contraCapa = co_await *pngContraCapa;
    } catch (...) {
        log::warning(QStringLiteral("Erro ao capturar imagem: ") +
                     errorLogText(std::current_exception()));
    }
    co_return capas;
}

// Saves without a message and returns the saved copy; falls back to the booklet shown when the
// save gave nothing (no booklet or a closed page). A cancelled "save as" still returns a booklet,
// so the export goes on without a file.
QCoro::Task<CordelPtr> EditorFilesPart::salvarAntesDeExportar(CordelPtr mostrado) {
    auto salvando = salvar(false);
    CordelPtr salvo = co_await std::move(salvando);
    co_return salvo ? salvo : mostrado;
}

// Gathers cut text from the cover pictures and, when a product is given, from the product's own
// layout, merges them, and asks only when any remain. Returns true to go on; false when the poet
// stops or the page is gone.
QCoro::Task<bool> EditorFilesPart::confirmarCortes(CordelPtr cordel,
                                                   std::optional<TipoEnum> produto,
                                                   bool capasDoEditor,
                                                   std::vector<TextoCortado> dasCapas) {
    QPointer<EditorCordelPage> page(&m_page);
    std::vector<TextoCortado> cortes = std::move(dasCapas);
    if (produto && cordel) {
        // Laid out as the product lays it out, on a worker thread.
        const CordelPdfService servico(*cordel, m_context.stores.settingsBloc().state()->settings,
                                       m_context.assets);
        auto verificando = servico.verificarCortes(*produto, capasDoEditor);
        std::vector<TextoCortado> doProduto = co_await std::move(verificando);
        cortes.insert(cortes.end(), doProduto.begin(), doProduto.end());
    }
    if (!page)
        co_return false;
    // Merged before the empty check, so the dialog lists each cut once.
    cortes = juntarCortes(std::move(cortes));
    if (cortes.empty())
        co_return true;
    auto pergunta = TextoCortadoDialog::confirmar(descreverCortes(cortes), &m_page);
    const bool seguir = co_await std::move(pergunta);
    co_return page && seguir;
}

// A test seam, when set, takes the whole request and no page is pushed.
void EditorFilesPart::abrirPreview(CordelPtr cordel, TipoEnum tipo, std::optional<QByteArray> capa,
                                   std::optional<QByteArray> contraCapa) {
    if (m_seams.abrirPreviewPdf) {
        m_seams.abrirPreviewPdf(std::move(cordel), tipo, std::move(capa), std::move(contraCapa));
        return;
    }
    ScreenStack& screens = m_context.screens;
    auto* preview =
        new CordelPdfPreviewPage(m_context, *cordel, tipo, std::move(capa), std::move(contraCapa));
    QPointer<ScreenStack> stack(&screens);
    // Pops only while the preview is on top, so a back request does not remove another screen
    // pushed over it.
    QObject::connect(preview, &CordelPdfPreviewPage::backRequested, preview, [stack, preview] {
        if (stack && stack->top() == preview)
            stack->pop();
    });
    screens.push(preview);
}

// ---- pictures ----

std::optional<QString> EditorFilesPart::resolverImagem(const QString& caminho) const {
    // Null when no booklet is loaded or the path is empty. Absolute paths are only normalized;
    // relative ones must resolve inside the booklet's working folder.
    CordelPtr cordel = cordelCarregado(m_context.stores.editorBloc());
    if (!cordel || caminho.isEmpty())
        return std::nullopt;
    if (QFileInfo(caminho).isAbsolute())
        return QDir::cleanPath(caminho);
    if (!cordel->baseDir || cordel->baseDir->isEmpty())
        return std::nullopt;
    // A relative path names a file of the working folder, and nothing outside it.
    const QString base = QDir::cleanPath(QFileInfo(*cordel->baseDir).absoluteFilePath());
    const QString arquivo = QDir::cleanPath(QDir(base).absoluteFilePath(caminho));
    // A plain prefix check on the cleaned path: with base "/proj/livro", "../x.png" gives
    // "/proj/x.png" and is refused. Adding the slash also refuses a sibling such as
    // "/proj/livro2".
    if (!arquivo.startsWith(base + QLatin1Char('/')))
        return std::nullopt;
    const QFileInfo info(arquivo);
    const QString real = info.canonicalFilePath();
    const QString baseReal = QFileInfo(base).canonicalFilePath();
    // The canonical check follows symbolic links; it applies only when both paths resolve, since a
    // missing file has no canonical path, and then the textual check above stands alone.
    if (!real.isEmpty() && !baseReal.isEmpty() && !real.startsWith(baseReal + QLatin1Char('/')))
        return std::nullopt;
    return arquivo;
}

// Opens the picture editor on the file's bytes and returns its result, or nothing when the file
// cannot be resolved or read, the editor gives nothing, or the page closed meanwhile.
QCoro::Task<std::optional<QByteArray>> EditorFilesPart::abrirEstudio(QString caminho,
                                                                     QString title) {
    QPointer<EditorCordelPage> page(&m_page);
    const std::optional<QString> arquivo = resolverImagem(caminho);
    QFile file(arquivo.value_or(QString()));
    // One message covers all three failures: unresolved path, not a regular file, or not readable.
    if (!arquivo || !QFileInfo(*arquivo).isFile() || !file.open(QIODevice::ReadOnly)) {
        SnackBar::showMessage(
            &m_page, QStringLiteral("Imagem original não encontrada. Salve o projeto primeiro."));
        co_return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    file.close();
    std::optional<QByteArray> resultado;
    // A test seam replaces the editor page when set.
    if (m_seams.abrirEstudioImagem) {
        auto estudio = m_seams.abrirEstudioImagem(std::move(bytes), std::move(title));
        resultado = co_await std::move(estudio);
    } else {
        auto estudio =
            ImageEditorPage::abrir(m_context.screens, std::move(bytes), std::move(title));
        resultado = co_await std::move(estudio);
    }
    co_return page ? resultado : std::nullopt;
}

// Errors from the chooser are shown and give nothing, as do a cancelled chooser and a closed page.
QCoro::Task<std::optional<QString>> EditorFilesPart::escolherImagem() {
    QPointer<EditorCordelPage> page(&m_page);
    try {
        auto escolha = m_page.escolherArquivoImagem(kExtensoesImagem);
        std::optional<QString> arquivo = co_await std::move(escolha);
        co_return page ? arquivo : std::nullopt;
    } catch (const std::exception& e) {
        if (page)
            SnackBar::showError(page, errorText(e));
    }
    co_return std::nullopt;
}

// ---- the screen's commands ----

// The picture dialog starts where the last picture came from, or else in the library's storage
// folder (never in the documents folder, where no booklet's pictures live).
QCoro::Task<std::optional<QString>> EditorCordelPage::escolherArquivoImagem(QStringList extensoes) {
    // The remembered folder is set only after a file was chosen, so a cancelled chooser leaves it
    // as it was.
    QPointer<EditorCordelPage> self(this);
    const QString pasta = !m_screen.pastaImagens.isEmpty()
                              ? m_screen.pastaImagens
                              : m_context.stores.settingsBloc().state()->settings.storagePath;
    auto escolha = m_context.files.openFile(this, QStringLiteral("Selecionar imagem"),
                                            std::move(extensoes), pasta);
    std::optional<QString> arquivo = co_await std::move(escolha);
    if (self && arquivo)
        m_screen.pastaImagens = QFileInfo(*arquivo).absolutePath();
    co_return arquivo;
}

// Accepts .crd files and the .tmp and .bak files beside them. The chosen file goes to the store
// and is remembered in settings as the last one opened; a cancel or an error changes nothing.
QCoro::Task<> EditorCordelPage::abrirCrd() {
    QPointer<EditorCordelPage> self(this);
    std::optional<QString> arquivo;
    try {
        // Starts in the library's folder, where the poet's booklets are kept.
        auto escolha = m_context.files.openFile(
            this, QStringLiteral("Abrir cordel"),
            {QStringLiteral("crd"), QStringLiteral("tmp"), QStringLiteral("bak")},
            currentSettings().storagePath);
        arquivo = co_await std::move(escolha);
    } catch (const std::exception& e) {
        if (self)
            SnackBar::showError(this, errorText(e));
        co_return;
    }
    if (!self || !arquivo)
        co_return;
    editor().add(AbrirArquivoCrd{.arquivo = *arquivo});
    SettingsModel s = currentSettings();
    s.ultimoArquivoAberto = *arquivo;
    settings().add(UpdateSettings{.settings = s});
}

QCoro::Task<> EditorCordelPage::salvarCrd() {
    // With feedback, so a success shows its message.
    auto salvando = m_files->salvar(true);
    co_await std::move(salvando);
}

QCoro::Task<> EditorCordelPage::salvarComoCrd() {
    auto salvando = m_files->salvarComo(nullptr);
    co_await std::move(salvando);
}

void EditorCordelPage::restartAutosave() {
    m_files->restartAutosave();
}

void EditorCordelPage::cancelAutosave() {
    // Checked because the part may not exist yet or already be gone when the page stops.
    if (m_files)
        m_files->cancelAutosave();
}

// Saves first, then captures both covers from the booklet just saved; gives nothing, after showing
// an error that names the product, when either cover failed, and nothing silently when the page
// closed.
QCoro::Task<std::optional<EditorFilesPart::ExportacaoComCapas>>
EditorFilesPart::salvarECapturarCapas(CordelPtr mostrado, QString produto) {
    QPointer<EditorCordelPage> page(&m_page);
    auto salvando = salvarAntesDeExportar(std::move(mostrado));
    CordelPtr usado = co_await std::move(salvando);
    if (!page)
        co_return std::nullopt;
    auto captura = capturarCapasParaExportacao(usado);
    Capas capas = co_await std::move(captura);
    if (!page)
        co_return std::nullopt;
    if (!capas.capa || !capas.contraCapa) {
        SnackBar::showError(
            &m_page,
            QStringLiteral("Falha ao renderizar imagens da capa/contracapa para o ") + produto);
        co_return std::nullopt;
    }
    co_return ExportacaoComCapas{std::move(usado), std::move(*capas.capa),
                                 std::move(*capas.contraCapa), std::move(capas.cortes)};
}

// The cover PDF: covers are captured only when settings ask for the cover as a picture, and the
// editor's covers count only when both pictures exist; otherwise the PDF lays out the cover
// itself.
QCoro::Task<> EditorCordelPage::gerarPdfCapa(CordelPtr cordel) {
    QPointer<EditorCordelPage> self(this);
    EditorFilesPart& part = *m_files;
    auto salvando = part.salvarAntesDeExportar(cordel);
    CordelPtr usado = co_await std::move(salvando);
    if (!self)
        co_return;
    EditorFilesPart::Capas capas;
    if (currentSettings().renderizarCapaComoImagem) {
        auto captura = part.capturarCapasParaExportacao(usado);
        capas = co_await std::move(captura);
        if (!self)
            co_return;
    }
    // Cut text is checked on the captured covers and on the cover product's layout before the
    // preview opens.
    auto confirmando = part.confirmarCortes(usado, TipoEnum::capa, capas.capa && capas.contraCapa,
                                            capas.cortes);
    if (!co_await std::move(confirmando) || !self)
        co_return;
    part.abrirPreview(usado, TipoEnum::capa, capas.capa, capas.contraCapa);
}

// The inner pages PDF needs no cover pictures, so only its own layout is checked.
QCoro::Task<> EditorCordelPage::gerarPdfMiolo(CordelPtr cordel) {
    QPointer<EditorCordelPage> self(this);
    EditorFilesPart& part = *m_files;
    auto salvando = part.salvarAntesDeExportar(cordel);
    CordelPtr usado = co_await std::move(salvando);
    if (!self)
        co_return;
    auto confirmando = part.confirmarCortes(usado, TipoEnum::conteudo, false, {});
    if (!co_await std::move(confirmando) || !self)
        co_return;
    part.abrirPreview(usado, TipoEnum::conteudo, std::nullopt, std::nullopt);
}

// The e-book PDF always needs both cover pictures; it stops when salvarECapturarCapas gives
// nothing.
QCoro::Task<> EditorCordelPage::exportarEbookPdf(CordelPtr cordel) {
    QPointer<EditorCordelPage> self(this);
    EditorFilesPart& part = *m_files;
    auto preparando = part.salvarECapturarCapas(std::move(cordel), QStringLiteral("PDF"));
    std::optional<EditorFilesPart::ExportacaoComCapas> pronto = co_await std::move(preparando);
    if (!self || !pronto)
        co_return;
    auto confirmando =
        part.confirmarCortes(pronto->cordel, TipoEnum::ebook, true, std::move(pronto->cortes));
    if (!co_await std::move(confirmando) || !self)
        co_return;
    part.abrirPreview(pronto->cordel, TipoEnum::ebook, pronto->capa, pronto->contraCapa);
}

QCoro::Task<> EditorCordelPage::exportarEbookEpub(CordelPtr cordel) {
    QPointer<EditorCordelPage> self(this);
    EditorFilesPart& part = *m_files;
    auto preparando = part.salvarECapturarCapas(std::move(cordel), QStringLiteral("EPUB"));
    std::optional<EditorFilesPart::ExportacaoComCapas> pronto = co_await std::move(preparando);
    if (!self || !pronto)
        co_return;
    // The EPUB reflows its pages' verses: only the cover pictures can cut a text.
    auto confirmando =
        part.confirmarCortes(pronto->cordel, std::nullopt, true, std::move(pronto->cortes));
    if (!co_await std::move(confirmando) || !self)
        co_return;
    QString caminho;
    try {
        // Written from the saved booklet and both cover pictures; any error is shown and nothing
        // else happens.
        CordelEpubService servico(*pronto->cordel);
        auto exportando = servico.exportEpub(pronto->capa, pronto->contraCapa);
        caminho = co_await std::move(exportando);
    } catch (const std::exception& e) {
        if (self)
            SnackBar::showError(this, QStringLiteral("Erro ao gerar EPUB: ") + errorText(e));
        co_return;
    }
    // An empty path from the service ends the export without the dialog.
    if (!self || caminho.isEmpty())
        co_return;
    auto dialogo = EpubExportadoDialog::mostrar(caminho, m_context.launcher, this);
    co_await std::move(dialogo);
}

// ---- papiro mode ----

QCoro::Task<> EditorCordelPage::entrarModoPapiro(CordelPtr cordel) {
    if (!cordel)
        co_return;
    if (!m_papiroView)
        m_papiroView = buildPapiroView(m_canvas);
    if (auto* view = qobject_cast<PapiroView*>(m_papiroView.data()))
        view->setTexto(papiro::juntarPaginas(*cordel->paginas));
    setPapiroMode(true);
}

// Asks how many stanzas per page, then splits the papiro text into pages and leaves the mode.
// Nothing happens when the dialog is cancelled, the page closed, or the mode was left meanwhile.
QCoro::Task<> EditorCordelPage::retornarModoConvencional(CordelPtr cordel) {
    QPointer<EditorCordelPage> self(this);
    auto pergunta = EstrofesPorPaginaDialog::perguntar(this);
    const std::optional<int> k = co_await std::move(pergunta);
    if (!self || !k || !m_screen.isPapiroMode)
        co_return;
    // The store's booklet is preferred since it holds the latest edits; the argument is only a
    // fallback.
    CordelPtr base = cordelCarregado(editor());
    if (!base)
        base = cordel;
    if (!base)
        co_return;
    EditorFilesPart& part = *m_files;
    CordelPtr dividido = part.aplicarPapiro(base, *k);
    // Leave once the store holds the split booklet and its listeners ran, so that the new last
    // page they would jump to is never chosen: leaving ends on the cover.
    for (int i = 0; i < 100 && self && cordelCarregado(editor()) != dividido; ++i) {
        auto espera = esperar(10ms);
        co_await std::move(espera);
    }
    if (!self)
        co_return;
    // One more event turn lets the store's listeners react to the new booklet before the page is
    // reset.
    auto turno = esperar(0ms);
    co_await std::move(turno);
    if (!self)
        co_return;
    // Clearing the pending jump and setting page 0 before leaving makes the carousel open on the
    // cover.
    m_screen.jumpToNewPagePending = false;
    m_screen.currentPage = 0;
    setPapiroMode(false);
    if (m_carousel)
        m_carousel->jumpToPage(0);
}

// The listener is tied to the view and checks the guard and the mode, so it does nothing once the
// view is gone or the mode is off.
QWidget* EditorCordelPage::buildPapiroView(QWidget* parent) {
    auto* view = new PapiroView(parent);
    // Another booklet opened while the mode is on brings its own text.
    QPointer<PapiroView> guard(view);
    editor().listen(view, [this, guard](const EditorCordelBloc::StatePtr& before,
                                        const EditorCordelBloc::StatePtr& now) {
        if (!guard || !m_screen.isPapiroMode)
            return;
        const bool antes = dynamic_cast<const EditorCarregado*>(before.get()) != nullptr;
        const auto* agora = dynamic_cast<const EditorCarregado*>(now.get());
        // Only the move from not loaded to loaded, that is a newly opened booklet, replaces the
        // text; ordinary edits keep what the poet is typing.
        if (!antes && agora)
            guard->setTexto(papiro::juntarPaginas(*agora->cordel->paginas));
    });
    return view;
}

// Uses the booklet's inner font and the papiro font size from screen state; other view types are
// left alone.
void EditorCordelPage::updatePapiroView(QWidget* view) {
    if (auto* papiroView = qobject_cast<PapiroView*>(view))
        papiroView->setFonte(cordel()->fonteMiolo, m_screen.papiroFontSize);
}

// ---- pictures and metadata ----

QCoro::Task<> EditorCordelPage::selecionarImagemCapa() {
    // A cancelled or failed choice sends nothing.
    auto escolha = m_files->escolherImagem();
    if (std::optional<QString> arquivo = co_await std::move(escolha))
        editor().add(AtualizarImagemCapa{.arquivo = *arquivo});
}

// The same picture chooser for the back cover; isLogo tells the store which of its pictures to
// replace.
QCoro::Task<> EditorCordelPage::selecionarImagem(bool isLogo) {
    auto escolha = m_files->escolherImagem();
    if (std::optional<QString> arquivo = co_await std::move(escolha))
        editor().add(AtualizarImagemContraCapa{.arquivo = *arquivo, .isLogo = isLogo});
}

// indiceInterno is passed as is to the store event.
QCoro::Task<> EditorCordelPage::selecionarImagemPagina(int indiceInterno) {
    auto escolha = m_files->escolherImagem();
    if (std::optional<QString> arquivo = co_await std::move(escolha))
        editor().add(AtualizarImagemPagina{.indice = indiceInterno, .arquivo = *arquivo});
}

// alvo picks the picture: "capa", "logo" or "apoio"; any other value, or an empty path, returns
// without opening the editor. The edited bytes go to the store with the same target.
QCoro::Task<> EditorCordelPage::editarImagem(QString alvo) {
    QPointer<EditorCordelPage> self(this);
    CordelPtr c = cordelCarregado(editor());
    if (!c)
        co_return;
    std::optional<QString> caminho;
    if (alvo == QStringLiteral("capa"))
        caminho = c->capa->imagemUrl;
    else if (alvo == QStringLiteral("logo"))
        caminho = c->contraCapa->imagemLogoUrl;
    else if (alvo == QStringLiteral("apoio"))
        caminho = c->contraCapa->imagensApoioUrl;
    if (!caminho || caminho->isEmpty())
        co_return;
    auto estudio = m_files->abrirEstudio(*caminho, QStringLiteral("Estúdio de Imagem: ") + alvo);
    std::optional<QByteArray> resultado = co_await std::move(estudio);
    if (!self || !resultado)
        co_return;
    editor().add(AtualizarImagemProcessada{.bytes = *resultado, .alvo = alvo});
}

// Opens the editor on a page picture, then writes the result as a new PNG file and points the page
// at it. Failures are logged, not shown, and leave the page's picture as it was.
QCoro::Task<> EditorCordelPage::editarImagemPagina(int indiceInterno, QString imagemUrl) {
    QPointer<EditorCordelPage> self(this);
    if (!cordelCarregado(editor()) || imagemUrl.isEmpty())
        co_return;
    auto estudio = m_files->abrirEstudio(imagemUrl, QStringLiteral("Estúdio de Imagem: Página ") +
                                                        QString::number(indiceInterno + 1));
    std::optional<QByteArray> resultado = co_await std::move(estudio);
    if (!self || !resultado)
        co_return;
    // The booklet may have changed while the studio was open: its folder now.
    CordelPtr atual = cordelCarregado(editor());
    // The booklet's working folder when it has one, otherwise the private temporary folder, which
    // is removed when the program ends.
    const QString pasta = atual && atual->baseDir && !atual->baseDir->isEmpty()
                              ? *atual->baseDir
                              : pastaTemporariaPrivada();
    // Page index plus the current time in milliseconds, as in "processed_pagina_2_<ms>.png", so
    // each edit writes a new file rather than replacing one.
    const QString nome = QStringLiteral("processed_pagina_%1_%2.png")
                             .arg(indiceInterno)
                             .arg(m_context.now().toMSecsSinceEpoch());
    try {
        if (pasta.isEmpty())
            throw Error(QStringLiteral("não há pasta temporária para a imagem"));
        const QString assets = QDir(pasta).filePath(QStringLiteral("assets"));
        if (!QDir().mkpath(assets))
            throw Error(QStringLiteral("não foi possível criar a pasta ") + assets);
        // QSaveFile writes to a temporary file and renames it only on commit, so a short write
        // leaves no partial picture under the final name.
        QSaveFile saida(QDir(assets).filePath(nome));
        if (!saida.open(QIODevice::WriteOnly) || saida.write(*resultado) != resultado->size() ||
            !saida.commit())
            throw Error(fileErrorText(saida));
        // Sent only after the commit succeeded, so the page never points at a file that was not
        // written.
        editor().add(AtualizarImagemPagina{.indice = indiceInterno, .arquivo = saida.fileName()});
    } catch (...) {
        log::warning(QStringLiteral("Erro ao salvar imagem processada da página: ") +
                     errorLogText(std::current_exception()));
    }
}

// Opens the dialog on the booklet's current metadata and sends the answer to the store; a cancel
// or a closed page changes nothing.
QCoro::Task<> EditorCordelPage::abrirDialogoMetadados(CordelPtr cordel) {
    QPointer<EditorCordelPage> self(this);
    if (!cordel)
        co_return;
    auto pergunta = MetadataDialog::ask(this, MetadataInput{.isNovo = false,
                                                            .titulo = cordel->docTitulo,
                                                            .autores = cordel->docAutores,
                                                            .local = cordel->docLocal,
                                                            .data = cordel->docData,
                                                            .genero = cordel->docGenero});
    const std::optional<MetadataResult> r = co_await std::move(pergunta);
    if (!self || !r)
        co_return;
    editor().add(AtualizarMetadados{.titulo = r->titulo,
                                    .autores = r->autores,
                                    .local = r->local,
                                    .data = r->data,
                                    .genero = r->genero});
}

} // namespace trovaleza
