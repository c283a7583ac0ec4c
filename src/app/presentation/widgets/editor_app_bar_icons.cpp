/*
 * Draws the editor's line icons with QPainter paths and builds QIcons from them. draw strokes one
 * named shape in a 24 by 24 design box with a 2-pixel round-capped pen; render scales that box to
 * the requested size on a transparent pixmap at device pixel ratio 2 and, for the arrow variant,
 * draws a half-size "seta" triangle to its right; build puts the normal colour into the Normal and
 * Active modes and the disabled colour into Disabled. An unknown name gives a blank icon of the
 * right size.
 */
#include "presentation/widgets/editor_app_bar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace trovaleza::editor_icons {

namespace {

// Draws `name` in a 24 × 24 design box.
void draw(QPainter& p, const QString& name, const QColor& color) {
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Switches to a solid fill with no outline; the change lasts for the rest of that branch
    // unless saved and restored around it, as "ajustes" does so its next track is stroked again.
    const auto filled = [&] {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
    };
    if (name == QLatin1String("abrir")) {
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
    } else if (name == QLatin1String("salvar") || name == QLatin1String("salvar_como")) {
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
    } else if (name == QLatin1String("desfazer") || name == QLatin1String("refazer")) {
        p.save();
        if (name == QLatin1String("refazer")) {
            // Mirroring maps x to 24 − x, so "refazer" is the "desfazer" arrow pointing right;
            // save and restore keep the flip from affecting anything drawn later.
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
    } else if (name == QLatin1String("imprimir")) {
        p.drawRect(QRectF(7, 3, 10, 5));
        p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
        filled();
        p.drawEllipse(QPointF(17.5, 11), 1, 1);
    } else if (name == QLatin1String("seta")) {
        filled();
        QPolygonF tri;
        tri << QPointF(6, 9) << QPointF(18, 9) << QPointF(12, 16);
        p.drawPolygon(tri);
    } else if (name == QLatin1String("mais")) {
        filled();
        for (double y : {5.0, 12.0, 19.0})
            p.drawEllipse(QPointF(12, y), 2, 2);
    } else if (name == QLatin1String("papiro")) {
        for (double y : {6.0, 10.0, 14.0, 18.0})
            p.drawLine(QPointF(4, y), QPointF(y == 18.0 ? 14 : 20, y));
    } else if (name == QLatin1String("paginas")) {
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
    } else if (name == QLatin1String("formulario")) {
        p.drawRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
        for (double y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(8, y), QPointF(16, y));
    } else if (name == QLatin1String("ajustes")) {
        const double xs[] = {6, 12, 18};
        const double knobs[] = {15, 8, 13};
        // Three vertical tracks at x 6, 12 and 18, each with a filled knob at its own height.
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(xs[i], 3), QPointF(xs[i], 21));
            p.save();
            filled();
            p.drawEllipse(QPointF(xs[i], knobs[i]), 2.6, 2.6);
            p.restore();
        }
    } else if (name == QLatin1String("livro")) {
        p.drawRoundedRect(QRectF(5, 3, 14, 18), 1.5, 1.5);
        p.drawLine(QPointF(8, 3), QPointF(8, 21));
        p.drawLine(QPointF(11, 8), QPointF(16, 8));
    } else if (name == QLatin1String("pdf")) {
        QPainterPath path;
        path.moveTo(5, 3);
        path.lineTo(14, 3);
        path.lineTo(19, 8);
        path.lineTo(19, 21);
        path.lineTo(5, 21);
        path.closeSubpath();
        p.drawPath(path);
        QFont f = p.font();
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(5, 10, 14, 9), Qt::AlignCenter, QStringLiteral("PDF"));
    } else if (name == QLatin1String("cadeado") || name == QLatin1String("cadeado_aberto")) {
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
        QPainterPath arco;
        arco.moveTo(8, 11);
        arco.lineTo(8, 8);
        // The arc runs over the top of the 8 by 8 box from its left side to its right; "cadeado"
        // adds the right leg back down to the body, "cadeado_aberto" leaves it off.
        arco.arcTo(QRectF(8, 4, 8, 8), 180, -180);
        if (name == QLatin1String("cadeado"))
            arco.lineTo(16, 11);
        p.drawPath(arco);
    } else if (name.startsWith(QLatin1String("zoom_"))) {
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
    } else if (name == QLatin1String("mais_grande")) {
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
    }
}

QPixmap render(const QString& name, const QColor& color, int size, bool arrow) {
    const qreal dpr = 2.0;
    // Example: size 20 with the arrow is 20 + 2 + 10 = 32 wide, so the pixmap is 64 by 40 device
    // pixels.
    const int width = arrow ? size + 2 + size / 2 : size;
    QPixmap pixmap(QSize(width, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    // draw works in design units; size / 24 maps them to logical pixels, and the device pixel
    // ratio doubles the real resolution.
    p.scale(size / 24.0, size / 24.0);
    draw(p, name, color);
    p.restore();
    if (arrow) {
        // Moving right by size + 2 and down by size / 4, then scaling the 24 box to half the size,
        // centres the arrow vertically beside the icon: for size 20 its box spans x 22 to 32 and y
        // 5 to 15.
        p.translate(size + 2, size / 4.0);
        p.scale(size / 48.0, size / 48.0);
        draw(p, QStringLiteral("seta"), color);
    }
    return pixmap;
}

QIcon build(const QString& name, const QColor& normal, const QColor& disabled, int size,
            bool arrow) {
    QIcon icon;
    icon.addPixmap(render(name, normal, size, arrow), QIcon::Normal);
    // Active reuses the normal colour, so hovering does not recolour the icon.
    icon.addPixmap(render(name, normal, size, arrow), QIcon::Active);
    icon.addPixmap(render(name, disabled, size, arrow), QIcon::Disabled);
    return icon;
}

} // namespace

QIcon icon(const QString& name, const QColor& normal, const QColor& disabled, int size) {
    return build(name, normal, disabled, size, false);
}

QIcon iconWithArrow(const QString& name, const QColor& normal, const QColor& disabled, int size) {
    return build(name, normal, disabled, size, true);
}

} // namespace trovaleza::editor_icons
