#pragma once

// The editor screen's guarded actions, pickers and dialogs. They change the booklet only by
// sending events to the editor store, and only while `screen` (the editor screen, parent of
// every dialog) still exists after each wait.

#include "core/assets/shared_assets.h"
#include "data/models/cordel_model.h"
#include "logic/bloc/editor_cordel_state.h"
#include "presentation/dialogs/editor/pickers.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace trovaleza {
class EditorCordelBloc;
}

namespace trovaleza::editor_dialogs {

inline const QString kPromptAdicionar =
    QStringLiteral("Digite a senha do autor para adicionar novas páginas:");
inline const QString kPromptRemover =
    QStringLiteral("Digite a senha do autor para remover esta página:");
inline const QString kPromptDesbloquear =
    QStringLiteral("Digite a senha do autor para desbloquear esta página:");
inline const QString kPromptDesbloquearTodas =
    QStringLiteral("Digite a senha do autor para desbloquear todas as páginas:");
inline const QString kMinimoUmaPagina =
    QStringLiteral("O cordel deve conter pelo menos uma página de miolo.");

// Yes at once when `cordel` has no password; otherwise the password prompt with `prompt`,
// checked against `cordel` (the booklet as the caller saw it).
QCoro::Task<bool> verificarSenhaSeProtegido(QWidget* screen, CordelPtr cordel, QString prompt);

// Removes inner page `indice` after the guards: at least two inner pages, the password when the
// page is locked or the booklet has one, then the confirmation. Yes only when RemoverPagina was
// sent.
QCoro::Task<bool> tentarExcluirPagina(QWidget* screen, EditorCordelBloc& editor, CordelPtr cordel,
                                      int indice);

QCoro::Task<> mostrarDialogoDefinirSenha(QWidget* screen, EditorCordelBloc& editor);
QCoro::Task<> mostrarDialogoAlterarSenha(QWidget* screen, EditorCordelBloc& editor,
                                         CordelPtr cordel);
QCoro::Task<> mostrarDialogoRemoverSenha(QWidget* screen, EditorCordelBloc& editor,
                                         CordelPtr cordel);

// The template sheet of global page `indiceGlobal` of `cordel`.
QCoro::Task<> mostrarSeletorTemplates(QWidget* screen, EditorCordelBloc& editor, int indiceGlobal,
                                      CordelPtr cordel);
// The frame sheet of the back cover when `paginaAtual` is its index, else of the cover. The
// change is made on the booklet current when the choice is made. The frames come from `assets`.
QCoro::Task<> mostrarSeletorBordas(QWidget* screen, EditorCordelBloc& editor, int paginaAtual,
                                   CordelPtr cordel, SharedAssets assets);
// Copies the style of inner page `indice` to every inner page, offering "Desfazer" until the
// store publishes a later change.
QCoro::Task<> mostrarDialogoAplicarEstiloMiolo(QWidget* screen, EditorCordelBloc& editor,
                                               CordelPtr cordel, int indice);

// The add-row menu of the flexible cover (`paginaAtual` 0) or back cover (any other page).
QCoro::Task<> mostrarMenuAdicionarLinhaFlexivel(QWidget* screen, EditorCordelBloc& editor,
                                                int paginaAtual, double fontSize);
// Appends a row of `tipo` to the rows current in the store and sends the whole list.
void adicionarLinhaFlexivel(EditorCordelBloc& editor, TipoLinha tipo, int paginaAtual,
                            double fontSize);

} // namespace trovaleza::editor_dialogs
