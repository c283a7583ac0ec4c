/*
 * Builds the quit-without-saving prompt around a reason the caller supplies, and maps its three
 * buttons to the Resposta codes through done(). perguntar opens it, waits, and turns the finishing
 * code back into a Resposta.
 */
#include "presentation/dialogs/files/sair_sem_salvar_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace trovaleza {

SairSemSalvarDialog::SairSemSalvarDialog(const QString& motivo, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes) {
    setObjectName(QStringLiteral("SairSemSalvarDialog"));
    QVBoxLayout* layout = columnWithHeading(QStringLiteral("Sair sem salvar?"));

    auto* text = new QLabel(motivo, this);
    text->setObjectName(QStringLiteral("SairSemSalvarMotivo"));
    // The reason is shown as plain text, so markup-like characters in it are not interpreted.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout;
    auto* sair = new QPushButton(QStringLiteral("Sair sem salvar"), this);
    buttons->addWidget(sair);
    buttons->addStretch(1);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    auto* salvar = new QPushButton(QStringLiteral("Salvar Como…"), this);
    salvar->setProperty("filled", true);
    // Default button, so Enter chooses Salvar Como rather than quitting.
    salvar->setDefault(true);
    buttons->addWidget(cancelar);
    buttons->addWidget(salvar);
    layout->addLayout(buttons);
    // Each button finishes the dialog with its own Resposta value as the result code.
    connect(cancelar, &QPushButton::clicked, this, [this] { done(Resposta::cancelar); });
    connect(salvar, &QPushButton::clicked, this, [this] { done(Resposta::salvarComo); });
    connect(sair, &QPushButton::clicked, this, [this] { done(Resposta::sair); });
    setMinimumWidth(460);
}

QCoro::Task<SairSemSalvarDialog::Resposta> SairSemSalvarDialog::perguntar(QString motivo,
                                                                          QWidget* parent) {
    QPointer<SairSemSalvarDialog> dialog = new SairSemSalvarDialog(motivo, parent);
    auto waiting = openDialog(dialog);
    const int code = co_await std::move(waiting);
    if (dialog)
        dialog->deleteLater();
    // Only the two explicit choices pass through. A rejection (code 0, the same value as cancelar)
    // or any other code becomes cancelar, so losing edits always takes the explicit button.
    if (code == Resposta::salvarComo || code == Resposta::sair)
        co_return Resposta(code);
    co_return Resposta::cancelar;
}

} // namespace trovaleza
