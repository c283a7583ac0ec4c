/*
 * Shows the feed text read-only in a fixed 600×400 monospaced view without line wrap, with close
 * and copy buttons. Copying puts the stored text on the clipboard, emits copiado() and accepts the
 * dialog. monospacedFont() searches for a fixed-pitch font when the system's fixed font does not
 * measure as one.
 */
#include "presentation/pages/feed_generator/feed_preview_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace trovaleza {

namespace {

// Counts a font as fixed-width when 'i' and 'M' have the same advance, within 0.01.
bool looksMonospaced(const QFont& font) {
    const QFontMetricsF metrics(font);
    return qAbs(metrics.horizontalAdvance(QLatin1Char('i')) -
                metrics.horizontalAdvance(QLatin1Char('M'))) < 0.01;
}

} // namespace

// Tries the preferred font, then the generic "monospace" family with the Monospace hint, then
// every installed family in database order. Size and other attributes of `preferred` are kept, and
// `preferred` itself is returned when nothing passes.
QFont monospacedFont(const QFont& preferred) {
    if (looksMonospaced(preferred))
        return preferred;
    QFont candidate = preferred;
    candidate.setFamilies({QStringLiteral("monospace")});
    candidate.setStyleHint(QFont::Monospace);
    if (looksMonospaced(candidate))
        return candidate;
    // The hint is cleared so that the family alone decides which font is matched.
    candidate.setStyleHint(QFont::AnyStyle);
    for (const QString& family : QFontDatabase::families()) {
        candidate.setFamilies({family});
        if (looksMonospaced(candidate))
            return candidate;
    }
    return preferred;
}

FeedPreviewDialog::FeedPreviewDialog(const QString& text, QWidget* parent)
    : TrovalezaDialog(parent, OutsideClick::closes), m_text(text) {
    setWindowTitle(QStringLiteral("Pré-visualização do JSON"));
    auto* layout = new QVBoxLayout(this);
    auto* view = new QPlainTextEdit(this);
    view->setObjectName(QStringLiteral("FeedText"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(monospacedFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    view->setPlainText(text);
    view->setFixedSize(600, 400);
    layout->addWidget(view);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    auto* copiar = new QPushButton(QStringLiteral("Copiar"), this);
    copiar->setDefault(true);
    buttons->addWidget(fechar);
    buttons->addWidget(copiar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    // copiado() is emitted before accept(), so listeners see it before the dialog closes.
    connect(copiar, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_text);
        emit copiado();
        accept();
    });
    layout->addLayout(buttons);
}

} // namespace trovaleza
