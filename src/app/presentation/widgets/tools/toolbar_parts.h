#pragma once

// Small controls the adjustments tools are made of (internal to the tools).

#include "presentation/kit/theme.h"

#include <QColor>
#include <QSlider>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace trovaleza::toolbar_parts {

using palette::kBrown;
using palette::kDarkBrown;
using palette::kGreen;
using palette::kGrey;
using palette::kLightBrown;
using palette::kRed;
using palette::kSand;

QToolButton* iconButton(const QString& icon, const QColor& color, int size, const QString& tooltip,
                        QWidget* parent);
QLabel* textLabel(const QString& text, QWidget* parent, bool bold = false, double points = 0);
// A flat brown text button with a small bold label (and an optional icon).
QPushButton* textButton(const QString& text, QWidget* parent, const QString& icon = {});
// An outlined button, stretched to the width it is given.
QPushButton* outlinedButton(const QString& text, QWidget* parent, const QString& icon = {},
                            const QColor& color = kBrown);
QWidget* verticalDivider(QWidget* parent, int height);
QWidget* horizontalDivider(QWidget* parent);

void setCheckedQuietly(QCheckBox* box, bool checked);

// A horizontal slider over a real range, in `divisions` steps (continuous with 0). It keeps a
// value given outside its range clamped at the end, and reports only the user's moves.
class RealSlider : public QSlider {
public:
    RealSlider(double min, double max, int divisions, QWidget* parent);
    // Sets the value without reporting it; leaves a slider the user holds alone.
    void setRealValue(double value);
    double realValue() const;
    std::function<void(double)> onMoved;

private:
    double m_min;
    double m_max;
    int m_steps;
};

} // namespace trovaleza::toolbar_parts
