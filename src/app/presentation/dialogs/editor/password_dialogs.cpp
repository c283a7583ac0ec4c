/*
 * Builds the editor's password dialog in one of four kinds, and the confirmation shown before a
 * page is removed. The constructor picks the icon, the explanatory text, the field captions and
 * the button label from the kind. It adds one field per caption and routes both the confirm button
 * and Return in any field to confirm(). confirm() checks the trimmed entries against the booklet
 * or against each other, and on failure it shows an error and leaves the dialog open; on success
 * it stores any new password and accepts. done() passes the fields to wipe on every close, and
 * takeNovaSenha() hands the stored password out once.
 */
#include "presentation/dialogs/editor/password_dialogs.h"

#include "presentation/dialogs/editor/editor_dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trovaleza::editor_dialogs {

// The constructor uses this both for the window title and for the heading row. The trailing empty
// return is reached only for a value outside the four enumerators.
QString SenhaDialog::titulo(Tipo tipo) {
    switch (tipo) {
    case Tipo::Prompt:
        return QStringLiteral("Cordel Protegido por Senha");
    case Tipo::Definir:
        return QStringLiteral("Definir Senha de Proteção");
    case Tipo::Alterar:
        return QStringLiteral("Alterar Senha de Proteção");
    case Tipo::Remover:
        return QStringLiteral("Remover Proteção por Senha");
    }
    return {};
}

SenhaDialog::SenhaDialog(Tipo tipo, CordelPtr cordel, const QString& prompt, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::ignored), m_tipo(tipo), m_cordel(std::move(cordel)) {
    setWindowTitle(titulo(tipo));
    setObjectName(QStringLiteral("SenhaDialog"));
    setMinimumWidth(480); // the heading on one line
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);

    // These locals are filled per kind by the switch below; the icon stays brown except for
    // Remover.
    QString iconName;
    QColor iconColor = kBrown;
    QString text;
    QStringList captions;
    QString confirmText;
    // Alterar leaves the text empty, so no explanatory label is added. Prompt shows the caller's
    // prompt unchanged.
    switch (tipo) {
    case Tipo::Prompt:
        iconName = QStringLiteral("lock");
        text = prompt;
        captions = {QStringLiteral("Senha de Proteção")};
        confirmText = QStringLiteral("Confirmar");
        break;
    case Tipo::Definir:
        iconName = QStringLiteral("shield");
        text = QStringLiteral("Esta senha será exigida para desbloquear páginas protegidas ou "
                              "alterar a estrutura do cordel por quem receber o arquivo.");
        captions = {QStringLiteral("Nova Senha"), QStringLiteral("Confirmar Senha")};
        confirmText = QStringLiteral("Salvar Senha");
        break;
    case Tipo::Alterar:
        iconName = QStringLiteral("edit");
        captions = {QStringLiteral("Senha Atual"), QStringLiteral("Nova Senha"),
                    QStringLiteral("Confirmar Nova Senha")};
        confirmText = QStringLiteral("Salvar");
        break;
    case Tipo::Remover:
        iconName = QStringLiteral("lock_open");
        iconColor = kRed;
        text = QStringLiteral("Ao remover a proteção por senha, qualquer pessoa que abrir este "
                              "cordel poderá desbloquear e editar qualquer página livremente.");
        captions = {QStringLiteral("Senha Atual")};
        confirmText = QStringLiteral("Remover Senha");
        break;
    }
    outer->addWidget(headingRow(lineIcon(iconName, iconColor), titulo(tipo), this));
    // An empty text, as with Alterar or a Prompt given an empty prompt, adds no label at all.
    if (!text.isEmpty()) {
        auto* label = plainLabel(text, this);
        label->setMaximumWidth(420);
        outer->addWidget(label);
    }
    // The order of the captions fixes the order of m_fields, and confirm() reads the entries by
    // that index: for Alterar, t[0] is the current password, t[1] the new one and t[2] its
    // confirmation.
    for (const QString& caption : captions) {
        auto* cap = plainLabel(caption, this);
        auto* field = passwordField(caption, this);
        cap->setBuddy(field);
        outer->addWidget(cap);
        outer->addWidget(field);
        m_fields << field;
        connect(field, &QLineEdit::returnPressed, this, &SenhaDialog::confirm);
    }
    // One switch for every field, at the end of the last one.
    addEyeSwitch(m_fields.last(), m_fields);
    m_error = errorLabel(this);
    outer->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancelar"), this);
    // Only Remover gets the danger style on its confirm button.
    m_confirm =
        tipo == Tipo::Remover ? dangerButton(confirmText, this) : filledButton(confirmText, this);
    buttons->addWidget(cancel);
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &SenhaDialog::confirm);
    m_fields.first()->setFocus();
}

// Each entry is trimmed before any check. For example, "  abc " and "abc" count as equal, so
// Definir accepts them and stores "abc"; verificarSenha also receives the trimmed text.
void SenhaDialog::confirm() {
    QStringList t;
    for (QLineEdit* f : std::as_const(m_fields))
        t << f->text().trimmed();
    switch (m_tipo) {
    case Tipo::Prompt:
    // Prompt and Remover share one check and leave m_nova untouched, so takeNovaSenha() returns an
    // empty string for them.
    case Tipo::Remover:
        if (!m_cordel->verificarSenha(t[0])) {
            showError(m_error, QStringLiteral("Senha incorreta."));
            return;
        }
        break;
    case Tipo::Definir:
        // The blank check comes before the match check, because two blank fields would otherwise
        // match and be accepted.
        if (t[0].isEmpty()) {
            showError(m_error, QStringLiteral("A senha não pode estar em branco."));
            return;
        }
        if (t[0] != t[1]) {
            showError(m_error, QStringLiteral("As senhas não conferem."));
            return;
        }
        m_nova = t[0];
        break;
    case Tipo::Alterar:
        // The current password is checked first, so a wrong current password is reported even when
        // the two new entries also differ.
        if (!m_cordel->verificarSenha(t[0])) {
            showError(m_error, QStringLiteral("Senha atual incorreta."));
            return;
        }
        if (t[1].isEmpty()) {
            showError(m_error, QStringLiteral("A nova senha não pode estar em branco."));
            return;
        }
        if (t[1] != t[2]) {
            showError(m_error, QStringLiteral("As novas senhas não conferem."));
            return;
        }
        m_nova = t[1];
        break;
    }
    // Reached only when every check for the kind has passed.
    accept();
}

// Runs for both accept and reject. m_nova is not touched here, so a password accepted by confirm()
// is still available after the fields are wiped.
void SenhaDialog::done(int result) {
    wipe(m_fields);
    TrovalezaDialog::done(result);
}

QString SenhaDialog::takeNovaSenha() {
    // std::exchange returns the stored value and leaves an empty string, so a second call returns
    // empty.
    return std::exchange(m_nova, QString());
}

QString SenhaDialog::errorText() const {
    // Returns an empty string while the label is hidden, even if it still holds an earlier
    // message.
    return m_error->isHidden() ? QString() : m_error->text();
}

// The page number appears in both the window title and the heading. Excluir accepts and Cancelar
// rejects; a click outside is ignored.
ConfirmarExclusaoDialog::ConfirmarExclusaoDialog(int numero, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::ignored) {
    const QString title = QStringLiteral("Excluir Página %1?").arg(numero);
    setWindowTitle(title);
    setObjectName(QStringLiteral("ConfirmarExclusaoDialog"));
    setMinimumWidth(460);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(12);
    outer->addWidget(headingRow(lineIcon(QStringLiteral("delete"), kRed), title, this));
    auto* text = plainLabel(QStringLiteral("Tem certeza de que deseja remover esta página? O "
                                           "conteúdo dela será perdido definitivamente."),
                            this);
    text->setMaximumWidth(420);
    outer->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = textButton(QStringLiteral("Cancelar"), this);
    auto* excluir = dangerButton(QStringLiteral("Excluir"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(excluir);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(excluir, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace trovaleza::editor_dialogs
