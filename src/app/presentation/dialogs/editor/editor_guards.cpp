/*
 * Runs the editor screen's dialogs as coroutines and turns their outcomes into events on the
 * editor store. ask wraps openDialog and hands back the result code and a guarded pointer to the
 * dialog, so the outcome can still be read after the wait; it also schedules the dialog's
 * deletion. The public functions check their inputs, await one or more dialogs, check again that
 * the screen or dialog still exists, and only then add events. Changes built on the booklet's
 * present content read it from the store through cordelAtual. verificarSenhaSeProtegido is the
 * password gate that tentarExcluirPagina runs before its own confirmation.
 */
#include "presentation/dialogs/editor/editor_guards.h"

#include "data/services/border_frames_service.h"
#include "data/services/template_registry.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "presentation/dialogs/editor/password_dialogs.h"
#include "presentation/snack_bar.h"

#include <QPointer>

#include <memory>

namespace trovaleza::editor_dialogs {

namespace {

// The booklet the store holds now, or null.
CordelPtr cordelAtual(const EditorCordelBloc& editor) {
    // The result is empty unless the store is in EditorCarregado, so a store in any other state is
    // treated like a missing booklet.
    const auto loaded = editor.stateAs<EditorCarregado>();
    return loaded ? loaded->cordel : nullptr;
}

// Opens a dialog made by `make` on `screen` and waits; gives its code and the dialog (to read
// its outcome), or a rejected code once the screen is gone. The dialog is deleted later.
template <class D> QCoro::Task<std::pair<int, QPointer<D>>> ask(QWidget* screen, D* dialog) {
    // Both are held as QPointers because the screen or the dialog may be deleted while the dialog
    // is open.
    QPointer<QWidget> guard(screen);
    QPointer<D> d(dialog);
    auto wait = openDialog(dialog);
    const int code = co_await std::move(wait);
    if (d)
        d->deleteLater();
    // If the screen went away, the code becomes Rejected even when the dialog was accepted, so
    // callers refuse without checking the screen themselves.
    co_return std::pair{guard ? code : int(QDialog::Rejected), d};
}

} // namespace

QCoro::Task<bool> verificarSenhaSeProtegido(QWidget* screen, CordelPtr cordel, QString prompt) {
    // A null cordel counts as unprotected. Without a screen there is no parent for the prompt, so
    // a protected booklet is refused.
    if (!cordel || !cordel->temSenhaProtecao())
        co_return true;
    if (!screen)
        co_return false;
    // cordel is handed to the prompt so the typed password is checked against the booklet as the
    // caller saw it; here only accept or reject is read.
    auto* dialog = new SenhaDialog(SenhaDialog::Tipo::Prompt, cordel, prompt, screen);
    auto wait = ask(screen, dialog);
    const auto [code, d] = co_await std::move(wait);
    co_return code == QDialog::Accepted;
}

QCoro::Task<bool> tentarExcluirPagina(QWidget* screen, EditorCordelBloc& editor, CordelPtr cordel,
                                      int indice) {
    QPointer<QWidget> guard(screen);
    // indice counts inner pages from 0; for example, with 3 inner pages the valid values are 0, 1
    // and 2.
    if (!cordel || indice < 0 || indice >= cordel->paginas->size())
        co_return false;
    // A single inner page is never removed: the snack bar explains why, and no dialog is opened.
    if (cordel->paginas->size() < 2) {
        if (guard)
            SnackBar::showMessage(screen, kMinimoUmaPagina, SnackBar::Options{.durationMs = 2000});
        co_return false;
    }
    // The password is asked when the page is locked or the booklet is protected. An unlocked page
    // of an unprotected booklet goes straight to the confirmation.
    if (cordel->paginas->at(indice)->isBloqueada() || cordel->temSenhaProtecao()) {
        // A locked page of a booklet without a password needs no password: the prompt says yes.
        auto check = verificarSenhaSeProtegido(screen, cordel, kPromptRemover);
        if (!co_await std::move(check))
            co_return false;
    }
    // Checked again because the password prompt may have outlasted the screen.
    if (!guard)
        co_return false;
    // The confirmation shows a 1-based number, so indice 0 is announced as page 1.
    auto wait = ask(screen, new ConfirmarExclusaoDialog(indice + 1, screen));
    const auto [code, d] = co_await std::move(wait);
    if (code != QDialog::Accepted || !guard)
        co_return false;
    editor.add(RemoverPagina{.indice = indice});
    co_return true;
}

namespace {

// Shared by the define, change and remove flows. When no booklet is given, the dialog receives
// CordelModel::vazio(), so it always has one to read.
QCoro::Task<> senhaDialog(QWidget* screen, EditorCordelBloc& editor, SenhaDialog::Tipo tipo,
                          CordelPtr cordel, QString sucesso) {
    QPointer<QWidget> guard(screen);
    if (!screen)
        co_return;
    if (!cordel)
        cordel = std::make_shared<const CordelModel>(CordelModel::vazio());
    auto wait = ask(screen, new SenhaDialog(tipo, cordel, QString(), screen));
    const auto [code, d] = co_await std::move(wait);
    // The new password is read through d after the wait, so a dialog that is already destroyed
    // ends the flow here too.
    if (code != QDialog::Accepted || !guard || !d)
        co_return;
    // Removing needs nothing from the dialog; defining and changing both send the new password the
    // dialog holds.
    if (tipo == SenhaDialog::Tipo::Remover)
        editor.add(RemoverSenhaProtecao{});
    else
        editor.add(DefinirSenhaProtecao{.senha = d->takeNovaSenha()});
    SnackBar::showMessage(screen, sucesso);
}

} // namespace

QCoro::Task<> mostrarDialogoDefinirSenha(QWidget* screen, EditorCordelBloc& editor) {
    auto run = senhaDialog(screen, editor, SenhaDialog::Tipo::Definir, nullptr,
                           QStringLiteral("Senha de proteção definida com sucesso!"));
    co_await std::move(run);
}

QCoro::Task<> mostrarDialogoAlterarSenha(QWidget* screen, EditorCordelBloc& editor,
                                         CordelPtr cordel) {
    auto run = senhaDialog(screen, editor, SenhaDialog::Tipo::Alterar, std::move(cordel),
                           QStringLiteral("Senha de proteção alterada com sucesso!"));
    co_await std::move(run);
}

QCoro::Task<> mostrarDialogoRemoverSenha(QWidget* screen, EditorCordelBloc& editor,
                                         CordelPtr cordel) {
    auto run = senhaDialog(screen, editor, SenhaDialog::Tipo::Remover, std::move(cordel),
                           QStringLiteral("Proteção por senha removida com sucesso!"));
    co_await std::move(run);
}

// indiceGlobal counts the cover as 0, inner pages as 1..n and the back cover as n+1. For example,
// with n = 4, 5 is the back cover and 3 is inner page index 2.
QCoro::Task<> mostrarSeletorTemplates(QWidget* screen, EditorCordelBloc& editor, int indiceGlobal,
                                      CordelPtr cordel) {
    if (!screen || !cordel)
        co_return;
    const int n = static_cast<int>(cordel->paginas->size());
    if (indiceGlobal < 0 || indiceGlobal > n + 1)
        co_return;
    QString title;
    QString current;
    QList<TemplateDefinition> list;
    if (indiceGlobal == 0) {
        title = QStringLiteral("Escolher Template da Capa");
        current = cordel->capa->templateId;
        list = TemplateRegistry::capas();
    } else if (indiceGlobal == n + 1) {
        title = QStringLiteral("Escolher Template da Contra-Capa");
        current = cordel->contraCapa->templateId;
        list = TemplateRegistry::contracapas();
    } else {
        // For inner pages the global index equals the 1-based page number, so it serves directly
        // as the number in the title.
        title = QStringLiteral("Escolher Template da Página %1").arg(indiceGlobal);
        current = cordel->paginas->at(indiceGlobal - 1)->templateId;
        list = TemplateRegistry::paginas();
    }
    auto wait = ask(screen, new TemplatePickerSheet(title, list, current, screen));
    const auto [code, d] = co_await std::move(wait);
    // The choice is applied to the global index the sheet was opened for, and the store's booklet
    // is not read again.
    if (code != QDialog::Accepted || !d)
        co_return;
    const QString id = d->chosenId();
    if (indiceGlobal == 0)
        editor.add(AlterarTemplateCapa{.templateId = id});
    else if (indiceGlobal == n + 1)
        editor.add(AlterarTemplateContraCapa{.templateId = id});
    else
        editor.add(AlterarTemplatePagina{.indice = indiceGlobal - 1, .templateId = id});
}

// A paginaAtual equal to n+1 selects the back cover; any other value, inner pages included, edits
// the cover.
QCoro::Task<> mostrarSeletorBordas(QWidget* screen, EditorCordelBloc& editor, int paginaAtual,
                                   CordelPtr cordel, SharedAssets assets) {
    QPointer<QWidget> guard(screen);
    if (!screen || !cordel)
        co_return;
    auto load = BorderFramesService::getAvailableBorderAssets(assets);
    const QStringList frames = co_await std::move(load);
    // Loading the frames is a wait of its own, so the screen is checked again before the sheet is
    // built on it.
    if (!guard)
        co_return;
    const bool contraCapa = paginaAtual == cordel->paginas->size() + 1;
    const std::optional<QString> current =
        contraCapa ? cordel->contraCapa->bordaUrl : cordel->capa->bordaUrl;
    auto wait = ask(screen, new BorderPickerSheet(frames, current, *assets, screen));
    const auto [code, d] = co_await std::move(wait);
    if (code != QDialog::Accepted || !d)
        co_return;
    // On the booklet as it is now: an edit made while the sheet was open is kept.
    const CordelPtr now = cordelAtual(editor);
    if (!now)
        co_return;
    const std::optional<QString> chosen = d->chosen();
    // An absent choice is sent with clearBordaUrl set next to the empty bordaUrl. Everything else
    // is copied from the store's current booklet.
    CordelModel changed =
        contraCapa
            ? now->copyWith({.contraCapa = now->contraCapa->copyWith(
                                 {.bordaUrl = chosen, .clearBordaUrl = !chosen})})
            : now->copyWith(
                  {.capa = now->capa->copyWith({.bordaUrl = chosen, .clearBordaUrl = !chosen})});
    // The whole booklet is replaced in one event, differing from the current state only in the one
    // frame.
    editor.add(AtualizarCordelTotal{.cordel = std::make_shared<const CordelModel>(changed)});
}

QCoro::Task<> mostrarDialogoAplicarEstiloMiolo(QWidget* screen, EditorCordelBloc& editor,
                                               CordelPtr cordel, int indice) {
    QPointer<QWidget> guard(screen);
    if (!screen || !cordel || indice < 0 || indice >= cordel->paginas->size())
        co_return;
    const PaginaPtr pagina = cordel->paginas->at(indice);
    const int count = static_cast<int>(cordel->paginas->size());
    // The style is copied before the wait, so the event sends the style the dialog showed, even if
    // the page is edited while it is open.
    const double fontSize = pagina->fontSize;
    const QString textAlign = pagina->textAlign;
    const bool bold = pagina->bold;
    auto wait = ask(screen, new AplicarEstiloDialog(pagina->numeroPagina, count, fontSize,
                                                    textAlign, bold, screen));
    const auto [code, d] = co_await std::move(wait);
    if (code != QDialog::Accepted || !guard)
        co_return;
    editor.add(
        AplicarEstiloEmTodoMiolo{.fontSize = fontSize, .textAlign = textAlign, .bold = bold});
    // Any earlier snack bar is removed first, so the undo offer is the one on screen.
    SnackBar::hideCurrent(screen);
    EditorCordelBloc* store = &editor;
    // persistent keeps the bar up until it is closed or withdrawn below. Its action sends
    // DesfazerEdicao, which undoes the latest edit.
    SnackBar* bar = SnackBar::showMessage(
        screen, QStringLiteral("Estilo aplicado a todas as %1 páginas do miolo.").arg(count),
        SnackBar::Options{.actionText = QStringLiteral("Desfazer"),
                          .onAction = [store] { store->add(DesfazerEdicao{}); },
                          .closeButton = true,
                          .persistent = true});
    // If no bar was shown, there is no offer to withdraw.
    if (!bar)
        co_return;
    // The first state published from now on is the style change itself; any later one is
    // another change, after which "Desfazer" would undo something else.
    auto seen = std::make_shared<int>(0);
    QPointer<SnackBar> barGuard(bar);
    editor.listen(bar, [seen, barGuard](const auto&, const auto&) {
        // Trace: the style event publishes one state, seen becomes 1 and the bar stays. The next
        // published state makes seen 2, and the bar is hidden and deleted.
        if (++*seen > 1 && barGuard) {
            barGuard->hide();
            barGuard->deleteLater();
        }
    });
}

QCoro::Task<> mostrarMenuAdicionarLinhaFlexivel(QWidget* screen, EditorCordelBloc& editor,
                                                int paginaAtual, double fontSize) {
    if (!screen)
        co_return;
    auto wait = ask(screen, new AddRowSheet(screen));
    const auto [code, d] = co_await std::move(wait);
    // A sheet accepted without a chosen row type changes nothing.
    if (code != QDialog::Accepted || !d || !d->chosen())
        co_return;
    // The rows are read from the store only now, inside adicionarLinhaFlexivel, after the choice
    // is made.
    adicionarLinhaFlexivel(editor, *d->chosen(), paginaAtual, fontSize);
}

void adicionarLinhaFlexivel(EditorCordelBloc& editor, TipoLinha tipo, int paginaAtual,
                            double fontSize) {
    // The store's current booklet is used, so rows added while a menu was open are kept.
    const CordelPtr cordel = cordelAtual(editor);
    if (!cordel)
        return;
    // paginaAtual 0 edits the cover; any other value edits the back cover.
    const bool capa = paginaAtual == 0;
    // A cover without flexible rows starts from an empty list, so the new row becomes its only
    // entry.
    LinhasFlexiveis linhas =
        (capa ? cordel->capa->linhasFlexiveis : cordel->contraCapa->linhasFlexiveis)
            .value_or(LinhasFlexiveis{});
    linhas << novaLinhaFlexivel(tipo, fontSize);
    // The whole list is sent, replacing the rows held in the store.
    if (capa)
        editor.add(AtualizarLinhasCapaFlexivel{.linhas = linhas});
    else
        editor.add(AtualizarLinhasContraCapaFlexivel{.linhas = linhas});
}

} // namespace trovaleza::editor_dialogs
