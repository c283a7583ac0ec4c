/*
 * Shows a decoded picture fitted into the widget and lets the mouse drag a crop rectangle that is
 * kept in picture pixels. imageArea and toWidget map picture pixels to widget pixels with one
 * uniform scale. On a press, hitTest picks the edges, or Move, under the pointer; each later move
 * rebuilds the rectangle from its state at the press plus the pointer's travel. crop encodes the
 * cut through efeito_cordel and emits it.
 */
#include "presentation/pages/image_editor/crop_view.h"

#include "presentation/pages/image_editor/efeito_cordel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace trovaleza {

namespace {
// It is also the margin by which hitTest enlarges the frame, so a grab slightly outside the cut
// still takes its edge.
constexpr double kHandle = 10.0; // grab distance of an edge, in widget pixels
// mouseMoveEvent clamps edges so that a resize never makes the width or height smaller than this;
// setCropRect and a move do not apply it.
constexpr int kMinCrop = 8;      // smallest cut, in picture pixels

// A grid of light and dark squares, so transparent parts of the picture show as such.
void paintChecker(QPainter& p, const QRectF& area) {
    p.save();
    // The last row and column of squares run past the area, and the clip cuts them off at its
    // edge.
    p.setClipRect(area);
    const int s = 10;
    // Squares start at the area's integer corner and alternate by the parity of their grid column
    // plus their row.
    for (int y = int(area.top()); y < area.bottom(); y += s)
        for (int x = int(area.left()); x < area.right(); x += s)
            p.fillRect(QRect(x, y, s, s),
                       ((x / s + y / s) % 2) ? QColor(0xE6, 0xE6, 0xE6) : QColor(0xFF, 0xFF, 0xFF));
    p.restore();
}
} // namespace

CropView::CropView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CropView"));
    setMouseTracking(true);
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CropView::setImageBytes(const QByteArray& bytes) {
    const QSize before = m_image.size();
    // Undecodable bytes leave a null image, and every method below treats a null image as no
    // picture.
    m_image = efeito_cordel::decodificar(bytes).value_or(QImage());
    if (m_image.isNull())
        m_crop = QRect();
    else if (m_image.size() != before || !m_crop.isValid())
        m_crop = m_image.rect();
    update();
}

void CropView::setCropRect(const QRect& rect) {
    if (m_image.isNull())
        return;
    // The rectangle is clipped to the picture; one that lies wholly outside, or is empty, falls
    // back to the whole picture.
    m_crop = rect.intersected(m_image.rect());
    if (m_crop.isEmpty())
        m_crop = m_image.rect();
    update();
}

void CropView::crop() {
    if (m_image.isNull() || m_crop.isEmpty())
        return;
    // The pixels come from the picture as shown, so while a preview is shown the cut carries the
    // preview's look.
    emit cropped(efeito_cordel::codificarPng(m_image.copy(m_crop)));
}

QRectF CropView::imageArea() const {
    if (m_image.isNull())
        return {};
    // The picture keeps a 12-pixel margin on each side and is scaled to fit with its aspect ratio,
    // then centred. For example, a 1000×500 picture in a 500×400 widget fills 476×238 at (12, 81).
    const QRectF avail = QRectF(rect()).adjusted(12, 12, -12, -12);
    QSizeF size = QSizeF(m_image.size()).scaled(avail.size(), Qt::KeepAspectRatio);
    return QRectF(avail.center().x() - size.width() / 2, avail.center().y() - size.height() / 2,
                  size.width(), size.height());
}

QRectF CropView::toWidget(const QRect& r) const {
    const QRectF area = imageArea();
    // One scale serves both axes because imageArea keeps the aspect ratio. This needs a picture,
    // and both callers check for one first.
    const double s = area.width() / m_image.width();
    return QRectF(area.left() + r.left() * s, area.top() + r.top() * s, r.width() * s,
                  r.height() * s);
}

int CropView::hitTest(const QPointF& pos) const {
    if (m_image.isNull())
        return None;
    const QRectF c = toWidget(m_crop);
    if (!c.adjusted(-kHandle, -kHandle, kHandle, kHandle).contains(pos))
        return None;
    int edge = None;
    // Left is tried before Right, and Top before Bottom, so on a cut narrower than two handle
    // widths the left or top edge wins.
    if (std::abs(pos.x() - c.left()) <= kHandle)
        edge |= Left;
    else if (std::abs(pos.x() - c.right()) <= kHandle)
        edge |= Right;
    if (std::abs(pos.y() - c.top()) <= kHandle)
        edge |= Top;
    else if (std::abs(pos.y() - c.bottom()) <= kHandle)
        edge |= Bottom;
    // Only a point inside the frame and away from every edge moves the whole cut.
    if (edge == None && c.contains(pos))
        edge = Move;
    return edge;
}

void CropView::updateCursor(const QPointF& pos) {
    // While a drag is on, the cursor follows the grabbed edge even after the pointer has left it.
    const int e = m_drag != None ? m_drag : hitTest(pos);
    if (e == Move)
        setCursor(Qt::SizeAllCursor);
    else if (e == (Left | Top) || e == (Right | Bottom))
        setCursor(Qt::SizeFDiagCursor);
    else if (e == (Right | Top) || e == (Left | Bottom))
        setCursor(Qt::SizeBDiagCursor);
    else if (e & (Left | Right))
        setCursor(Qt::SizeHorCursor);
    else if (e & (Top | Bottom))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void CropView::mousePressEvent(QMouseEvent* event) {
    // A button other than the left one starts no drag. The rectangle at the press is kept as the
    // base for every later move.
    m_drag = event->button() == Qt::LeftButton ? hitTest(event->position()) : None;
    m_dragStart = event->position();
    m_cropAtDragStart = m_crop;
}

void CropView::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag == None) {
        updateCursor(event->position());
        return;
    }
    // The pointer's travel since the press is turned into picture pixels and rounded. It is
    // applied to the rectangle at the press instead of being added up, so rounding errors never
    // build up.
    const double s = imageArea().width() / m_image.width();
    const int dx = int(std::lround((event->position().x() - m_dragStart.x()) / s));
    const int dy = int(std::lround((event->position().y() - m_dragStart.y()) / s));
    QRect r = m_cropAtDragStart;
    const QRect bounds = m_image.rect();
    if (m_drag == Move) {
        // A move clamps the top-left corner so that the whole cut, at its fixed size, stays inside
        // the picture.
        r.moveTo(std::clamp(r.left() + dx, 0, bounds.width() - r.width()),
                 std::clamp(r.top() + dy, 0, bounds.height() - r.height()));
    } else {
        if (m_drag & Left)
            r.setLeft(std::clamp(r.left() + dx, 0, r.right() - kMinCrop + 1));
        if (m_drag & Right)
            r.setRight(std::clamp(r.right() + dx, r.left() + kMinCrop - 1, bounds.right()));
        if (m_drag & Top)
            r.setTop(std::clamp(r.top() + dy, 0, r.bottom() - kMinCrop + 1));
        if (m_drag & Bottom)
            r.setBottom(std::clamp(r.bottom() + dy, r.top() + kMinCrop - 1, bounds.bottom()));
    }
    m_crop = r.intersected(bounds);
    update();
}

void CropView::mouseReleaseEvent(QMouseEvent* event) {
    m_drag = None;
    updateCursor(event->position());
}

void CropView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x30, 0x30, 0x30));
    if (m_image.isNull())
        return;
    const QRectF area = imageArea();
    paintChecker(p, area);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(area, m_image);
    // Dim what the cut leaves out, then frame the cut with its corner handles.
    const QRectF c = toWidget(m_crop);
    QPainterPath outside;
    outside.addRect(area);
    QPainterPath inside;
    inside.addRect(c);
    // The picture area minus the cut is darkened with a translucent black.
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 140));
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(c);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1));
    // Two lines each way split the cut into thirds.
    for (int i = 1; i < 3; ++i) {
        p.drawLine(QPointF(c.left() + c.width() * i / 3, c.top()),
                   QPointF(c.left() + c.width() * i / 3, c.bottom()));
        p.drawLine(QPointF(c.left(), c.top() + c.height() * i / 3),
                   QPointF(c.right(), c.top() + c.height() * i / 3));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Half the side of each corner square, which is centred on its corner.
    const double h = 7;
    for (const QPointF& corner : {c.topLeft(), c.topRight(), c.bottomLeft(), c.bottomRight()})
        p.drawRect(QRectF(corner.x() - h, corner.y() - h, 2 * h, 2 * h));
}

} // namespace trovaleza
