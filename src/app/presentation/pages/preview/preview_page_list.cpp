/*
 * A scroll area that lays out one card and one caption per PDF page at the zoomed width and draws
 * page pictures on demand through a renderer callback, one page at a time. setPages replaces the
 * cards, and relayout positions them; relayout, scrolling, showing and resizing all lead to
 * schedule, which starts the pump coroutine when it is idle. The pump draws page 0 first, then the
 * visible pages and their neighbours, making room before each picture so the held pictures stay
 * within m_budget. A generation counter discards pictures of replaced page sets, and a drawing
 * failure stops all drawing and emits renderFailed. Arrow, page and Home/End keys animate the
 * scroll bar, and Ctrl with the wheel emits zoomWheel instead of scrolling.
 */
#include "presentation/pages/preview/preview_page_list.h"

#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "presentation/kit/theme.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace trovaleza {

namespace {
// The smallest gap kept on each side of a card; relayout subtracts it twice from the viewport
// width.
constexpr int kMargin = 16;
} // namespace

PreviewPageCard::PreviewPageCard(QSizeF pageSize, QWidget* parent)
    : QWidget(parent), m_pageSize(pageSize) {
    setObjectName(QStringLiteral("PreviewPageCard"));
    // paintEvent fills the whole rectangle white first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Stores the picture with the pixel size it was drawn for and repaints.
void PreviewPageCard::setPicture(QImage picture, QSize madeFor) {
    m_picture = std::move(picture);
    m_madeFor = madeFor;
    update();
}

// The card size in device pixels, at least 1×1; for example, 650×919 at a ratio of 1.5 gives
// 975×1379, since 1378.5 rounds up.
QSize PreviewPageCard::targetPixels() const {
    const qreal ratio = devicePixelRatioF();
    return QSize(std::max(1, int(std::lround(width() * ratio))),
                 std::max(1, int(std::lround(height() * ratio))));
}

void PreviewPageCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    // A picture made for exactly this size is tagged with the screen ratio and drawn pixel for
    // pixel.
    if (m_picture.size() == targetPixels()) {
        m_picture.setDevicePixelRatio(devicePixelRatioF());
        painter.drawImage(QPointF(0, 0), m_picture);
        return;
    }
    // Made for another zoom: scaled until the page is drawn again at this size.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fitted inside the card and centred, keeping the aspect ratio, with smoothing so a stale zoom
    // still looks acceptable.
    const QSizeF shown = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                             shown),
                      m_picture);
}

// The content widget is sized by relayout rather than by the scroll area. The vertical bar is
// always shown, so the viewport width does not change as the content grows taller or shorter.
PreviewPageList::PreviewPageList(int pageWidth, QWidget* parent)
    : QScrollArea(parent), m_pageWidth(pageWidth) {
    setObjectName(QStringLiteral("PreviewPageList"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, palette::kCharcoal);
    setPalette(pal);
    setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(pal);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("PreviewPageContent"));
    m_content->setAutoFillBackground(true);
    m_content->setPalette(pal);
    // One rule for every caption: a style sheet of each caption's own is read and kept once per
    // page, which a long booklet pays for in time and memory when the list is built.
    m_content->setStyleSheet(QStringLiteral("QLabel { color: #E0E0E0; }"));
    setWidget(m_content);
    // Drives the scroll bar's value for the keyboard scrolling in animateTo.
    m_animation = new QPropertyAnimation(verticalScrollBar(), "value", this);
    // Every scroll, from wheel, keys or animation, may bring undrawn pages into view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { schedule(); });
}

// Stops the scroll animation and bumps the generation, so a pump awaiting a page of the old set
// discards it. Failure and first-page state reset, and all cards and captions are deleted and
// recreated for the new sizes.
void PreviewPageList::setPages(const QList<QSizeF>& pageSizes, Renderer renderer) {
    m_animation->stop();
    ++m_generation;
    m_renderer = std::move(renderer);
    m_failed = false;
    m_firstShown = false;
    qDeleteAll(m_cards);
    qDeleteAll(m_captions);
    m_cards.clear();
    m_captions.clear();
    const int total = int(pageSizes.size());
    for (int i = 0; i < total; ++i) {
        auto* card = new PreviewPageCard(pageSizes[i], m_content);
        auto* caption =
            new QLabel(QStringLiteral("Página %1 de %2").arg(i + 1).arg(total), m_content);
        caption->setTextFormat(Qt::PlainText);
        caption->setAlignment(Qt::AlignCenter);
        card->show();
        caption->show();
        m_cards << card;
        m_captions << caption;
    }
    // Back to the top; relayout then sizes the new cards and schedules drawing.
    verticalScrollBar()->setValue(0);
    relayout();
}

qint64 PreviewPageList::pictureBytes() const {
    qint64 bytes = 0;
    for (const PreviewPageCard* card : m_cards)
        bytes += card->picture().sizeInBytes();
    return bytes;
}

// The view rectangle in content coordinates: its top is the scroll value.
QList<int> PreviewPageList::visiblePages() const {
    const QRect view(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
    QList<int> pages;
    for (int i = 0; i < m_cards.size(); ++i)
        if (m_cards[i]->geometry().intersects(view))
            pages << i;
    return pages;
}

// Each picture costs 4 bytes per target pixel. Example: with pages 3 and 4 visible in a 10-page
// list, pages 5, 2, 6, 1 … are added in that order until one would push the total over m_budget;
// that page is left out and the search stops. The visible pages are kept even above the budget.
QList<int> PreviewPageList::keptPages() const {
    // The pages in view, then their neighbours nearest first, while their pictures fit in the
    // budget.
    const QList<int> visible = visiblePages();
    QList<int> kept = visible;
    auto cost = [this](int page) {
        const QSize pixels = m_cards[page]->targetPixels();
        return qint64(pixels.width()) * pixels.height() * 4;
    };
    qint64 bytes = 0;
    for (int page : visible)
        bytes += cost(page);
    // With nothing visible, first 0 and last -1 make the walk start from page 0 downwards.
    const int first = visible.isEmpty() ? 0 : visible.first();
    const int last = visible.isEmpty() ? -1 : visible.last();
    const int count = int(m_cards.size());
    for (int d = 1; last + d < count || first - d >= 0; ++d) {
        for (int page : {last + d, first - d}) {
            if (page < 0 || page >= count || kept.contains(page))
                continue;
            bytes += cost(page);
            if (bytes > m_budget)
                return kept;
            kept << page;
        }
    }
    return kept;
}

// Page 0 is always drawn first so the first page appears quickly; after that, the first kept page
// that is not up to date is chosen, in keptPages' order.
int PreviewPageList::nextPage() const {
    // Nothing is drawn for a list not on screen: its cards have no size yet.
    if (m_failed || !m_renderer || m_cards.isEmpty() || !isVisible())
        return -1;
    if (!m_firstShown)
        return 0;
    for (int page : keptPages())
        if (!m_cards[page]->upToDate())
            return page;
    return -1;
}

// Returns at once when the held pictures plus the incoming size fit. Otherwise, pictures outside
// the kept pages are dropped, farthest from the first kept page first. Example: kept pages 5 to 7
// and pictures at 0, 1 and 12 give the order 12, 0, 1.
void PreviewPageList::release(qint64 incoming) {
    qint64 bytes = pictureBytes();
    if (bytes + incoming <= m_budget)
        return;
    // Only pages outside the kept ones give their pictures back, farthest first, so a picture
    // given back is never one the list would draw again at once.
    const QList<int> kept = keptPages();
    const double centre = kept.isEmpty() ? 0 : kept.first();
    QList<int> others;
    for (int i = 0; i < m_cards.size(); ++i)
        if (!m_cards[i]->picture().isNull() && !kept.contains(i))
            others << i;
    std::sort(others.begin(), others.end(), [centre](int a, int b) {
        return std::abs(a - centre) > std::abs(b - centre);
    });
    for (int page : others) {
        if (bytes + incoming <= m_budget)
            return;
        bytes -= m_cards[page]->picture().sizeInBytes();
        m_cards[page]->setPicture({}, {});
    }
}

// A pump that is already running recomputes nextPage after each page, so it picks up scrolling and
// zoom changes without a second pump.
void PreviewPageList::schedule() {
    if (!m_drawing && nextPage() >= 0)
        pump(m_generation);
}

QCoro::Task<> PreviewPageList::pump(quint64 generation) {
    QPointer<PreviewPageList> self(this);
    m_drawing = true;
    // Loops until nextPage finds nothing left to draw; m_drawing keeps schedule from starting a
    // second loop meanwhile.
    for (int page = nextPage(); page >= 0; page = nextPage()) {
        const QSize pixels = m_cards[page]->targetPixels();
        // Room is made before the page is drawn, so the pictures held and the one on its way
        // stay within the budget together.
        release(qint64(pixels.width()) * pixels.height() * 4);
        // The copy keeps the document alive while this page is drawn.
        const Renderer renderer = m_renderer;
        QImage picture;
        std::exception_ptr failure;
        try {
            auto drawing = renderer(page, pixels);
            picture = co_await drawing;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // The picture is dropped, and the loop adopts the new generation and continues with the
        // new page set.
        if (generation != m_generation) {
            // Drawn for pages that were replaced meanwhile.
            generation = m_generation;
            continue;
        }
        // m_failed makes nextPage return -1 until the next setPages, so no other page is tried.
        if (failure) {
            log::warning(QStringLiteral("Erro ao desenhar a página do PDF"), errorLogText(failure));
            m_failed = true;
            m_drawing = false;
            emit renderFailed(errorText(failure));
            co_return;
        }
        m_cards[page]->setPicture(std::move(picture), pixels);
        if (page == 0)
            m_firstShown = true;
        // Trims the held pictures back within the budget, since the kept set may have changed
        // while the page was drawn.
        release();
        // A receiver of pageShown may destroy the list, hence the self check that follows.
        emit pageShown(page);
        if (!self)
            co_return;
    }
    m_drawing = false;
}

// An unchanged zoom skips the relayout, and with it the redraw of every card.
void PreviewPageList::setZoom(double zoom) {
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    relayout();
}

void PreviewPageList::relayout() {
    // Example: zoom 1.0 and page width 650 in a 500-pixel viewport gives 468 available and a
    // 468-pixel-wide card.
    const int available = std::max(1, viewport()->width() - 2 * kMargin);
    const int width = std::max(1, std::min(int(std::lround(m_zoom * m_pageWidth)), available));
    int y = kSpacing;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        PreviewPageCard* card = m_cards[i];
        const QSizeF page = card->pageSize();
        // The height follows the page's ratio: 650 wide for a 595×842 page gives 920; a page
        // without a size uses a ratio of 1.414.
        const int height =
            page.isEmpty() ? int(std::lround(width * 1.414))
                           : int(std::lround(double(width) * page.height() / page.width()));
        // Centred horizontally, but never closer to the left than kMargin.
        const int x = std::max(kMargin, (viewport()->width() - width) / 2);
        card->setGeometry(x, y, width, std::max(1, height));
        y += height + kCaptionGap;
        QLabel* caption = m_captions[i];
        const int captionHeight = caption->sizeHint().height();
        caption->setGeometry(0, y, viewport()->width(), captionHeight);
        y += captionHeight + kSpacing;
    }
    // At least the viewport's height; schedule follows because the card sizes, and so the target
    // pixels, changed.
    m_content->resize(viewport()->width(), std::max(y, viewport()->height()));
    schedule();
}

// The end value while an animation runs, otherwise the current scroll value.
int PreviewPageList::scrollTarget() const {
    if (m_animation->state() == QAbstractAnimation::Running)
        return m_animation->endValue().toInt();
    return verticalScrollBar()->value();
}

// The target is clamped to the bar's range; a new animation starts from the current value, so a
// key pressed mid-animation continues from where the scroll is.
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
    // Tracks Ctrl being held for wheelEvent: a key with Ctrl, or Ctrl itself.
    m_ctrl = (event->modifiers() & Qt::ControlModifier) || event->key() == Qt::Key_Control;
    QScrollBar* bar = verticalScrollBar();
    // Scroll keys do nothing when all the content fits in the view.
    if (bar->maximum() > bar->minimum()) {
        // A page step is 80% of the window's height: 800 pixels give 640.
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
    // Releasing Ctrl itself clears the flag; releasing another key keeps it only if Ctrl is still
    // among the modifiers.
    m_ctrl = (event->modifiers() & Qt::ControlModifier) && event->key() != Qt::Key_Control;
    event->ignore();
}

void PreviewPageList::wheelEvent(QWheelEvent* event) {
    // Any of the three sources counts: the tracked key state, the event's modifiers, or the
    // keyboard's state at this moment.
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

// A hidden list draws nothing (nextPage returns -1); showing it lays the cards out and starts
// drawing.
void PreviewPageList::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    relayout();
}

// A new viewport width changes the card widths, so the cards are laid out and drawn again.
void PreviewPageList::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    relayout();
}

} // namespace trovaleza
