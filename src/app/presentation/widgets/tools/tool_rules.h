#pragma once

#include <QString>

namespace trovaleza::tool_rules {

// The whole part of a value, read after rounding to 9 decimals so that 0.29 × 100 counts as 29.
int wholePart(double value);

// The number the size stepper shows: hundredths of a cover multiplier (below 0.3), else the
// value itself.
int sizeShown(double value);
// The size one press of minus (up = false) or plus gives: cover multipliers move by 0.005 within
// 0.02..0.2 (below 0.3), header multipliers by 0.05 within 0.5..2.0 (up to 3), point sizes by 1
// within 2..72.
double sizeStep(double value, bool up);

// Vertical element offsets stay within -0.1..0.1 and move by 0.005.
inline constexpr double kOffsetLimit = 0.1;
inline constexpr double kOffsetStep = 0.005;
bool offsetCanRise(double offset);
bool offsetCanLower(double offset);
double offsetStep(double offset, bool up);
// "2.5%": the offset in percent of the page height with one decimal.
QString offsetText(double offset);

// Line height of a flexible block: 0.6..2.0 in steps of 0.05, kept to two decimals.
inline constexpr double kLineHeightMin = 0.6;
inline constexpr double kLineHeightMax = 2.0;
double lineHeightStep(double value, bool up);
// "Entrelinha: 0.90x (Negativa)" (below 1), else "Entrelinha: 1.20x".
QString lineHeightText(double value);

// Row spacing of a flexible layout: 0..30 in whole steps.
inline constexpr double kSpacingMax = 30.0;
double spacingStep(double value, bool up);
QString spacingText(double value);

// Column share of the left block: 0.2..0.8 in steps of 0.05.
inline constexpr double kColumnMin = 0.2;
inline constexpr double kColumnMax = 0.8;
double columnStep(double value, bool up);
// "50% / 50%": the left share rounded half away from zero, and the rest.
QString columnsText(double proportion);
// A preset is highlighted while the proportion is less than 0.04 away from it.
bool presetHighlighted(double preset, double proportion);

// A percentage with no decimals ("12%"), or with one ("12.5%").
QString percentText(double value, int decimals);

} // namespace trovaleza::tool_rules
