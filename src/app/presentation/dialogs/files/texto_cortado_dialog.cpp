/*
 * Builds the cut-text warning: a bulleted list of the given sentences and Voltar/Exportar assim
 * mesmo buttons mapped to reject and accept. confirmar opens it, waits, and reports whether it was
 * accepted.
 */
#include "presentation/dialogs/files/texto_cortado_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace trovaleza {

TextoCortadoDialog::TextoCortadoDialog(const QStringList& frases, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes) {
    setObjectName(QStringLiteral("TextoCortadoDialog"));
    QVBoxLayout* layout = columnWithHeading(QStringLiteral("Texto cortado"));

    auto* intro = new QLabel(
        QStringLiteral("Estes textos não cabem nos seus espaços e sairão cortados no arquivo:"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // The sentences carry the poet's own words: plain text.
    auto* lista = new QLabel(this);
    lista->setObjectName(QStringLiteral("TextoCortadoLista"));
    lista->setTextFormat(Qt::PlainText);
    lista->setWordWrap(true);
    QStringList itens;
    // One line per sentence, each prefixed by a bullet. Two sentences give two bulleted lines
    // joined by a single newline, and an empty list leaves the label empty.
    for (const QString& frase : frases)
        itens << QStringLiteral("• ") + frase;
    lista->setText(itens.join(QLatin1Char('\n')));
    layout->addWidget(lista);

    auto* dica = new QLabel(QStringLiteral("Volte para diminuir o texto ou a letra, ou exporte "
                                           "assim mesmo."),
                            this);
    dica->setWordWrap(true);
    layout->addWidget(dica);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* voltar = new QPushButton(QStringLiteral("Voltar"), this);
    auto* exportar = new QPushButton(QStringLiteral("Exportar assim mesmo"), this);
    // Voltar is the default, so Enter backs out instead of writing a file with cut text.
    voltar->setDefault(true);
    buttons->addWidget(voltar);
    buttons->addWidget(exportar);
    layout->addLayout(buttons);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    connect(exportar, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(460);
}

QCoro::Task<bool> TextoCortadoDialog::confirmar(QStringList frases, QWidget* parent) {
    QPointer<TextoCortadoDialog> dialog = new TextoCortadoDialog(frases, parent);
    auto waiting = openDialog(dialog);
    const int code = co_await std::move(waiting);
    // A dialog destroyed while waiting counts as going back, never as exporting.
    if (!dialog)
        co_return false;
    dialog->deleteLater();
    // Only an accepted dialog, reached through the Exportar button, means export.
    co_return code == QDialog::Accepted;
}

} // namespace trovaleza
