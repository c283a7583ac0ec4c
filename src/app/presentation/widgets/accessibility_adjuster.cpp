/*
 * A row of minus and plus buttons around a bold value label. The buttons report value minus or
 * plus step, clamped to min and max, through onChanged, but do not change the shown value; the
 * owner calls setValue with the new value and its text, which refreshes the label and the buttons'
 * enabled state.
 */
#include "presentation/widgets/accessibility_adjuster.h"

#include "presentation/kit/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace trovaleza {

AccessibilityAdjuster::AccessibilityAdjuster(Config config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const auto makeButton = [this](const QString& icon, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setIcon(icons::get(icon));
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        return b;
    };
    m_minus = makeButton(QStringLiteral("remove_circle"), QStringLiteral("Diminuir"));
    m_plus = makeButton(QStringLiteral("add_circle"), QStringLiteral("Aumentar"));
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFixedWidth(54);
    QFont f = m_label->font();
    f.setBold(true);
    f.setPointSizeF(13);
    m_label->setFont(f);
    row->addWidget(m_minus);
    row->addWidget(m_label);
    row->addWidget(m_plus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Example: value 1.0, step 0.25 and max 1.1 make plus report 1.1 after clamping.
    connect(m_minus, &QToolButton::clicked, this,
            [this] { report(m_config.value - m_config.step); });
    connect(m_plus, &QToolButton::clicked, this,
            [this] { report(m_config.value + m_config.step); });
    refresh();
}

void AccessibilityAdjuster::setValue(double value, const QString& label) {
    m_config.value = value;
    m_config.label = label;
    refresh();
}

QString AccessibilityAdjuster::label() const {
    return m_label->text();
}

void AccessibilityAdjuster::refresh() {
    m_label->setText(m_config.label);
    // A button turns off once the value reaches its bound, so minus is disabled when value equals
    // min.
    m_minus->setEnabled(m_config.value > m_config.min);
    m_plus->setEnabled(m_config.value < m_config.max);
}

void AccessibilityAdjuster::report(double next) {
    if (m_config.onChanged)
        m_config.onChanged(std::clamp(next, m_config.min, m_config.max));
}

} // namespace trovaleza
