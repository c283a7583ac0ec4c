#pragma once

#include "presentation/dialogs/dialog_host.h"

#include <QFont>
#include <QString>

namespace trovaleza {

// The first face of `preferred`, the system's "monospace" and the installed families in which
// "i" and "M" take the same room, as a reader judges a monospaced text (some monospaced faces
// do not call themselves fixed-pitch); `preferred` when none does.
QFont monospacedFont(const QFont& preferred);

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
