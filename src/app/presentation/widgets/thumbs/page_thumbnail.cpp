/*
 * Draws one thumbnail tile and animates its hover. Enter and leave events call setHovered, which
 * restarts a 140 ms animation from the current m_progress toward 1 or 0, so leaving halfway
 * reverses from where it stood. Each animation step stores the progress and repaints. paintEvent
 * uses m_progress for scale, shadow and border blending, while the *Shown accessors report only
 * the settled state from m_hovered. A left release inside the widget calls onTap.
 */
#include "presentation/widgets/thumbs/page_thumbnail.h"

#include "presentation/kit/icons.h"
#include "presentation/widgets/page_views/page_view.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace trovaleza {

namespace {

// Linear blend of every channel, alpha included: t 0 gives a, 1 gives b; halfway between alpha
// 0.12 and 1 gives 0.56.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

} // namespace

PageThumbnail::PageThumbnail(Inputs inputs, QWidget* parent)
    : QWidget(parent), m_in(std::move(inputs)), m_animation(new QVariantAnimation(this)) {
    // Fixed at 100 × 120 (tile 90 + gap 8 + caption 22), so strips can place tiles by arithmetic.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setToolTip(m_in.label);
    m_animation->setDuration(140);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        update();
    });
}

void PageThumbnail::setSelected(bool selected) {
    // Skips the repaint when nothing changes.
    if (selected == m_in.isSelected)
        return;
    m_in.isSelected = selected;
    update();
}

QColor PageThumbnail::borderColorShown() const {
    if (m_in.isSelected)
        return kBlue;
    if (m_hovered)
        return kBrown;
    return m_in.borderColor.value_or(QColor(0, 0, 0, 31));
}

double PageThumbnail::borderWidthShown() const {
    if (m_in.isSelected || m_hovered)
        return 2;
    return m_in.borderWidth.value_or(1);
}

QFont PageThumbnail::captionFont() const {
    if (m_in.labelStyle)
        return m_in.labelStyle->font;
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(m_hovered ? QFont::DemiBold : QFont::Normal);
    return f;
}

QColor PageThumbnail::captionColor() const {
    if (m_in.labelStyle)
        return m_in.labelStyle->color;
    return m_hovered ? kDarkBrown : QColor(0, 0, 0, 222);
}

QString PageThumbnail::captionShown() const {
    // 96 pixels leaves 2 on each side of the caption.
    return QFontMetrics(captionFont()).elidedText(m_in.label, Qt::ElideRight, kWidth - 4);
}

void PageThumbnail::setHovered(bool hovered) {
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    // Stopped and restarted from m_progress rather than 0 or 1, so a reversal mid-animation does
    // not jump.
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(hovered ? 1.0 : 0.0);
    m_animation->start();
    update();
}

void PageThumbnail::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void PageThumbnail::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PageThumbnail::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged out of the tile and released outside it is not a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap();
}

void PageThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const double t = m_progress;
    // Tile centred across the 100-wide widget: x = (100 − 80) / 2 = 10, 4 from the top.
    const QRectF tile((kWidth - kTileWidth) / 2.0, 4, kTileWidth, kTileHeight);
    p.save();
    // Scaled about the tile's centre by translating there and back; t 1 gives 1.05.
    const double scale = 1.0 + 0.05 * t;
    p.translate(tile.center());
    p.scale(scale, scale);
    p.translate(-tile.center());
    // The soft brown shadow while hovered.
    if (t > 0) {
        // Four rounded rectangles, each 1 px larger and shifted 3 down, with alpha 0.05·t each, so
        // the overlaps darken toward the middle.
        for (int i = 1; i <= 4; ++i) {
            QColor s = kBrown;
            s.setAlphaF(0.05 * t);
            p.setPen(Qt::NoPen);
            p.setBrush(s);
            p.drawRoundedRect(tile.adjusted(-i, -i + 3, i, i + 3), 8 + i, 8 + i);
        }
    }
    const QColor resting = m_in.borderColor.value_or(QColor(0, 0, 0, 31));
    const double restingWidth = m_in.borderWidth.value_or(1);
    QColor border = m_in.isSelected ? kBlue : mix(resting, kBrown, t);
    // Width eases from the resting width to 2: resting 1 at t 0.5 gives 1.5.
    double width = m_in.isSelected ? 2 : restingWidth + (2 - restingWidth) * t;
    p.setPen(QPen(border, width));
    p.setBrush(m_in.backgroundColor.value_or(pageviews::kPaperColor));
    // Inset by half the pen width so the stroke stays inside the tile.
    p.drawRoundedRect(tile.adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
    const QSize iconSize = m_in.icon.actualSize(QSize(32, 32));
    m_in.icon.paint(&p, QRect(QPoint(int(tile.center().x() - iconSize.width() / 2.0),
                                     int(tile.center().y() - iconSize.height() / 2.0)),
                              iconSize));
    if (m_in.isSelected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(tile.left() + 6, tile.top() + 6, 12, 12));
    }
    if (m_in.isLocked) {
        const QRectF disc(tile.right() - 22, tile.top() + 4, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(disc);
        icons::line(QStringLiteral("lock"), kDarkBrown, 11)
            .paint(&p, QRect(int(disc.center().x() - 5.5), int(disc.center().y() - 5.5), 11, 11));
    }
    // Restored before the caption so it is drawn unscaled below the tile.
    p.restore();
    p.setFont(captionFont());
    p.setPen(captionColor());
    p.drawText(QRectF(0, tile.bottom() + 6, kWidth, kCaptionHeight),
               Qt::AlignHCenter | Qt::AlignTop, captionShown());
}

} // namespace trovaleza
