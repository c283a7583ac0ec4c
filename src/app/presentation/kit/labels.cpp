#include "presentation/labels.h"

#include "presentation/icons.h"

#include <QLabel>

namespace trovaleza {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

QLabel* iconLabel(const QString& name, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(icons::get(name, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace trovaleza
