#pragma once

#include "presentation/dialogs/dialog_host.h"

#include <QString>

namespace trovaleza {

// Shows a feed text, selectable, in a monospaced face; "Copiar" puts it on the clipboard.
class FeedPreviewDialog : public TrovalezaDialog {
    Q_OBJECT
public:
    FeedPreviewDialog(const QString& text, QWidget* parent = nullptr);

signals:
    // "Copiar": the text is on the clipboard and the dialog closes.
    void copiado();

private:
    QString m_text;
};

} // namespace trovaleza
