/*
 * Stepping and display rules for the adjustment tool controls. Each step function moves a value by
 * a fixed increment and clamps it to its range. Each text function formats a value through the
 * shared fixed() helper.
 */
#include "presentation/widgets/tools/tool_rules.h"

#include <algorithm>
#include <cmath>

namespace trovaleza::tool_rules {
namespace {

double roundTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// A number with fixed decimals, never written as "-0.0".
QString fixed(double value, int decimals) {
    // A tiny negative value such as -0.04 at one decimal prints as "-0.0". That text parses as
    // zero, so the sign is stripped and the result is "0.0".
    QString text = QString::number(value, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && text.toDouble() == 0.0)
        text.remove(0, 1);
    return text;
}

} // namespace

// Rounding to 9 decimals before truncating absorbs floating-point error. For example, 0.29 * 100
// gives 28.999999999999996, which would truncate to 28; rounded first, it gives 29.
int wholePart(double value) {
    return static_cast<int>(std::trunc(roundTo(value, 9)));
}

// Values below 0.3 are taken as fractions and shown as percents, so 0.05 shows as 5. Larger values
// show their whole part, so 12.7 shows as 12.
int sizeShown(double value) {
    return value < 0.3 ? wholePart(value * 100.0) : wholePart(value);
}

// The current value picks the scale. Below 0.3, the step is 0.005 within [0.02, 0.2]. Up to 3.0,
// the step is 0.05 within [0.5, 2.0]. Above that, the step is 1 within [2, 72].
double sizeStep(double value, bool up) {
    const double sign = up ? 1.0 : -1.0;
    if (value < 0.3)
        return std::clamp(value + sign * 0.005, 0.02, 0.2);
    if (value <= 3.0)
        return std::clamp(value + sign * 0.05, 0.5, 2.0);
    return std::clamp(value + sign * 1.0, 2.0, 72.0);
}

bool offsetCanRise(double offset) {
    return offset < kOffsetLimit;
}

bool offsetCanLower(double offset) {
    return offset > -kOffsetLimit;
}

double offsetStep(double offset, bool up) {
    return std::clamp(offset + (up ? kOffsetStep : -kOffsetStep), -kOffsetLimit, kOffsetLimit);
}

QString offsetText(double offset) {
    return fixed(offset * 100.0, 1) + QLatin1Char('%');
}

double lineHeightStep(double value, bool up) {
    // Rounding to two decimals stops repeated 0.05 steps from building up binary error.
    return roundTo(std::clamp(value + (up ? 0.05 : -0.05), kLineHeightMin, kLineHeightMax), 2);
}

QString lineHeightText(double value) {
    QString text = QStringLiteral("Entrelinha: ") + fixed(value, 2) + QLatin1Char('x');
    if (value < 1.0)
        text += QStringLiteral(" (Negativa)");
    return text;
}

double spacingStep(double value, bool up) {
    return std::clamp(value + (up ? 1.0 : -1.0), 0.0, kSpacingMax);
}

QString spacingText(double value) {
    return QStringLiteral("Espaçamento: ") + fixed(value, 0) + QStringLiteral(" px");
}

double columnStep(double value, bool up) {
    return std::clamp(value + (up ? 0.05 : -0.05), kColumnMin, kColumnMax);
}

QString columnsText(double proportion) {
    // For example, 0.35 gives "35% / 65%". The right side is 100 minus the left, so the two always
    // add up to 100.
    const int left = static_cast<int>(std::round(roundTo(proportion * 100.0, 9)));
    return QStringLiteral("%1% / %2%").arg(left).arg(100 - left);
}

bool presetHighlighted(double preset, double proportion) {
    // For example, a preset of 0.5 is highlighted at 0.53 but not at 0.55.
    return std::abs(preset - proportion) < 0.04;
}

QString percentText(double value, int decimals) {
    return fixed(value, decimals) + QLatin1Char('%');
}

} // namespace trovaleza::tool_rules
