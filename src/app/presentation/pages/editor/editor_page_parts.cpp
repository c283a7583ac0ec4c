/*
 * Canvas fills itself with one content widget and pins an overlay to its bottom-right corner,
 * placing both again on every resize and every change of either widget. PanelDivider paints a
 * centred grip and turns a left-button drag into three optional callbacks, passing the horizontal
 * distance from the press point in global coordinates. ZoomControls builds three icon buttons and
 * a hint label and forwards each click to its callback when one is set. When the pointer enters or
 * leaves, it restyles the card's border and shadow and fades the hint in or out.
 */
#include "presentation/pages/editor/editor_page_parts.h"

#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace trovaleza::editor_page {

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EditorCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Setting the same widget again does nothing. The previous content is only hidden, not deleted,
// and stays a child of the canvas. A null content just hides the old one and leaves the canvas
// empty.
void Canvas::setContent(QWidget* content) {
    if (m_content == content)
        return;
    if (m_content)
        m_content->hide();
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    place();
}

// The overlay is dereferenced at once, so it must not be null. A previous overlay is neither
// hidden nor deleted; it simply stops being placed.
void Canvas::setOverlay(QWidget* overlay) {
    m_overlay = overlay;
    overlay->setParent(this);
    place();
}

void Canvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Content always covers the whole canvas. The overlay keeps its size hint and sits kMargin (16)
// from the right and bottom edges: on an 800 × 600 canvas a 100 × 50 overlay lands at (684, 534).
// raise() keeps it above content that was set or shown after it.
void Canvas::place() {
    if (m_content)
        m_content->setGeometry(rect());
    if (m_overlay) {
        // adjustSize first so the hint reflects the current contents before the geometry is set
        // explicitly.
        m_overlay->adjustSize();
        const QSize s = m_overlay->sizeHint();
        m_overlay->setGeometry(width() - ZoomControls::kMargin - s.width(),
                               height() - ZoomControls::kMargin - s.height(), s.width(),
                               s.height());
        m_overlay->raise();
    }
}

PanelDivider::PanelDivider(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PanelDivider"));
    setFixedWidth(kWidth);
    setCursor(Qt::SplitHCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// The grip is 3 × 36, centred on both axes. With the fixed width of 10 its left edge is at (10 −
// 3) / 2 = 3.5, which is why the rectangle uses fractional coordinates with antialiasing.
void PanelDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xF3, 0xEF, 0xEC));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA1, 0x88, 0x7F));
    p.drawRoundedRect(QRectF((width() - 3) / 2.0, (height() - 36) / 2.0, 3, 36), 1.5, 1.5);
}

// Only the left button starts a drag. The global x is stored because the divider itself moves as
// the panel is resized, which would skew a position taken relative to the widget.
void PanelDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_startX = event->globalPosition().x();
    if (onDragStarted)
        onDragStarted();
}

void PanelDivider::mouseMoveEvent(QMouseEvent* event) {
    // dx is measured from the press, not from the previous move: a press at 500 followed by a move
    // to 460 reports −40, and a later move to 480 reports −20.
    if (m_dragging && onDragged)
        onDragged(event->globalPosition().x() - m_startX);
}

// Releasing any other button, or releasing without a drag in progress, leaves the drag state
// unchanged and reports nothing.
void PanelDivider::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    if (onDragEnded)
        onDragEnded();
}

ZoomControls::ZoomControls(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ZoomControls"));
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 4);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    // Each button is built the same way and added to the row in the order it is made. NoFocus
    // means clicking a button never takes keyboard focus away from the widget that holds it.
    const auto make = [&](const QString& icon, const QString& tip, const QString& name) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setAutoRaise(true);
        b->setIcon(icons::bar(icon, palette::kDeepBrown, palette::kBrownGrey, 22));
        b->setIconSize(QSize(22, 22));
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
        return b;
    };
    m_out = make(QStringLiteral("zoom_menos"), QStringLiteral("Reduzir Zoom"),
                 QStringLiteral("ReduzirZoom"));
    m_in = make(QStringLiteral("zoom_mais"), QStringLiteral("Ampliar Zoom"),
                QStringLiteral("AmpliarZoom"));
    m_reset = make(QStringLiteral("zoom_restaurar"), QStringLiteral("Restaurar Zoom (100%)"),
                   QStringLiteral("RestaurarZoom"));
    column->addLayout(row);
    m_hint = new QLabel(QStringLiteral("Ctrl + Scroll"), this);
    m_hint->setObjectName(QStringLiteral("ZoomHint"));
    m_hint->setAlignment(Qt::AlignHCenter);
    m_hint->setStyleSheet(QStringLiteral("color: %1; font-size: 10px;").arg(palette::kBrown.name()));
    // The hint starts fully transparent, so it takes up room in the layout but cannot be seen
    // until the card is hovered.
    m_hintOpacity = new QGraphicsOpacityEffect(m_hint);
    m_hintOpacity->setOpacity(0.0);
    m_hint->setGraphicsEffect(m_hintOpacity);
    column->addWidget(m_hint);
    // The animation drives the opacity effect rather than the label, and the card owns it.
    m_fade = new QPropertyAnimation(m_hintOpacity, "opacity", this);
    m_fade->setDuration(150);
    m_shadow = new QGraphicsDropShadowEffect(this);
    m_shadow->setOffset(0, 1);
    m_shadow->setBlurRadius(6);
    m_shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(m_shadow);
    // Applies the resting border and shadow. It also starts a fade from 0 to 0, which changes
    // nothing visible.
    setHovered(false);
    // Every button checks its callback at click time, so a callback can be assigned or replaced
    // after construction, and an unset callback makes the click do nothing.
    connect(m_out, &QToolButton::clicked, this, [this] {
        if (onZoomOut)
            onZoomOut();
    });
    connect(m_in, &QToolButton::clicked, this, [this] {
        if (onZoomIn)
            onZoomIn();
    });
    connect(m_reset, &QToolButton::clicked, this, [this] {
        if (onReset)
            onReset();
    });
}

// Reads the effect's current value, which is an intermediate number while a fade is running.
double ZoomControls::hintOpacity() const {
    return m_hintOpacity->opacity();
}

void ZoomControls::enterEvent(QEnterEvent* event) {
    QFrame::enterEvent(event);
    setHovered(true);
}

void ZoomControls::leaveEvent(QEvent* event) {
    QFrame::leaveEvent(event);
    setHovered(false);
}

// The style sheet is replaced on every enter and leave. The shadow grows from blur 6, offset 1 to
// blur 16, offset 4.
void ZoomControls::setHovered(bool on) {
    m_hovered = on;
    setStyleSheet(QStringLiteral("#ZoomControls { background: white; border-radius: 12px;"
                                 " border: 1px solid %1; }")
                      .arg(on ? palette::kBrown.name() : QStringLiteral("rgba(0, 0, 0, 30)")));
    m_shadow->setBlurRadius(on ? 16 : 6);
    m_shadow->setOffset(0, on ? 4 : 1);
    // The fade restarts from the current opacity rather than from 0 or 1, so leaving halfway
    // through a fade-in goes back from where it is. For example, leaving at 0.4 fades from 0.4 to
    // 0 over 150 ms instead of jumping.
    m_fade->stop();
    m_fade->setStartValue(m_hintOpacity->opacity());
    m_fade->setEndValue(on ? 1.0 : 0.0);
    m_fade->start();
}

} // namespace trovaleza::editor_page
