#pragma once

// The small labels the screens and dialogs build their texts and symbols from.

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace trovaleza {

// A label that shows `text` as it is (never as rich text) and wraps it over lines.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

// A square label of `size` pixels showing the program's icon `name` in `color`.
QLabel* iconLabel(const QString& name, int size, const QColor& color, QWidget* parent = nullptr);

} // namespace trovaleza
