#pragma once

#include "data/models/cordel_model.h"
#include "logic/bloc/editor_cordel_state.h"
#include "presentation/dialogs/dialog_host.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace trovaleza::editor_dialogs {

// The password dialogs of the editor. None closes on a click outside. What was typed is wiped
// when the dialog finishes; a checked new password is handed out once with takeNovaSenha().
class SenhaDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    enum class Tipo {
        Prompt,  // "Cordel Protegido por Senha": the caller's prompt, checks against `cordel`
        Definir, // "Definir Senha de Proteção"
        Alterar, // "Alterar Senha de Proteção": checks the current password against `cordel`
        Remover, // "Remover Proteção por Senha": checks against `cordel`
    };

    // `cordel` is the booklet as the caller saw it; `prompt` is used by Tipo::Prompt only.
    SenhaDialog(Tipo tipo, CordelPtr cordel, const QString& prompt, QWidget* parent);

    static QString titulo(Tipo tipo);

    Tipo tipo() const { return m_tipo; }
    // The trimmed new password accepted by "Definir" or "Alterar"; empties it.
    QString takeNovaSenha();
    QString errorText() const;
    QList<QLineEdit*> fields() const { return m_fields; }
    QPushButton* confirmButton() const { return m_confirm; }

public slots:
    void done(int result) override;

private:
    void confirm();

    Tipo m_tipo;
    CordelPtr m_cordel;
    QList<QLineEdit*> m_fields;
    QLabel* m_error = nullptr;
    QPushButton* m_confirm = nullptr;
    QString m_nova;
};

// The confirmation of a page removal: "Excluir Página <n>?".
class ConfirmarExclusaoDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    ConfirmarExclusaoDialog(int numero, QWidget* parent);
};

} // namespace trovaleza::editor_dialogs
