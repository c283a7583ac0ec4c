/*
 * Derives the program's colours from one seed colour and turns them into the application's
 * palette, stylesheet and proxy style. tone() maps a tone number to HSL lightness at the seed's
 * hue, and schemeFromSeed fills every role from it. scheme() builds that scheme once and caches
 * it. palette(), styleSheet(), the hover tint and paintBackdrop all read from that cached scheme,
 * and apply() installs the style, the palette and the stylesheet on the application.
 */
#include "presentation/kit/theme.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include <algorithm>

namespace trovaleza::theme {
namespace {

// A colour of the seed's hue at a Material tone (0 black .. 100 white), with a chroma cap.
QColor tone(const QColor& seed, int toneValue, double chroma = 1.0) {
    // hslHueF() gives -1 for a colour without hue (a grey), so the clamp to 0 keeps the hue in
    // range for such a seed.
    const float hue = std::max(0.0f, seed.hslHueF());
    // The chroma factor scales the seed's saturation: a seed with saturation 0.8 at chroma 0.55
    // gives 0.44, and the clamp keeps a factor above 1 from passing 1.0.
    const double saturation = std::clamp(seed.hslSaturationF() * chroma, 0.0, 1.0);
    // The tone is used directly as HSL lightness: tone 42 gives lightness 0.42, tone 99 gives
    // 0.99, almost white.
    return QColor::fromHslF(hue, float(saturation), float(toneValue / 100.0));
}

// %1 is the groove, %2 the resting handle and %3 the handle under the pointer or pressed;
// styleSheet() appends this text to its own.
QString scrollBarStyle() {
    // A grey handle clearly darker than its pale groove, so that the handle reads as the part
    // that moves; no arrow buttons. No margin around the handle: a thinner bar of a screen's own
    // keeps its handle.
    return QStringLiteral(R"(
QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }
QScrollBar:horizontal { background: %1; height: 10px; margin: 0; border: none; }
QScrollBar::handle { background: %2; border-radius: 4px; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %3; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)")
        .arg(palette::kMist.name(), palette::kGrey.name(), palette::kDarkGrey.name());
}

// The soft tint of a flat tool button under the pointer.
QColor hoverTint() {
    // The surface's text colour at 8 % opacity, so the tint only slightly darkens whatever lies
    // beneath it.
    QColor tint = scheme().onSurface;
    tint.setAlphaF(0.08f);
    return tint;
}

// Fusion, with the program's tool buttons: they take the focus from the keyboard only (a click
// leaves it where the poet was typing), and the pointer resting on a flat one tints it softly
// instead of drawing the raised frame, which reads as a chosen or focused button.
class KitStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Runs for each widget the style polishes. Only tool buttons that take focus on click are
    // changed, so a button set to NoFocus or TabFocus keeps its policy.
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        if (auto* button = qobject_cast<QToolButton*>(widget);
            button && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocusPolicy(Qt::TabFocus);
    }
    using QProxyStyle::polish;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        // A flat (auto-raise), enabled tool button under the pointer must carry all three flags to
        // count as hovered.
        const State hovered = State_AutoRaise | State_MouseOver | State_Enabled;
        // Any other control, any other option type, a button not both flat and hovered, and one
        // pressed or checked all go to Fusion unchanged; so a pressed or checked button keeps its
        // usual look.
        if (control != CC_ToolButton || !tool || (tool->state & hovered) != hovered ||
            (tool->state & (State_Sunken | State_On))) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // save() and restore() keep the pen, brush and antialiasing from leaking into Fusion's
        // drawing of the button that follows.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(hoverTint());
        // The tint fills the button's rect inset by one pixel on every side, with corners of
        // radius 6.
        painter->drawRoundedRect(QRectF(tool->rect).adjusted(1, 1, -1, -1), 6, 6);
        painter->restore();
        // A copy of the option without State_MouseOver makes Fusion draw the icon and text as for
        // a resting flat button, over the tint, without the raised frame.
        QStyleOptionToolButton flat(*tool);
        flat.state &= ~State_MouseOver;
        QProxyStyle::drawComplexControl(control, &flat, painter, widget);
    }
};

} // namespace

// Each role is a tone of the seed's hue at its own chroma factor: surface is tone 99 at 0.3 (near
// white), onSurface is tone 10 at 0.08 (near black). The error, success, brown, beige and
// light-grey roles are fixed colours that do not depend on the seed.
Scheme schemeFromSeed(QColor seed) {
    Scheme s;
    s.primary = tone(seed, 42, 0.55);
    s.onPrimary = Qt::white;
    s.primaryContainer = tone(seed, 92, 0.9);
    s.onPrimaryContainer = tone(seed, 12, 0.9);
    s.secondaryContainer = tone(seed, 92, 0.25);
    s.onSecondaryContainer = tone(seed, 14, 0.25);
    s.surface = tone(seed, 99, 0.3);
    s.surfaceContainer = tone(seed, 95, 0.12);
    s.onSurface = tone(seed, 10, 0.08);
    s.onSurfaceVariant = tone(seed, 30, 0.08);
    s.outline = tone(seed, 50, 0.08);
    s.outlineVariant = tone(seed, 82, 0.08);
    s.error = QColor(0xBA, 0x1A, 0x1A);
    s.onError = Qt::white;
    s.success = QColor(0x2E, 0x7D, 0x32);
    s.warningBrown = QColor(0x6D, 0x4C, 0x41);
    s.beige = QColor(0xF5, 0xEB, 0xDC);
    s.lightGrey = QColor(0xF2, 0xF2, 0xF4);
    return s;
}

const Scheme& scheme() {
    // A function-local static: it is built on the first call and every later call returns the same
    // object.
    static const Scheme s = schemeFromSeed(QColor::fromRgba(kSeed));
    return s;
}

QPalette palette() {
    const Scheme& s = scheme();
    // Starts from a default palette, so roles not set below keep Qt's defaults.
    QPalette p;
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, s.surfaceContainer);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.outline);
    p.setColor(QPalette::Button, s.surfaceContainer);
    p.setColor(QPalette::ButtonText, s.primary);
    p.setColor(QPalette::BrightText, s.onError);
    p.setColor(QPalette::Highlight, s.primary);
    p.setColor(QPalette::HighlightedText, s.onPrimary);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::LinkVisited, s.primary.darker(120));
    // Tooltips are inverted: the dark text colour as ground with the light surface colour as text.
    p.setColor(QPalette::ToolTipBase, s.onSurface);
    p.setColor(QPalette::ToolTipText, s.surface);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, s.outlineVariant);
    p.setColor(QPalette::Mid, s.outline);
    p.setColor(QPalette::Dark, s.onSurfaceVariant);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    // Only these three text roles get a disabled colour: the text colour at 38 % opacity. Other
    // roles show the same colour in every group, as setColor without a group sets them all.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        QColor disabled = s.onSurface;
        disabled.setAlphaF(0.38f);
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

QString styleSheet() {
    const Scheme& s = scheme();
    // HexArgb keeps the alpha channel, which the disabled text colour (%6, 38 % opacity) needs in
    // the stylesheet.
    const auto c = [](const QColor& color) { return color.name(QColor::HexArgb); };
    // %1 primary, %2 onPrimary, %3 primaryContainer (outlined hover), %4 a lighter primary (filled
    // hover), %5 outline, %6 disabled text, %7 outlineVariant, %8 surface, %9 error. The focused
    // line edit's 2px border with 5px/7px padding takes the same room as 1px with 6px/8px, so its
    // text does not move on focus.
    return QStringLiteral(R"(
QPushButton {
    border: 1px solid %5; border-radius: 18px; padding: 7px 18px; color: %1;
    background: transparent; min-height: 22px;
}
QPushButton:hover { background: %3; }
QPushButton:disabled { color: %6; border-color: %7; }
QPushButton[filled="true"] { background: %1; color: %2; border: none; }
QPushButton[filled="true"]:hover { background: %4; }
QPushButton[filled="true"]:disabled { background: %7; color: %6; }
QPushButton[textButton="true"] { border: none; padding: 4px 8px; }
QDialog { background: %8; }
QLineEdit {
    border: 1px solid %5; border-radius: 4px; padding: 6px 8px; background: white;
    min-height: 20px;
}
QLineEdit:focus { border: 2px solid %1; padding: 5px 7px; }
QComboBox { min-height: 30px; padding-left: 8px; }
QLabel[fieldError="true"] { color: %9; font-size: 9pt; }
QToolTip { border: none; padding: 4px; }
)")
               .arg(c(s.primary), c(s.onPrimary), c(s.primaryContainer), c(s.primary.lighter(120)),
                    c(s.outline), c(palette().color(QPalette::Disabled, QPalette::Text)),
                    c(s.outlineVariant), c(s.surface), c(s.error)) +
           scrollBarStyle();
}

void apply(QApplication& app) {
    // QProxyStyle takes ownership of the Fusion style it wraps, and the application takes
    // ownership of the proxy.
    app.setStyle(new KitStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    app.setPalette(palette());
    app.setStyleSheet(styleSheet());
}

void paintBackdrop(QPainter& painter, const QRect& area, const QPixmap& picture, double opacity) {
    // The area is always filled first, so without a picture it is plain light grey.
    painter.fillRect(area, scheme().lightGrey);
    if (picture.isNull())
        return;
    QSizeF size = picture.size();
    // Covering scale: a 1000 × 500 picture in an 800 × 600 area becomes 1200 × 600, placed at x =
    // (800 − 1200) / 2 = −200 from the area's left, so equal parts stick out on both sides.
    size.scale(QSizeF(area.size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF(area.x() + (area.width() - size.width()) / 2,
                                area.y() + (area.height() - size.height()) / 2),
                        size);
    painter.save();
    // The opacity applies only to the picture; restore() returns it to full for the caller's later
    // painting.
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
    painter.restore();
}

} // namespace trovaleza::theme
