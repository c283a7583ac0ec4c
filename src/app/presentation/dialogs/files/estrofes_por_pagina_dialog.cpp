/*
 * Builds the stanzas-per-page prompt: an explanation, a text field preset to 3, and
 * Cancelar/Confirmar buttons wired to reject and accept. perguntar opens it, waits, and turns the
 * accepted field text into a count through papiro::lerEstrofesPorPagina.
 */
#include "presentation/dialogs/files/estrofes_por_pagina_dialog.h"

#include "logic/utils/papiro_texto.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace trovaleza {

EstrofesPorPaginaDialog::EstrofesPorPaginaDialog(QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes) {
    setObjectName(QStringLiteral("EstrofesPorPaginaDialog"));
    QVBoxLayout* layout = columnWithHeading(QStringLiteral("Estrofes por Página"));

    auto* text = new QLabel(
        QStringLiteral("Quantas estrofes deseja exibir por página no modo convencional?"), this);
    text->setWordWrap(true);
    layout->addWidget(text);

    auto* label = new QLabel(QStringLiteral("Quantidade de Estrofes"), this);
    layout->addWidget(label);
    // The preset 3 is what the field holds if the poet confirms without typing.
    m_field = new QLineEdit(QStringLiteral("3"), this);
    m_field->setObjectName(QStringLiteral("QuantidadeEstrofes"));
    // This is only a hint for on-screen keyboards and any text can still be typed, so the count is
    // parsed when read.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    label->setBuddy(m_field);
    layout->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    auto* confirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    // Default button, so Enter in the field confirms.
    confirmar->setDefault(true);
    buttons->addWidget(cancelar);
    buttons->addWidget(confirmar);
    layout->addLayout(buttons);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmar, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(380);
}

int EstrofesPorPaginaDialog::estrofesPorPagina() const {
    return papiro::lerEstrofesPorPagina(m_field->text());
}

QCoro::Task<std::optional<int>> EstrofesPorPaginaDialog::perguntar(QWidget* parent) {
    QPointer<EstrofesPorPaginaDialog> dialog = new EstrofesPorPaginaDialog(parent);
    auto waiting = openDialog(dialog);
    const int code = co_await std::move(waiting);
    // The QPointer is null if the dialog was destroyed while waiting; then there is no field to
    // read and the answer is nothing.
    if (!dialog)
        co_return std::nullopt;
    // deleteLater defers deletion to the event loop, so the field can still be read on the lines
    // below.
    dialog->deleteLater();
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return dialog->estrofesPorPagina();
}

} // namespace trovaleza
