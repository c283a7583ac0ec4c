#pragma once

// The small labels the screens and dialogs build their texts and symbols from.

#include <QColor>
#include <QLabel>
#include <QString>

class QWidget;

namespace trovaleza {

// A label that shows `text` as it is (never as rich text), wrapped over lines unless `wrap` is
// false.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr, bool wrap = true);
// The same on one line.
QLabel* plainLine(const QString& text, QWidget* parent = nullptr);

// A square label of `size` pixels showing the program's icon `name` in `color`.
QLabel* iconLabel(const QString& name, int size, const QColor& color, QWidget* parent = nullptr);

// A one-line plain-text label that cuts its text with an ellipsis; text() stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace trovaleza
