#pragma once

#include "presentation/dialogs/dialog_host.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace trovaleza {

class LauncherPlugin;

// "EPUB Exportado": where the e-book was written, with "Fechar" and "Abrir local do arquivo",
// which opens the folder holding it and leaves the dialog open.
class EpubExportadoDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    EpubExportadoDialog(QString caminho, std::shared_ptr<LauncherPlugin> launcher, QWidget* parent);

    // Shows the dialog over `parent` and waits until it closes.
    static QCoro::Task<> mostrar(QString caminho, std::shared_ptr<LauncherPlugin> launcher,
                                 QWidget* parent);

private:
    QCoro::Task<> abrirLocal();

    QString m_caminho;
    std::shared_ptr<LauncherPlugin> m_launcher;
};

} // namespace trovaleza
