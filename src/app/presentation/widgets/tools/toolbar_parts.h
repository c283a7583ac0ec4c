#pragma once

// Small controls the adjustments tools are made of (internal to the tools).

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

inline const QColor kBrown{0x6D, 0x4C, 0x41};
inline const QColor kDarkBrown{0x4E, 0x34, 0x2E};
inline const QColor kLightBrown{0xF1, 0xE6, 0xDE};
inline const QColor kGrey{0x9E, 0x9E, 0x9E};
inline const QColor kRed{0xC6, 0x28, 0x28};
inline const QColor kGreen{0x2E, 0x7D, 0x32};
inline const QColor kBeige{0xF5, 0xEB, 0xDC};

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
