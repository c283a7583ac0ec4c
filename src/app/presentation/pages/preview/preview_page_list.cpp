#include "presentation/pages/preview/preview_page_list.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace trovaleza {

namespace {
constexpr int kMargin = 16;
const QColor kBackground(0x42, 0x42, 0x42);
} // namespace

PreviewPageCard::PreviewPageCard(QImage picture, QWidget* parent)
    : QWidget(parent), m_picture(std::move(picture)) {
    setObjectName(QStringLiteral("PreviewPageCard"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPageCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * ratio).toSize();
    const QSize fitted = m_picture.size().scaled(target, Qt::KeepAspectRatio);
    if (m_scaled.size() != fitted) {
        m_scaled = QPixmap::fromImage(
            m_picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
    }
    const QSizeF shown = QSizeF(m_scaled.size()) / ratio;
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       m_scaled);
}

PreviewPageList::PreviewPageList(int pageWidth, QWidget* parent)
    : QScrollArea(parent), m_pageWidth(pageWidth) {
    setObjectName(QStringLiteral("PreviewPageList"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(pal);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("PreviewPageContent"));
    m_content->setAutoFillBackground(true);
    m_content->setPalette(pal);
    setWidget(m_content);
    m_animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
}

void PreviewPageList::setPages(const QList<QImage>& pictures) {
    m_animation->stop();
    qDeleteAll(m_cards);
    qDeleteAll(m_captions);
    m_cards.clear();
    m_captions.clear();
    const int total = int(pictures.size());
    for (int i = 0; i < total; ++i) {
        auto* card = new PreviewPageCard(pictures[i], m_content);
        auto* caption =
            new QLabel(QStringLiteral("Página %1 de %2").arg(i + 1).arg(total), m_content);
        caption->setTextFormat(Qt::PlainText);
        caption->setAlignment(Qt::AlignCenter);
        caption->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        card->show();
        caption->show();
        m_cards << card;
        m_captions << caption;
    }
    verticalScrollBar()->setValue(0);
    relayout();
}

void PreviewPageList::setZoom(double zoom) {
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    relayout();
}

void PreviewPageList::relayout() {
    const int available = std::max(1, viewport()->width() - 2 * kMargin);
    const int width = std::max(1, std::min(int(std::lround(m_zoom * m_pageWidth)), available));
    int y = kSpacing;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        PreviewPageCard* card = m_cards[i];
        const QSize picture = card->picture().size();
        const int height =
            picture.isEmpty()
                ? int(std::lround(width * 1.414))
                : int(std::lround(double(width) * picture.height() / picture.width()));
        const int x = std::max(kMargin, (viewport()->width() - width) / 2);
        card->setGeometry(x, y, width, std::max(1, height));
        y += height + kCaptionGap;
        QLabel* caption = m_captions[i];
        const int captionHeight = caption->sizeHint().height();
        caption->setGeometry(0, y, viewport()->width(), captionHeight);
        y += captionHeight + kSpacing;
    }
    m_content->resize(viewport()->width(), std::max(y, viewport()->height()));
}

int PreviewPageList::scrollTarget() const {
    if (m_animation->state() == QAbstractAnimation::Running)
        return m_animation->endValue().toInt();
    return verticalScrollBar()->value();
}

void PreviewPageList::animateTo(int value, int durationMs, QEasingCurve::Type curve) {
    QScrollBar* bar = verticalScrollBar();
    value = std::clamp(value, bar->minimum(), bar->maximum());
    m_animation->stop();
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve);
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(value);
    m_animation->start();
}

void PreviewPageList::keyPressEvent(QKeyEvent* event) {
    m_ctrl = (event->modifiers() & Qt::ControlModifier) || event->key() == Qt::Key_Control;
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() > bar->minimum()) {
        const int page = int(std::lround(0.8 * window()->height()));
        const int from = bar->value();
        switch (event->key()) {
        case Qt::Key_Down:
            animateTo(from + kArrowStep, 100, QEasingCurve::OutQuad);
            break;
        case Qt::Key_Up:
            animateTo(from - kArrowStep, 100, QEasingCurve::OutQuad);
            break;
        case Qt::Key_PageDown:
        case Qt::Key_Space:
            animateTo(from + page, 200, QEasingCurve::OutCubic);
            break;
        case Qt::Key_PageUp:
            animateTo(from - page, 200, QEasingCurve::OutCubic);
            break;
        case Qt::Key_Home:
            animateTo(bar->minimum(), 300, QEasingCurve::OutCubic);
            break;
        case Qt::Key_End:
            animateTo(bar->maximum(), 300, QEasingCurve::OutCubic);
            break;
        default:
            break;
        }
    }
    // Every key goes on to the widgets around the list.
    event->ignore();
}

void PreviewPageList::keyReleaseEvent(QKeyEvent* event) {
    m_ctrl = (event->modifiers() & Qt::ControlModifier) && event->key() != Qt::Key_Control;
    event->ignore();
}

void PreviewPageList::wheelEvent(QWheelEvent* event) {
    const bool ctrl = m_ctrl || (event->modifiers() & Qt::ControlModifier) ||
                      (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
    if (ctrl) {
        // A notch is 120 units and changes the zoom by 1/6.
        emit zoomWheel(event->angleDelta().y() / 720.0);
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void PreviewPageList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

} // namespace trovaleza
