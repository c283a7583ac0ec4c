#pragma once

#include "presentation/dialogs/dialog_host.h"

#include <QCoro/QCoroTask>

namespace trovaleza {

// "Sair sem salvar?": the window is closing while the open booklet holds edits no save has
// written. "Salvar Como…" saves under a name first, "Sair sem salvar" quits, "Cancelar" (or Esc)
// keeps the program open.
class SairSemSalvarDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    enum Resposta { cancelar = 0, salvarComo = 1, sair = 2 };

    SairSemSalvarDialog(const QString& motivo, QWidget* parent);

    // Shows the dialog over `parent` and waits for the answer.
    static QCoro::Task<Resposta> perguntar(QString motivo, QWidget* parent);
};

} // namespace trovaleza
