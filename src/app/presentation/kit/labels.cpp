/*
 * Builds the kit's plain-text labels and the eliding label. Each label gets the plain-text format,
 * so its text is never read as markup. ElidedLabel keeps the whole string in text() while
 * paintEvent draws only what shownText() fits into the current contents width.
 */
#include "presentation/kit/labels.h"

#include "presentation/kit/icons.h"

#include <QPainter>

namespace trovaleza {

QLabel* plainLabel(const QString& text, QWidget* parent, bool wrap) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setText(text);
    return label;
}

QLabel* plainLine(const QString& text, QWidget* parent) {
    return plainLabel(text, parent, false);
}

QLabel* iconLabel(const QString& name, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(icons::get(name, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent, Qt::TextElideMode mode)
    : QLabel(parent), m_mode(mode) {
    setTextFormat(Qt::PlainText);
    setText(text);
    // A tooltip that looks like markup would be rendered as such: give it escaped, as rich text.
    setToolTip(QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>"));
    // The Ignored horizontal policy lets a layout squeeze the label below its text's width, which
    // is what makes the ellipsis appear; minimumSizeHint's zero width keeps that possible.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

QString ElidedLabel::shownText() const {
    // Recomputed on every call from the full text and the present width, so widening the label
    // brings back text cut earlier; with ElideMiddle both the start and the end of a path stay
    // visible.
    return fontMetrics().elidedText(text(), m_mode, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

} // namespace trovaleza
