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

// The named colours the screens share beside the scheme's roles: the browns of the booklet
// tools, the warning and error grounds, the paper of the page views.
namespace trovaleza::palette {

inline const QColor kBrown{0x79, 0x55, 0x48};
inline const QColor kDarkBrown{0x4E, 0x34, 0x2E};
inline const QColor kDeepBrown{0x3E, 0x27, 0x23};
inline const QColor kLightBrown{0xF1, 0xE6, 0xDE};
inline const QColor kPaleBrown{0xEF, 0xE6, 0xDD};
inline const QColor kTaupe{0xD7, 0xCC, 0xC8};
inline const QColor kCocoa{0x5D, 0x40, 0x37};
inline const QColor kBeige{0xFA, 0xF6, 0xEE};
inline const QColor kSand{0xF5, 0xEB, 0xDC};
inline const QColor kPaper{0xF5, 0xF5, 0xDC};
inline const QColor kRed{0xD3, 0x2F, 0x2F};
inline const QColor kDarkRed{0xB7, 0x1C, 0x1C};
inline const QColor kRedBack{0xFF, 0xEB, 0xEE};
inline const QColor kOrange{0xE6, 0x51, 0x00};
inline const QColor kOrangeBack{0xFF, 0xF3, 0xE0};
inline const QColor kBlue{0x19, 0x76, 0xD2};
inline const QColor kBrightBlue{0x21, 0x96, 0xF3};
inline const QColor kGreen{0x2E, 0x7D, 0x32};
inline const QColor kGrey{0x9E, 0x9E, 0x9E};
inline const QColor kLightGrey{0xBD, 0xBD, 0xBD};
inline const QColor kDarkGrey{0x75, 0x75, 0x75};
inline const QColor kCharcoal{0x42, 0x42, 0x42};
inline const QColor kMist{0xEE, 0xEE, 0xEE};
inline const QColor kBrownGrey{0xB8, 0xAD, 0xA9};

} // namespace trovaleza::palette
