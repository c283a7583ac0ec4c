/*
 * Tells the user that an EPUB was exported, shows its path, and offers to open the containing
 * folder through the launcher plugin. mostrar() creates the dialog, waits on openDialog, and then
 * schedules deletion if the dialog still exists. abrirLocal() is a coroutine that asks the
 * launcher to open the folder and shows a snack bar message when that is not possible.
 */
#include "presentation/dialogs/files/epub_exportado_dialog.h"

#include "platform/launcher_plugin.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/labels.h"
#include "presentation/snack_bar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace trovaleza {

// The path is kept so that abrirLocal() can derive the folder from it later.
EpubExportadoDialog::EpubExportadoDialog(QString caminho, std::shared_ptr<LauncherPlugin> launcher,
                                         QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes), m_caminho(std::move(caminho)),
      m_launcher(std::move(launcher)) {
    setObjectName(QStringLiteral("EpubExportadoDialog"));
    QVBoxLayout* layout = columnWithHeading(QStringLiteral("EPUB Exportado"));

    // The path is outside data, shown as plain text. A long one is cut in its middle, so the
    // folder's start and the file's name both show; the tooltip holds it whole.
    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("EpubExportadoTexto"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setText(QStringLiteral("O livro foi exportado com sucesso em:"));
    text->setMinimumWidth(380);
    layout->addWidget(text);
    auto* path = new ElidedLabel(m_caminho, this, Qt::ElideMiddle);
    path->setObjectName(QStringLiteral("EpubExportadoCaminho"));
    layout->addWidget(path);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* abrir = new QPushButton(icons::get(QStringLiteral("folder_open")),
                                  QStringLiteral("Abrir local do arquivo"), this);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    // As the default button, Fechar answers Enter.
    fechar->setDefault(true);
    buttons->addWidget(abrir);
    buttons->addWidget(fechar);
    layout->addLayout(buttons);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    connect(abrir, &QPushButton::clicked, this, [this] { abrirLocal(); });
    setMaximumWidth(640);
}

QCoro::Task<> EpubExportadoDialog::abrirLocal() {
    QPointer<EpubExportadoDialog> self(this);
    // The folder is the absolute directory that contains the exported file.
    const QString pasta = QFileInfo(m_caminho).absolutePath();
    bool aberto = false;
    // The local copy of the shared pointer keeps the launcher alive across the await even if the
    // dialog is destroyed. A null launcher leaves aberto false, which leads to the message.
    if (auto launcher = m_launcher)
        aberto = co_await launcher->openUrl(QUrl::fromLocalFile(pasta));
    // The QPointer is null if the dialog was destroyed during the await, so the coroutine stops
    // before touching the dialog's members.
    if (!self)
        co_return;
    if (!aberto)
        SnackBar::showMessage(parentWidget() ? parentWidget() : this,
                              QStringLiteral("Não foi possível abrir o local do arquivo"));
}

QCoro::Task<> EpubExportadoDialog::mostrar(QString caminho,
                                           std::shared_ptr<LauncherPlugin> launcher,
                                           QWidget* parent) {
    QPointer<EpubExportadoDialog> dialog =
        new EpubExportadoDialog(std::move(caminho), std::move(launcher), parent);
    auto waiting = openDialog(dialog);
    co_await std::move(waiting);
    // The QPointer guards against the dialog having been destroyed while the coroutine waited.
    if (dialog)
        dialog->deleteLater();
}

} // namespace trovaleza
