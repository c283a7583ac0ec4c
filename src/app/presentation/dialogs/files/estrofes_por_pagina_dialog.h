#pragma once

#include "presentation/dialogs/dialog_host.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;

namespace trovaleza {

// "Estrofes por Página": how many stanzas each inner page gets when papiro mode ends.
// "Confirmar" accepts; the count is the field read as a whole number of at least 1, else 3.
class EstrofesPorPaginaDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    explicit EstrofesPorPaginaDialog(QWidget* parent);

    int estrofesPorPagina() const;
    QLineEdit* field() const { return m_field; }

    // Shows the dialog over `parent` and waits; the count, or nothing when cancelled.
    static QCoro::Task<std::optional<int>> perguntar(QWidget* parent);

private:
    QLineEdit* m_field = nullptr;
};

} // namespace trovaleza
