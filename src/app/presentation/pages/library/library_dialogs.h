#pragma once

#include "data/models/cordel_metadata.h"
#include "presentation/dialogs/dialog_host.h"

namespace trovaleza {

// "Detalhes do Cordel": title, author, kind and path of one card. Accepted means "Abrir no
// Editor". A click outside closes it.
class ProjectDetailsDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    ProjectDetailsDialog(const CordelMetadata& cordel, QWidget* parent);
};

// "Erro ao Baixar Fontes" with the failure's text and "OK". A click outside closes it.
class SyncErrorDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    SyncErrorDialog(const QString& message, QWidget* parent);
};

// "Avisos do Download": every warning of a download run, in order, and "Fechar". A click outside
// closes it.
class SyncWarningsDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    SyncWarningsDialog(const QStringList& warnings, QWidget* parent);
};

} // namespace trovaleza
