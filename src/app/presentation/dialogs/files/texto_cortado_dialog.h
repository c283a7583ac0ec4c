#pragma once

#include "presentation/dialogs/dialog_host.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace trovaleza {

// "Texto cortado": before an export writes a file in which texts would be cut, names them (one
// sentence each, by page and field) and lets the poet go back ("Voltar", also Esc or a click
// outside) or export as it is ("Exportar assim mesmo").
class TextoCortadoDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    TextoCortadoDialog(const QStringList& frases, QWidget* parent);

    // Shows the dialog over `parent` and waits; true when the poet exports as it is.
    static QCoro::Task<bool> confirmar(QStringList frases, QWidget* parent);
};

} // namespace trovaleza
