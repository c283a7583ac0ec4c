/*
 * Builds the program's icons in three ways. get() takes a named SVG fragment from a table, swaps
 * the 'C' placeholder for a colour and hands the markup to an icon engine that re-renders it at
 * whatever size is asked for. line() draws QPainter glyphs on a 24 × 24 grid and rasterises them
 * at 1x and 2x. bar() and barWithArrow() do the same at device pixel ratio 2 with separate normal
 * and disabled colours, optionally adding a small drop-down triangle. The SVG table and the glyph
 * table are separate lookups, so a name missing from one of them gives get() a null QIcon and
 * gives line() transparent pixmaps.
 */
#include "presentation/kit/icons.h"

#include "presentation/kit/theme.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>

namespace trovaleza::icons {
namespace {

// 24 x 24 drawings; "C" stands for the colour.
const QHash<QString, QString>& drawings() {
    // Shared stroke attributes, spliced into the entries written with %1 through .arg(stroke).
    // They still contain the 'C' placeholder, so those entries are recoloured by get() like the
    // rest.
    static const QString stroke =
        QStringLiteral("fill='none' stroke='C' stroke-width='2' stroke-linecap='round' "
                       "stroke-linejoin='round'");
    // A function-local static, built on the first call and then shared by every get(). Keys are
    // the names passed to get(). Values are SVG element fragments without the outer svg element,
    // which get() wraps around them.
    static const QHash<QString, QString> d = {
        {QStringLiteral("home"),
         QStringLiteral("<path d='M3 11.5 L12 3.5 L21 11.5 M5.5 9.5 V20.5 H10 V14.5 H14 V20.5 "
                        "H18.5 V9.5' fill='none' stroke='C' stroke-width='2' "
                        "stroke-linejoin='round' stroke-linecap='round'/>")},
        {QStringLiteral("folder"),
         QStringLiteral("<path d='M3 6 H9.5 L11.5 8 H21 V19 H3 Z' fill='none' stroke='C' "
                        "stroke-width='2' stroke-linejoin='round'/>")},
        {QStringLiteral("folder_open"),
         QStringLiteral("<path d='M3 19 V6 H9.5 L11.5 8 H19 V11 M3 19 L6 11 H22 L19 19 Z' "
                        "fill='none' stroke='C' stroke-width='2' stroke-linejoin='round'/>")},
        {QStringLiteral("edit"),
         QStringLiteral("<path d='M4 20 L5 15.5 L15.5 5 L19 8.5 L8.5 19 Z M13.5 7 L17 10.5' "
                        "fill='none' stroke='C' stroke-width='2' stroke-linejoin='round'/>")},
        {QStringLiteral("settings"),
         QStringLiteral("<circle cx='12' cy='12' r='8' fill='none' stroke='C' stroke-width='3.2' "
                        "stroke-dasharray='3.14 3.14'/><circle cx='12' cy='12' r='5.6' "
                        "fill='none' stroke='C' stroke-width='2'/><circle cx='12' cy='12' "
                        "r='2' fill='C'/>")},
        {QStringLiteral("info"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='2'/>"
                        "<path d='M12 11 V17' stroke='C' stroke-width='2.2' "
                        "stroke-linecap='round'/><circle cx='12' cy='7.5' r='1.3' fill='C'/>")},
        {QStringLiteral("add_circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='2'/>"
                        "<path d='M12 7.5 V16.5 M7.5 12 H16.5' stroke='C' stroke-width='2' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("remove_circle"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='2'/>"
                        "<path d='M7.5 12 H16.5' stroke='C' stroke-width='2' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("history"),
         QStringLiteral("<path d='M4.5 12 A7.5 7.5 0 1 0 7 6.4' fill='none' stroke='C' "
                        "stroke-width='2' stroke-linecap='round'/><path d='M3.5 5 L7.3 6.2 "
                        "L6.6 2.6' fill='none' stroke='C' stroke-width='2' "
                        "stroke-linejoin='round' stroke-linecap='round'/><path d='M12 8 V12.5 "
                        "L15 14.5' fill='none' stroke='C' stroke-width='2' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("book"),
         QStringLiteral("<path d='M3 5.5 Q7.5 3.5 12 6 Q16.5 3.5 21 5.5 V19 Q16.5 17 12 19.5 "
                        "Q7.5 17 3 19 Z M12 6 V19.5' fill='none' stroke='C' stroke-width='1.8' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("chevron_right"),
         QStringLiteral("<path d='M9 5.5 L15.5 12 L9 18.5' fill='none' stroke='C' "
                        "stroke-width='2' stroke-linecap='round' stroke-linejoin='round'/>")},
        {QStringLiteral("error"),
         QStringLiteral("<circle cx='12' cy='12' r='9' fill='none' stroke='C' stroke-width='2'/>"
                        "<path d='M12 7 V13' stroke='C' stroke-width='2.2' "
                        "stroke-linecap='round'/><circle cx='12' cy='16.5' r='1.3' fill='C'/>")},
        {QStringLiteral("gamepad"),
         QStringLiteral("<path d='M7 7 H17 A5 5 0 0 1 21.5 14 L20.5 17 A2 2 0 0 1 17 17.5 "
                        "L15 15 H9 L7 17.5 A2 2 0 0 1 3.5 17 L2.5 14 A5 5 0 0 1 7 7 Z' "
                        "fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/>"
                        "<path d='M7.5 9.5 V13.5 M5.5 11.5 H9.5' stroke='C' stroke-width='1.8' "
                        "stroke-linecap='round'/><circle cx='15.5' cy='10.5' r='1.1' "
                        "fill='C'/><circle cx='17.5' cy='12.5' r='1.1' fill='C'/>")},
        // A magnifying glass, for search fields.
        {QStringLiteral("search"),
         QStringLiteral("<circle cx='10.5' cy='10.5' r='6.5' %1/><path d='M15.3 15.3 L20 20' %1/>")
             .arg(stroke)},
        // A cloud with a downward arrow, for downloads from the catalogue feeds.
        {QStringLiteral("cloud_download"),
         QStringLiteral("<path d='M6.5 19 A4.5 4.5 0 0 1 5.8 10.05 A6.5 6.5 0 0 1 18.2 9.5 "
                        "A4.75 4.75 0 0 1 17.5 19 Z' %1/>"
                        "<path d='M12 10.5 V16 M9.5 13.5 L12 16 L14.5 13.5' %1/>")
             .arg(stroke)},
        // A circling arrow, for reloading.
        {QStringLiteral("refresh"),
         QStringLiteral("<path d='M19.5 12 A7.5 7.5 0 1 1 17.3 6.7 M13.3 6.7 H17.3 V2.7' %1/>")
             .arg(stroke)},
        // The adjustments tools.
        {QStringLiteral("texto"),
         QStringLiteral("<path d='M5 6 V4.5 H19 V6 M12 4.5 V19.5 M9 19.5 H15' %1/>").arg(stroke)},
        {QStringLiteral("margens"),
         QStringLiteral("<rect x='4' y='3' width='16' height='18' rx='1.5' %1/>"
                        "<path d='M8 7 H16 M8 11 H16 M8 15 H13' %1 stroke-dasharray='2 2'/>")
             .arg(stroke)},
        {QStringLiteral("paginas"),
         QStringLiteral("<path d='M7 3.5 H15 L19 7.5 V20.5 H7 Z M15 3.5 V7.5 H19 M4 6.5 V22 H16' "
                        "%1/>")
             .arg(stroke)},
        {QStringLiteral("voz"),
         QStringLiteral("<path d='M4 9.5 H7.5 L12 5.5 V18.5 L7.5 14.5 H4 Z' %1/>"
                        "<path d='M15.5 9 Q17.5 12 15.5 15 M18 6.5 Q22 12 18 17.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("posicao"),
         QStringLiteral("<path d='M12 3 V21 M8.5 6.5 L12 3 L15.5 6.5 M8.5 17.5 L12 21 L15.5 "
                        "17.5 M5 12 H19' %1/>")
             .arg(stroke)},
        {QStringLiteral("fechar"),
         QStringLiteral("<path d='M6.5 6.5 L17.5 17.5 M17.5 6.5 L6.5 17.5' fill='none' "
                        "stroke='C' stroke-width='2.4' stroke-linecap='round'/>")},
        {QStringLiteral("voltar"),
         QStringLiteral("<path d='M19.5 12 H5 M11 6 L5 12 L11 18' %1/>").arg(stroke)},
        {QStringLiteral("alinhar_left"),
         QStringLiteral("<path d='M4 6 H20 M4 10 H14 M4 14 H20 M4 18 H14' %1/>").arg(stroke)},
        {QStringLiteral("alinhar_center"),
         QStringLiteral("<path d='M4 6 H20 M7 10 H17 M4 14 H20 M7 18 H17' %1/>").arg(stroke)},
        {QStringLiteral("alinhar_right"),
         QStringLiteral("<path d='M4 6 H20 M10 10 H20 M4 14 H20 M10 18 H20' %1/>").arg(stroke)},
        {QStringLiteral("alinhar_justify"),
         QStringLiteral("<path d='M4 6 H20 M4 10 H20 M4 14 H20 M4 18 H20' %1/>").arg(stroke)},
        {QStringLiteral("subir"),
         QStringLiteral("<path d='M12 19 V5 M6 11 L12 5 L18 11' %1/>").arg(stroke)},
        {QStringLiteral("descer"),
         QStringLiteral("<path d='M12 5 V19 M6 13 L12 19 L18 13' %1/>").arg(stroke)},
        {QStringLiteral("play"),
         QStringLiteral("<circle cx='12' cy='12' r='10' fill='C'/>"
                        "<path d='M10 7.5 L16.5 12 L10 16.5 Z' fill='white'/>")},
        {QStringLiteral("pause"),
         QStringLiteral("<circle cx='12' cy='12' r='10' fill='C'/>"
                        "<path d='M9.5 8 V16 M14.5 8 V16' stroke='white' stroke-width='2.4' "
                        "stroke-linecap='round'/>")},
        {QStringLiteral("stop"),
         QStringLiteral("<circle cx='12' cy='12' r='10' fill='C'/>"
                        "<rect x='8.5' y='8.5' width='7' height='7' rx='1' fill='white'/>")},
        {QStringLiteral("cadeado"),
         QStringLiteral("<rect x='5' y='10.5' width='14' height='10' rx='2' %1/>"
                        "<path d='M8 10.5 V7.5 A4 4 0 0 1 16 7.5 V10.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("cadeado_aberto"),
         QStringLiteral("<rect x='5' y='10.5' width='14' height='10' rx='2' %1/>"
                        "<path d='M8 10.5 V7.5 A4 4 0 0 1 15.6 5.8' %1/>")
             .arg(stroke)},
        {QStringLiteral("ajustes"),
         QStringLiteral("<path d='M4 7 H20 M4 12 H20 M4 17 H20' %1/>"
                        "<circle cx='9' cy='7' r='2.2' fill='white' stroke='C' stroke-width='2'/>"
                        "<circle cx='15' cy='12' r='2.2' fill='white' stroke='C' "
                        "stroke-width='2'/><circle cx='7' cy='17' r='2.2' fill='white' "
                        "stroke='C' stroke-width='2'/>")
             .arg(stroke)},
        {QStringLiteral("chave"),
         QStringLiteral("<circle cx='8' cy='12' r='4' %1/><path d='M12 12 H21 M18 12 V15.5 "
                        "M15 12 V14.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("lapis"),
         QStringLiteral("<path d='M4 20 L5 15.5 L15.5 5 L19 8.5 L8.5 19 Z M13.5 7 L17 10.5' "
                        "%1/>")
             .arg(stroke)},
        {QStringLiteral("escudo"),
         QStringLiteral("<path d='M12 3 L19.5 6 V11.5 Q19.5 17.5 12 21 Q4.5 17.5 4.5 11.5 V6 Z' "
                        "fill='C'/><path d='M8.5 12 L11 14.5 L15.5 9.5' fill='none' "
                        "stroke='white' stroke-width='2' stroke-linecap='round' "
                        "stroke-linejoin='round'/>")},
        {QStringLiteral("adicionar"),
         QStringLiteral("<path d='M12 5 V19 M5 12 H19' %1/>").arg(stroke)},
        {QStringLiteral("excluir"),
         QStringLiteral("<path d='M5 7 H19 M10 7 V4.5 H14 V7 M7 7 L8 20 H16 L17 7 M10.5 10.5 "
                        "V16.5 M13.5 10.5 V16.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("layout"),
         QStringLiteral("<rect x='4' y='4' width='16' height='16' rx='1.5' %1/>"
                        "<path d='M4 10 H20 M11 10 V20' %1/>")
             .arg(stroke)},
        {QStringLiteral("moldura"),
         QStringLiteral("<rect x='3.5' y='3.5' width='17' height='17' rx='1' %1/>"
                        "<rect x='7' y='7' width='10' height='10' %1 stroke-dasharray='2 1.5'/>")
             .arg(stroke)},
        {QStringLiteral("menos"),
         QStringLiteral("<circle cx='12' cy='12' r='9' %1/><path d='M7.5 12 H16.5' %1/>")
             .arg(stroke)},
        {QStringLiteral("mais"),
         QStringLiteral("<circle cx='12' cy='12' r='9' %1/><path d='M12 7.5 V16.5 M7.5 12 "
                        "H16.5' %1/>")
             .arg(stroke)},
    };
    // Returned by reference; the static table lives until the program exits.
    return d;
}

// Fills what follows with the icon's colour, without an outline.
void fillWith(QPainter& p, const QColor& c) {
    // After this, shapes show only their fill. The pen stays cleared for the rest of the glyph
    // unless the caller wraps the call in save/restore, as drawAjustes does.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
}

// The filled body of both padlocks.
void lockBody(QPainter& p, const QColor& c) {
    // The body is filled with the icon colour while the current pen still outlines it.
    p.setBrush(c);
    p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
    // The brush is cleared so that the shackle arcs drawn next are not filled.
    p.setBrush(Qt::NoBrush);
}

void drawLock(QPainter& p, const QColor& c, const QString&) {
    lockBody(p, c);
    // Angles are in sixteenths of a degree, so 0 to 180 × 16 is the upper half of the 8 × 12
    // ellipse centred at (12, 10). It runs from (16, 10) over the top to (8, 10), and the two
    // short lines join both ends to the body's top edge at y 11.
    p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
    p.drawLine(QPointF(8, 10), QPointF(8, 11));
    p.drawLine(QPointF(16, 10), QPointF(16, 11));
}

void drawLockOpen(QPainter& p, const QColor& c, const QString&) {
    lockBody(p, c);
    // The ellipse is centred at (16, 9), so the half arc runs from (20, 9) to (12, 9). Only the
    // right end gets a leg down to the body, and the left end stays free above y 11, which shows
    // the shackle open.
    p.drawArc(QRectF(12, 3, 8, 12), 0, 180 * 16);
    p.drawLine(QPointF(20, 9), QPointF(20, 10));
}

// Ignores the colour: the outline and the tick use the pen set by drawLineIcon. The path goes from
// the top point to the right shoulder, curves down to the tip at (12, 21) and back up to the left
// shoulder.
void drawShield(QPainter& p, const QColor&, const QString&) {
    QPainterPath s;
    s.moveTo(12, 3);
    s.lineTo(20, 6);
    s.cubicTo(20, 14, 17, 19, 12, 21);
    s.cubicTo(7, 19, 4, 14, 4, 6);
    s.closeSubpath();
    p.drawPath(s);
    p.drawPolyline(QPolygonF({QPointF(8.5, 12), QPointF(11, 14.5), QPointF(15.5, 9.5)}));
}

void drawEdit(QPainter& p, const QColor&, const QString&) {
    p.drawPolygon(QPolygonF(
        {QPointF(4, 20), QPointF(5, 15), QPointF(16, 4), QPointF(20, 8), QPointF(9, 19)}));
    p.drawLine(QPointF(14, 6), QPointF(18, 10));
}

void drawCopy(QPainter& p, const QColor&, const QString&) {
    p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
    p.drawPolyline(
        QPolygonF({QPointF(5, 16), QPointF(4, 16), QPointF(4, 3), QPointF(15, 3), QPointF(15, 5)}));
}

// The map sends both "eye" and "eye_off" here. Two quadratic curves, one bulging up and one
// bulging down, make the almond shape between (2, 12) and (22, 12), and only "eye_off" adds the
// diagonal bar.
void drawEye(QPainter& p, const QColor&, const QString& name) {
    QPainterPath e;
    e.moveTo(2, 12);
    e.quadTo(12, 2, 22, 12);
    e.quadTo(12, 22, 2, 12);
    p.drawPath(e);
    p.drawEllipse(QPointF(12, 12), 3, 3);
    if (name == QLatin1String("eye_off"))
        p.drawLine(QPointF(4, 4), QPointF(20, 20));
}

void drawCheckCircle(QPainter& p, const QColor& c, const QString&) {
    p.setBrush(c);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(7.5, 12), QPointF(10.5, 15), QPointF(16.5, 9)}));
}

void drawCircle(QPainter& p, const QColor&, const QString&) {
    p.drawEllipse(QPointF(12, 12), 9, 9);
}

void drawBlock(QPainter& p, const QColor&, const QString&) {
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.drawLine(QPointF(5.6, 5.6), QPointF(18.4, 18.4));
}

// Shared by "image" and "add_photo". Only "add_photo" adds a filled badge of radius 4 at (19, 5),
// spanning x 15–23 and y 1–9, with a white plus drawn over it.
void drawAddPhoto(QPainter& p, const QColor& c, const QString& name) {
    p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
    p.drawPolyline(QPolygonF(
        {QPointF(5, 17), QPointF(10, 11), QPointF(13, 14), QPointF(15, 12), QPointF(19, 17)}));
    p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
    if (name == QLatin1String("add_photo")) {
        p.setBrush(c);
        p.drawEllipse(QPointF(19, 5), 4, 4);
        p.setPen(QPen(Qt::white, 1.6));
        p.drawLine(QPointF(19, 3), QPointF(19, 7));
        p.drawLine(QPointF(17, 5), QPointF(21, 5));
    }
}

// Used by "text" and "notes". Lines run at y 6, 10, 14 and 18, and the last one stops at x 14
// instead of 20, giving a short final line.
void drawTextLines(QPainter& p, const QColor&, const QString&) {
    for (int y : {6, 10, 14, 18})
        p.drawLine(QPointF(4, y), QPointF(y == 18 ? 14 : 20, y));
}

void drawSplit(QPainter& p, const QColor&, const QString&) {
    p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
}

void drawDelete(QPainter& p, const QColor&, const QString&) {
    p.drawLine(QPointF(4, 6), QPointF(20, 6));
    p.drawLine(QPointF(10, 3), QPointF(14, 3));
    p.drawPolyline(QPolygonF({QPointF(6, 6), QPointF(7, 21), QPointF(17, 21), QPointF(18, 6)}));
    p.drawLine(QPointF(10, 10), QPointF(10, 17));
    p.drawLine(QPointF(14, 10), QPointF(14, 17));
}

// `d` flips the chevron. With "up", d = 1 gives (6, 15)–(12, 9)–(18, 15), pointing up. Any other
// name, which in the map is only "down", gives d = -1 and (6, 9)–(12, 15)–(18, 9).
void drawUp(QPainter& p, const QColor&, const QString& name) {
    const double d = name == QLatin1String("up") ? 1 : -1;
    p.drawPolyline(
        QPolygonF({QPointF(6, 12 + 3 * d), QPointF(12, 12 - 3 * d), QPointF(18, 12 + 3 * d)}));
}

void drawPlus(QPainter& p, const QColor&, const QString&) {
    p.drawLine(QPointF(12, 5), QPointF(12, 19));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void drawMinus(QPainter& p, const QColor&, const QString&) {
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
}

void drawBook(QPainter& p, const QColor&, const QString&) {
    p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
    p.drawLine(QPointF(8, 3), QPointF(8, 21));
    p.drawLine(QPointF(11, 8), QPointF(16, 8));
}

void drawSquare(QPainter& p, const QColor&, const QString&) {
    p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
}

void drawBack(QPainter& p, const QColor& c, const QString&) {
    // Replaces the default pen of width 2 with a slightly heavier one of width 2.2; drawCheck and
    // drawSave do the same.
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(5, 12), QPointF(19, 12));
    p.drawPolyline(QPolygonF({QPointF(11, 6), QPointF(5, 12), QPointF(11, 18)}));
}

void drawCheck(QPainter& p, const QColor& c, const QString&) {
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19.5, 7)}));
}

void drawSave(QPainter& p, const QColor& c, const QString&) {
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath body;
    body.moveTo(4.5, 4.5);
    body.lineTo(16.5, 4.5);
    body.lineTo(19.5, 7.5);
    body.lineTo(19.5, 19.5);
    body.lineTo(4.5, 19.5);
    body.closeSubpath();
    p.drawPath(body);
    p.drawRect(QRectF(8, 4.5, 7, 4.5));
    p.drawRect(QRectF(7.5, 13, 9, 6.5));
}

void drawSwap(QPainter& p, const QColor&, const QString&) {
    // Two arrows pointing opposite ways: the top one has its head at the right end and the bottom
    // one at the left end.
    p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(18, 8), QPointF(15, 5)}));
    p.drawPolyline(QPolygonF({QPointF(20, 16), QPointF(6, 16), QPointF(9, 19)}));
    // The editor's bars and menus.
}

void drawAbrir(QPainter& p, const QColor&, const QString&) {
    QPainterPath path;
    path.moveTo(3, 6);
    path.lineTo(9, 6);
    path.lineTo(11, 8);
    path.lineTo(21, 8);
    path.lineTo(21, 19);
    path.lineTo(3, 19);
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(3, 11), QPointF(21, 11));
}

// "salvar" gets a round mark inside the body. Any other name, which in the map is only
// "salvar_como", gets a plus instead.
void drawSalvar(QPainter& p, const QColor&, const QString& name) {
    QPainterPath path;
    path.moveTo(4, 4);
    path.lineTo(17, 4);
    path.lineTo(20, 7);
    path.lineTo(20, 20);
    path.lineTo(4, 20);
    path.closeSubpath();
    p.drawPath(path);
    p.drawRect(QRectF(8, 4, 7, 5));
    if (name == QLatin1String("salvar")) {
        p.drawEllipse(QPointF(12, 14.5), 2.5, 2.5);
    } else {
        p.drawLine(QPointF(9, 16), QPointF(15, 16));
        p.drawLine(QPointF(12, 13), QPointF(12, 19));
    }
}

// For "refazer", translate(24, 0) followed by scale(-1, 1) maps x to 24 − x, so the same undo path
// is drawn mirrored. save/restore keeps that transform from leaking into later drawing with the
// same painter, such as the arrow in renderBar.
void drawDesfazer(QPainter& p, const QColor&, const QString& name) {
    p.save();
    if (name == QLatin1String("refazer")) {
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    QPainterPath path;
    path.moveTo(5, 10);
    path.lineTo(14, 10);
    path.cubicTo(22, 10, 22, 20, 14, 20);
    path.lineTo(9, 20);
    p.drawPath(path);
    p.drawLine(QPointF(5, 10), QPointF(9, 6));
    p.drawLine(QPointF(5, 10), QPointF(9, 14));
    p.restore();
}

// The three rectangles are drawn as outlines first. fillWith then makes the small dot at (17.5,
// 11) solid, and the pen is not restored afterwards.
void drawImprimir(QPainter& p, const QColor& c, const QString&) {
    p.drawRect(QRectF(7, 3, 10, 5));
    p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
    p.drawRect(QRectF(7, 14, 10, 7));
    fillWith(p, c);
    p.drawEllipse(QPointF(17.5, 11), 1, 1);
}

// A filled downward triangle. renderBar also draws it, scaled to half size, as the drop-down
// arrow.
void drawSeta(QPainter& p, const QColor& c, const QString&) {
    fillWith(p, c);
    QPolygonF tri;
    tri << QPointF(6, 9) << QPointF(18, 9) << QPointF(12, 16);
    p.drawPolygon(tri);
}

void drawMais(QPainter& p, const QColor& c, const QString&) {
    fillWith(p, c);
    for (double y : {5.0, 12.0, 19.0})
        p.drawEllipse(QPointF(12, y), 2, 2);
}

void drawPapiro(QPainter& p, const QColor&, const QString&) {
    for (double y : {6.0, 10.0, 14.0, 18.0})
        p.drawLine(QPointF(4, y), QPointF(y == 18.0 ? 14 : 20, y));
}

void drawPaginas(QPainter& p, const QColor&, const QString&) {
    QPainterPath left;
    left.moveTo(12, 7);
    left.cubicTo(9, 5, 5, 5, 2, 6);
    left.lineTo(2, 19);
    left.cubicTo(5, 18, 9, 18, 12, 20);
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(12, 7);
    right.cubicTo(15, 5, 19, 5, 22, 6);
    right.lineTo(22, 19);
    right.cubicTo(19, 18, 15, 18, 12, 20);
    p.drawPath(right);
    p.drawLine(QPointF(12, 7), QPointF(12, 20));
}

void drawFormulario(QPainter& p, const QColor&, const QString&) {
    p.drawRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
    for (double y : {8.0, 12.0, 16.0})
        p.drawLine(QPointF(8, y), QPointF(16, y));
}

void drawAjustes(QPainter& p, const QColor& c, const QString&) {
    // Three vertical sliders at x 6, 12 and 18, with their knobs at y 15, 8 and 13 respectively.
    const double xs[] = {6, 12, 18};
    const double knobs[] = {15, 8, 13};
    for (int i = 0; i < 3; ++i) {
        p.drawLine(QPointF(xs[i], 3), QPointF(xs[i], 21));
        // save/restore around fillWith puts the outline pen back, so the next slider line is still
        // drawn.
        p.save();
        fillWith(p, c);
        p.drawEllipse(QPointF(xs[i], knobs[i]), 2.6, 2.6);
        p.restore();
    }
}

void drawLivro(QPainter& p, const QColor&, const QString&) {
    p.drawRoundedRect(QRectF(5, 3, 14, 18), 1.5, 1.5);
    p.drawLine(QPointF(8, 3), QPointF(8, 21));
    p.drawLine(QPointF(11, 8), QPointF(16, 8));
}

void drawPdf(QPainter& p, const QColor&, const QString&) {
    QPainterPath path;
    path.moveTo(5, 3);
    path.lineTo(14, 3);
    path.lineTo(19, 8);
    path.lineTo(19, 21);
    path.lineTo(5, 21);
    path.closeSubpath();
    p.drawPath(path);
    // The font's pixel size is set in grid units under the painter's scale, so the 7-unit label
    // grows and shrinks with the icon. The family is whatever the painter currently has.
    QFont f = p.font();
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(5, 10, 14, 9), Qt::AlignCenter, QStringLiteral("PDF"));
}

void drawCadeado(QPainter& p, const QColor&, const QString& name) {
    p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
    QPainterPath arco;
    arco.moveTo(8, 11);
    arco.lineTo(8, 8);
    // Starting at 180° and sweeping −180° follows the 8 × 8 ellipse from its left point (8, 8)
    // over the top to (16, 8). Because the path's current point is already (8, 8), arcTo adds no
    // connecting segment.
    arco.arcTo(QRectF(8, 4, 8, 8), 180, -180);
    // Only "cadeado" runs the right leg down to the body; "cadeado_aberto" leaves it open.
    if (name == QLatin1String("cadeado"))
        arco.lineTo(16, 11);
    p.drawPath(arco);
}

// This glyph is not in the glyph map; drawLineIcon reaches it for any name starting with "zoom_".
// "zoom_restaurar" puts a 1:1 label inside the lens. Every other zoom_ name gets a horizontal bar,
// and "zoom_mais" adds a vertical one to make a plus.
void drawZoom(QPainter& p, const QColor&, const QString& name) {
    p.drawEllipse(QPointF(10, 10), 6, 6);
    p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
    if (name == QLatin1String("zoom_restaurar")) {
        QFont f = p.font();
        f.setPixelSize(6);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(4, 4, 12, 12), Qt::AlignCenter, QStringLiteral("1:1"));
    } else {
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
        if (name == QLatin1String("zoom_mais"))
            p.drawLine(QPointF(10, 7), QPointF(10, 13));
    }
}

void drawMaisGrande(QPainter& p, const QColor&, const QString&) {
    p.drawLine(QPointF(12, 4), QPointF(12, 20));
    p.drawLine(QPointF(4, 12), QPointF(20, 12));
}

// Draws one glyph on the 24 × 24 grid with the pen already set; `name` picks a variant.
using LineGlyph = void (*)(QPainter& p, const QColor& c, const QString& name);

// The line glyphs by name.
const QHash<QString, LineGlyph>& lineGlyphs() {
    // Built once on the first call. Several names point at one function that then branches on the
    // name it receives. Names absent here fall through to the zoom_ prefix check in drawLineIcon.
    static const QHash<QString, LineGlyph> glyphs{
        {QStringLiteral("lock"), drawLock},
        {QStringLiteral("lock_open"), drawLockOpen},
        {QStringLiteral("shield"), drawShield},
        {QStringLiteral("edit"), drawEdit},
        {QStringLiteral("copy"), drawCopy},
        {QStringLiteral("eye"), drawEye},
        {QStringLiteral("eye_off"), drawEye},
        {QStringLiteral("check_circle"), drawCheckCircle},
        {QStringLiteral("circle"), drawCircle},
        {QStringLiteral("block"), drawBlock},
        {QStringLiteral("add_photo"), drawAddPhoto},
        {QStringLiteral("image"), drawAddPhoto},
        {QStringLiteral("text"), drawTextLines},
        {QStringLiteral("notes"), drawTextLines},
        {QStringLiteral("split"), drawSplit},
        {QStringLiteral("delete"), drawDelete},
        {QStringLiteral("up"), drawUp},
        {QStringLiteral("down"), drawUp},
        {QStringLiteral("plus"), drawPlus},
        {QStringLiteral("minus"), drawMinus},
        {QStringLiteral("book"), drawBook},
        {QStringLiteral("square"), drawSquare},
        {QStringLiteral("back"), drawBack},
        {QStringLiteral("check"), drawCheck},
        {QStringLiteral("save"), drawSave},
        {QStringLiteral("swap"), drawSwap},
        {QStringLiteral("abrir"), drawAbrir},
        {QStringLiteral("salvar"), drawSalvar},
        {QStringLiteral("salvar_como"), drawSalvar},
        {QStringLiteral("desfazer"), drawDesfazer},
        {QStringLiteral("refazer"), drawDesfazer},
        {QStringLiteral("imprimir"), drawImprimir},
        {QStringLiteral("seta"), drawSeta},
        {QStringLiteral("mais"), drawMais},
        {QStringLiteral("papiro"), drawPapiro},
        {QStringLiteral("paginas"), drawPaginas},
        {QStringLiteral("formulario"), drawFormulario},
        {QStringLiteral("ajustes"), drawAjustes},
        {QStringLiteral("livro"), drawLivro},
        {QStringLiteral("pdf"), drawPdf},
        {QStringLiteral("cadeado"), drawCadeado},
        {QStringLiteral("cadeado_aberto"), drawCadeado},
        {QStringLiteral("mais_grande"), drawMaisGrande},
    };
    return glyphs;
}

// Draws one icon on a 24 × 24 grid.
void drawLineIcon(QPainter& p, const QString& name, const QColor& c) {
    // Every glyph starts from this state: a 2-wide round-capped pen in the icon colour and no
    // brush. Glyphs that need another pen or brush change it themselves on the same painter.
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const auto& glyphs = lineGlyphs();
    // The exact name is tried first and the zoom_ prefix second. Any other name draws nothing,
    // leaving the target transparent.
    if (const auto it = glyphs.constFind(name); it != glyphs.constEnd())
        it.value()(p, c, name);
    else if (name.startsWith(QLatin1String("zoom_")))
        drawZoom(p, c, name);
}

// One bar icon at twice its size, with the drop-down arrow after a gap of 2 when `arrow`.
QPixmap renderBar(const QString& name, const QColor& color, int size, bool arrow) {
    // The ratio is fixed at 2, so the pixmap always holds twice the logical pixels whatever the
    // screen. For example, size 16 with an arrow gives a width of 16 + 2 + 8 = 26 and a 52 × 32
    // pixel pixmap.
    const qreal dpr = 2.0;
    const int width = arrow ? size + 2 + size / 2 : size;
    QPixmap pixmap(QSize(width, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    // Maps the 24-unit grid onto `size` logical pixels. The surrounding save/restore lets the
    // arrow's transform start from the unscaled painter.
    p.scale(size / 24.0, size / 24.0);
    drawLineIcon(p, name, color);
    p.restore();
    if (arrow) {
        // Moves past the icon plus the 2-pixel gap and down by size / 4. Scaling by size / 48
        // turns the 24-unit grid into a square of size / 2, so for size 16 the triangle is drawn
        // inside an 8 × 8 box starting at (18, 4).
        p.translate(size + 2, size / 4.0);
        p.scale(size / 48.0, size / 48.0);
        drawLineIcon(p, QStringLiteral("seta"), color);
    }
    return pixmap;
}

QIcon buildBar(const QString& name, const QColor& normal, const QColor& disabled, int size,
               bool arrow) {
    QIcon icon;
    // Normal and Active get identical pixmaps, so hover and focus do not change the look. Each
    // call renders its pixmap from scratch.
    icon.addPixmap(renderBar(name, normal, size, arrow), QIcon::Normal);
    icon.addPixmap(renderBar(name, normal, size, arrow), QIcon::Active);
    icon.addPixmap(renderBar(name, disabled, size, arrow), QIcon::Disabled);
    return icon;
}

// Draws the SVG crisp at every size it is asked for.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(QByteArray svg) : m_svg(std::move(svg)) {}
    // A new renderer is built from the stored bytes on every paint, and render() scales the 24 ×
    // 24 viewBox to `rect`, which keeps the icon sharp at any size. Only the mode is used and the
    // state is ignored. Opacity is put back to 1.0 because the painter belongs to the caller.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QSvgRenderer renderer(m_svg);
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.38);
        renderer.render(painter, rect);
        painter->setOpacity(1.0);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // A fresh transparent pixmap of exactly the requested size, painted through paint() so
        // that the disabled mode dims it the same way.
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    // QIcon asks for a clone when it copies its engine. The new engine gets its own copy of the
    // SVG bytes.
    QIconEngine* clone() const override { return new SvgIconEngine(m_svg); }

private:
    QByteArray m_svg;
};

} // namespace

// An unknown name returns a null QIcon.
QIcon get(const QString& name, const QColor& color) {
    const auto it = drawings().constFind(name);
    if (it == drawings().constEnd())
        return QIcon();
    // An invalid colour, such as a default-constructed QColor, falls back to the theme's
    // onSurfaceVariant.
    const QColor c = color.isValid() ? color : theme::scheme().onSurfaceVariant;
    QString body = *it;
    // Matching the quoted 'C' changes only attribute values that are exactly the placeholder, not
    // letters elsewhere in the markup. QColor::name() gives #rrggbb, so any alpha in the colour is
    // dropped.
    body.replace(QStringLiteral("'C'"), QStringLiteral("'%1'").arg(c.name()));
    const QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='24' "
                                       "height='24' viewBox='0 0 24 24'>%1</svg>")
                            .arg(body);
    // The engine takes the complete SVG document as UTF-8 bytes and re-renders it for every size
    // and mode requested.
    return QIcon(new SvgIconEngine(svg.toUtf8()));
}

QIcon line(const QString& name, const QColor& color, int size) {
    QIcon icon;
    for (int scale : {1, 2}) {
        // Draws the glyph at 1x and 2x. For example, size 20 gives 20 × 20 and 40 × 40 pixel
        // pixmaps.
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size * scale / 24.0, size * scale / 24.0);
        drawLineIcon(p, name, color);
        // The painter is ended before the pixmap's ratio is changed and the pixmap is added to the
        // icon. Setting the ratio lets QIcon pick the sharper copy on high-density screens. Only
        // the Normal mode is supplied, so QIcon derives the disabled look itself.
        p.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon bar(const QString& name, const QColor& normal, const QColor& disabled, int size) {
    // A plain bar icon with no drop-down arrow.
    return buildBar(name, normal, disabled, size, false);
}

QIcon barWithArrow(const QString& name, const QColor& normal, const QColor& disabled, int size) {
    // The same bar icon with the small drop-down triangle appended after a 2-pixel gap.
    return buildBar(name, normal, disabled, size, true);
}

} // namespace trovaleza::icons
