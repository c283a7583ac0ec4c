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

// A one-line plain-text label that cuts its text with an ellipsis (at its end, or in its middle
// for a path whose file name matters); text() stays the whole text, shown whole in its tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr,
                         Qt::TextElideMode mode = Qt::ElideRight);
    QSize minimumSizeHint() const override;
    // The text as painted in the label's present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};

} // namespace trovaleza
