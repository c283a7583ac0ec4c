/*
 * Builds the small themed widgets the adjustment tools are made of: icon and text buttons, labels,
 * thin dividers and a slider that works in real numbers. Each factory creates a widget owned by
 * the given parent, styles it with the shared palette and returns it for the caller to place.
 * RealSlider keeps an integer QSlider underneath and converts between its step index and the real
 * range both ways; values set from code arrive clamped and silent, while other changes reach
 * onMoved.
 */
#include "presentation/widgets/tools/toolbar_parts.h"

#include "presentation/kit/icons.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace trovaleza::toolbar_parts {

QToolButton* iconButton(const QString& icon, const QColor& color, int size, const QString& tooltip,
                        QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setIcon(icons::get(icon, color));
    b->setIconSize(QSize(size, size));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    // An empty tooltip leaves both the tooltip and the accessible name unset.
    if (!tooltip.isEmpty()) {
        b->setToolTip(tooltip);
        b->setAccessibleName(tooltip);
    }
    return b;
}

QLabel* textLabel(const QString& text, QWidget* parent, bool bold, double points) {
    auto* l = new QLabel(text, parent);
    // Plain text, so markup characters in the label are shown as typed.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(bold);
    // Zero or a negative size keeps the point size the label inherits.
    if (points > 0)
        f.setPointSizeF(points);
    l->setFont(f);
    return l;
}

QPushButton* textButton(const QString& text, QWidget* parent, const QString& icon) {
    auto* b = new QPushButton(text, parent);
    b->setProperty("textButton", true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: bold; font-size: 9pt; "
                                    "border: none; padding: 4px 8px; }"
                                    "QPushButton:hover { background: %2; }")
                         .arg(kBrown.name(), kLightBrown.name()));
    if (!icon.isEmpty()) {
        b->setIcon(icons::get(icon, kBrown));
        b->setIconSize(QSize(18, 18));
    }
    return b;
}

QPushButton* outlinedButton(const QString& text, QWidget* parent, const QString& icon,
                            const QColor& color) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; "
                                    "border-radius: 8px; padding: 6px 8px; background: white; }"
                                    "QPushButton:hover { background: %3; }")
                         .arg(color.name(), color.lighter(150).name(), kLightBrown.name()));
    // Buttons side by side share the panel's width even when it is narrow.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The Ignored policy alone would let a narrow panel squeeze the button to nothing.
    b->setMinimumWidth(60);
    if (!icon.isEmpty()) {
        b->setIcon(icons::get(icon, color));
        b->setIconSize(QSize(16, 16));
    }
    return b;
}

QWidget* verticalDivider(QWidget* parent, int height) {
    auto* line = new QFrame(parent);
    line->setFixedSize(1, height);
    line->setStyleSheet(QStringLiteral("background: #D7CCC8;"));
    return line;
}

QWidget* horizontalDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0D6D1;"));
    return line;
}

void setCheckedQuietly(QCheckBox* box, bool checked) {
    // The blocker restores signals when it leaves scope, so toggled is never emitted for this
    // change.
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
}

RealSlider::RealSlider(double min, double max, int divisions, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_min(min), m_max(max),
      m_steps(divisions > 0 ? divisions : std::max(1, int(std::round((max - min) * 100)))) {
    setRange(0, m_steps);
    setCursor(Qt::PointingHandCursor);
    QPalette p = palette();
    p.setColor(QPalette::Highlight, kBrown);
    setPalette(p);
    // setRealValue blocks this signal, so onMoved hears only changes made through the slider
    // itself.
    connect(this, &QSlider::valueChanged, this, [this] {
        if (onMoved)
            onMoved(realValue());
    });
}

void RealSlider::setRealValue(double value) {
    // A handle the user is dragging is not pulled back by an update from outside.
    if (isSliderDown())
        return;
    const double clamped = std::clamp(value, m_min, m_max);
    const QSignalBlocker quiet(this);
    // Real value to step index: for 0.2..0.8 in 12 steps, 0.5 gives round(0.3 / 0.6 × 12) = 6.
    setValue(int(std::round((clamped - m_min) / (m_max - m_min) * m_steps)));
}

double RealSlider::realValue() const {
    // The inverse mapping: step 6 of 12 over 0.2..0.8 reads 0.2 + 0.6 × 6 / 12 = 0.5.
    return m_min + (m_max - m_min) * value() / m_steps;
}

} // namespace trovaleza::toolbar_parts
