#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;
class QPainter;
class QPixmap;
class QRect;

namespace trovaleza::theme {

// The seed every colour of the program is derived from (a deep indigo).
inline constexpr QRgb kSeed = 0xFF011B64;

// Roles of the light colour scheme derived from the seed, in the Material 3 sense.
struct Scheme {
    QColor primary;
    QColor onPrimary;
    QColor primaryContainer;
    QColor onPrimaryContainer;
    QColor secondaryContainer;
    QColor onSecondaryContainer;
    QColor surface;
    QColor surfaceContainer;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor outline;
    QColor outlineVariant;
    QColor error;
    QColor onError;
    QColor success;
    QColor warningBrown;
    QColor beige;
    QColor lightGrey;
};

// The scheme derived from `seed` (tones of the seed's hue, as Material 3 chooses them).
Scheme schemeFromSeed(QColor seed);
// The program's scheme (from kSeed).
const Scheme& scheme();

// The Fusion palette made from the scheme.
QPalette palette();
// The one stylesheet of the program. Buttons with the property `filled` set are filled
// buttons; `textButton` marks flat link-like buttons.
QString styleSheet();

// Fusion style, the palette and the stylesheet on the whole application.
void apply(QApplication& app);

// A screen's backdrop: the scheme's light grey, with `picture` (when there is one) laid faintly
// over it at `opacity`, centred and scaled to cover all of `area`.
void paintBackdrop(QPainter& painter, const QRect& area, const QPixmap& picture, double opacity);

} // namespace trovaleza::theme
