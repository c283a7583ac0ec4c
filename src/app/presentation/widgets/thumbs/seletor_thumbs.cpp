#include "presentation/widgets/thumbs/seletor_thumbs.h"

#include "presentation/kit/icons.h"
#include "presentation/widgets/thumbs/page_thumbnail.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>
#include <vector>

namespace trovaleza {

namespace {

constexpr double kSwipeThreshold = 0.4; // of the tile's extent along the swipe
constexpr int kSlop = 8;

// The tiles' icons (the cover, an inner page, the back cover, "Nova Pág"), drawn once for the
// whole strip: every inner page shows the same one, and a copy of a QIcon shares its pictures.
QList<QIcon> tileIcons() {
    const QColor iconColor(0x8D, 0x6E, 0x63);
    return {icons::line(QStringLiteral("book"), iconColor, 28),
            icons::line(QStringLiteral("notes"), iconColor, 28),
            icons::line(QStringLiteral("square"), iconColor, 28),
            icons::line(QStringLiteral("plus"), Qt::white, 32)};
}

// What tile `i` of the strip shows: the cover, the inner pages, the back cover, then "Nova Pág"
// (the selection is set by the caller).
PageThumbnail::Inputs thumbInputs(const CordelModel& c, int i, const QFont& base,
                                  const QList<QIcon>& shared) {
    const int n = static_cast<int>(c.paginas->size());
    PageThumbnail::Inputs t;
    if (i == 0) {
        t.label = QStringLiteral("Capa");
        t.icon = shared.at(0);
        t.isLocked = c.capa->isBloqueada();
    } else if (i <= n) {
        t.label = QStringLiteral("Pág %1").arg(i);
        t.icon = shared.at(1);
        t.isLocked = c.paginas->at(i - 1)->isBloqueada();
    } else if (i == n + 1) {
        t.label = QStringLiteral("Contra-Capa");
        t.icon = shared.at(2);
        t.isLocked = c.contraCapa->isBloqueada();
    } else {
        t.label = QStringLiteral("Nova Pág");
        t.icon = shared.at(3);
        t.backgroundColor = QColor(0x5D, 0x40, 0x37);
        t.borderColor = QColor(0x3E, 0x27, 0x23);
        t.borderWidth = 1;
        QFont f = base;
        f.setPixelSize(12);
        f.setBold(true);
        t.labelStyle = PageThumbnail::LabelStyle{f, PageThumbnail::kDarkBrown};
    }
    return t;
}

} // namespace

DismissibleThumb::DismissibleThumb(PageThumbnail* tile, Qt::Orientation stripAxis, QWidget* parent)
    : QWidget(parent), m_tile(tile), m_axis(stripAxis), m_back(new QVariantAnimation(this)) {
    tile->setParent(this);
    tile->move(0, 0);
    setFixedSize(tile->size());
    tile->installEventFilter(this);
    m_back->setDuration(200);
    m_back->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_back, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOffset(v.toDouble()); });
}

double DismissibleThumb::along(const QPointF& delta) const {
    // Upwards in a horizontal strip, right to left in a vertical one: positive when moving so.
    return m_axis == Qt::Horizontal ? -delta.y() : -delta.x();
}

void DismissibleThumb::setOffset(double offset) {
    m_offset = std::max(0.0, offset);
    if (m_axis == Qt::Horizontal)
        m_tile->move(0, -int(std::lround(m_offset)));
    else
        m_tile->move(-int(std::lround(m_offset)), 0);
    update();
}

bool DismissibleThumb::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_tile || m_waiting || m_left)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            m_pressed = true;
            m_swiping = false;
            m_press = e->globalPosition();
            m_back->stop();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed)
            break;
        const double d = along(e->globalPosition() - m_press);
        if (!m_swiping && d > kSlop)
            m_swiping = true;
        if (m_swiping) {
            setOffset(d);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed)
            break;
        m_pressed = false;
        if (m_swiping) {
            m_swiping = false;
            finishSwipe();
            return true; // not a tap
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> DismissibleThumb::finishSwipe() {
    const double extent = m_axis == Qt::Horizontal ? height() : width();
    QPointer<DismissibleThumb> self(this);
    bool yes = false;
    if (m_offset >= extent * kSwipeThreshold && onSwiped) {
        m_waiting = true;
        auto ask = onSwiped();
        yes = co_await std::move(ask);
        if (!self)
            co_return; // the strip was rebuilt meanwhile
        m_waiting = false;
    }
    if (yes) {
        m_left = true;
        m_tile->hide();
        update();
        co_return;
    }
    m_back->stop();
    m_back->setStartValue(m_offset);
    m_back->setEndValue(0.0);
    m_back->start();
}

void DismissibleThumb::paintEvent(QPaintEvent*) {
    if (m_offset <= 0 || m_left)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The red box behind the tile, 100 × 90.
    const QRectF box((width() - 100) / 2.0, 4, 100, 90);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD3, 0x2F, 0x2F));
    p.drawRoundedRect(box, 10, 10);
    icons::line(QStringLiteral("delete"), Qt::white, 28)
        .paint(&p, QRect(int(box.center().x() - 14), int(box.center().y() - 14), 28, 28));
}

// ---------------------------------------------------------------------------------------------

SeletorThumbs::SeletorThumbs(QWidget* parent)
    : QScrollArea(parent), m_scroll(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("SeletorThumbs"));
    setFrameShape(QFrame::NoFrame);
    // The tiles are placed by the strip itself: a layout of thousands of widgets costs too much.
    setWidgetResizable(false);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("SeletorThumbsContent"));
    setWidget(m_content);
    m_scroll->setDuration(300);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { alongBar()->setValue(v.toInt()); });
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { updateWindow(); });
        // The poet scrolled the strip: it no longer holds still for the next tap.
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_holdingAdd = false; });
    }
}

QWidget* SeletorThumbs::Built::outer() const {
    return wrap ? static_cast<QWidget*>(wrap) : tile;
}

QScrollBar* SeletorThumbs::alongBar() const {
    return m_in.axis == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
}

int SeletorThumbs::visibleLength() const {
    return m_in.axis == Qt::Vertical ? viewport()->height() : viewport()->width();
}

int SeletorThumbs::tileExtent() const {
    return m_in.axis == Qt::Vertical ? PageThumbnail::kHeight : PageThumbnail::kWidth;
}

int SeletorThumbs::startMargin() const {
    return m_in.axis == Qt::Vertical ? 10 : 8;
}

int SeletorThumbs::endMargin() const {
    return startMargin();
}

int SeletorThumbs::tilesLength() const {
    if (m_count == 0)
        return startMargin() + endMargin();
    return startMargin() + m_count * tileExtent() + (m_count - 1) * kSpacing + endMargin();
}

int SeletorThumbs::itemStart(int item) const {
    return m_before + startMargin() + item * (tileExtent() + kSpacing);
}

int SeletorThumbs::crossStart(const QWidget* tile) const {
    return m_in.axis == Qt::Vertical ? (m_content->width() - tile->width()) / 2
                                     : (m_content->height() - tile->height()) / 2;
}

int SeletorThumbs::contentLength() const {
    return std::max(visibleLength(), m_before + tilesLength() + m_after);
}

PageThumbnail* SeletorThumbs::tile(int item) const {
    if (item < 0 || item >= m_count)
        return nullptr;
    return const_cast<SeletorThumbs*>(this)->build(item).tile;
}

DismissibleThumb* SeletorThumbs::dismissible(int item) const {
    if (item < 0 || item >= m_count)
        return nullptr;
    return const_cast<SeletorThumbs*>(this)->build(item).wrap;
}

QByteArray SeletorThumbs::shapeOf(const Inputs& in) const {
    const CordelModel& c = *in.cordel;
    QByteArray key;
    key.reserve(int(c.paginas->size()) * 9 + 8);
    key.append(in.axis == Qt::Vertical ? 'v' : 'h');
    key.append(in.exclusaoRapida ? 'x' : '-');
    key.append(c.capa->isBloqueada() ? 'L' : 'l');
    key.append(c.contraCapa->isBloqueada() ? 'L' : 'l');
    for (const PaginaPtr& p : *c.paginas) {
        key.append(p->isBloqueada() ? 'L' : 'l');
        const qint64 numero = p->numeroPagina;
        key.append(reinterpret_cast<const char*>(&numero), sizeof numero);
    }
    return key;
}

void SeletorThumbs::setInputs(Inputs inputs) {
    const bool pageChanged = m_ready && inputs.paginaAtual != m_in.paginaAtual;
    const bool axisChanged = !m_ready || inputs.axis != m_in.axis;
    // Adding, removing or locking pages keeps at least one cover record; opening a file or
    // starting a new booklet replaces both.
    m_startOver = m_ready && inputs.cordel && inputs.cordel->capa != m_in.cordel->capa &&
                  inputs.cordel->contraCapa != m_in.cordel->contraCapa;
    if (m_startOver || axisChanged)
        m_holdingAdd = false;
    // Where "Nova Pág" stands now, measured along the old axis and tiles.
    const std::optional<int> addTileAt =
        m_startOver || axisChanged ? std::nullopt : addTileStart();
    m_in = std::move(inputs);
    if (!m_in.cordel)
        m_in.cordel = std::make_shared<const CordelModel>(CordelModel::vazio());
    QByteArray shape = shapeOf(m_in);
    if (m_ready && shape == m_builtShape) {
        // The same tiles: only the selection may move.
        moveSelection();
        if (pageChanged || m_startOver)
            QTimer::singleShot(0, this, [this] { centreCurrent(); });
        return;
    }
    m_builtShape = std::move(shape);

    if (axisChanged)
        applyAxis();
    m_ready = true;
    m_count = static_cast<int>(m_in.cordel->paginas->size()) + 3;
    // Every tile anew: keys are reused after renumbering, so no swipe state may survive.
    while (!m_built.empty())
        release(m_built.begin()->first);

    QScrollBar* bar = alongBar();
    const int visible = visibleLength();
    m_visibleLength = visible;
    int scrollTo = 0;
    if (!addTileAt) {
        // The first build or another booklet: centred, from the start.
        placeCentred();
    } else {
        // "Nova Pág" stays where it stood on screen, pages added or removed before it: by room
        // before the tiles while they fit there, else by scrolling, with room after the tiles
        // when the strip would otherwise end too soon.
        m_scroll->stop();
        const int at = *addTileAt;
        const int extent = tileExtent();
        const int natural = startMargin() + (m_count - 1) * (extent + kSpacing);
        const int length = tilesLength();
        if (at >= visible || at + extent <= 0) {
            // Out of view: nothing under the pointer to keep; the tiles in view stay.
            placeCentred();
            const int maximum = std::max(0, contentLength() - visible);
            scrollTo = std::clamp(m_before + natural - at, 0, maximum);
        } else if (natural <= at) {
            m_anchored = true;
            m_before = at - natural;
            m_after = std::max(0, visible - (m_before + length));
        } else {
            m_anchored = true;
            m_before = 0;
            scrollTo = natural - at;
            m_after = std::max(0, visible + scrollTo - length);
        }
    }
    relayout();
    bar->setRange(0, std::max(0, contentLength() - visible));
    bar->setValue(scrollTo);
    updateWindow();
    if (pageChanged || m_startOver)
        QTimer::singleShot(0, this, [this] { centreCurrent(); });
}

void SeletorThumbs::placeCentred() {
    m_anchored = false;
    const int room = std::max(0, visibleLength() - tilesLength());
    m_before = room / 2;
    m_after = room - m_before;
}

void SeletorThumbs::moveSelection() {
    const int n = static_cast<int>(m_in.cordel->paginas->size());
    for (auto& [i, b] : m_built)
        b.tile->setSelected(i <= n + 1 && m_in.paginaAtual == i);
}

void SeletorThumbs::applyAxis() {
    if (m_in.axis == Qt::Vertical) {
        setFixedWidth(kVerticalWidth);
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setStyleSheet(QStringLiteral("#SeletorThumbs { background: white; border: none; "
                                     "border-right: 1px solid #E0E0E0; }"
                                     "#SeletorThumbsContent { background: white; }"));
    } else {
        setFixedHeight(kHorizontalHeight);
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setStyleSheet(QStringLiteral("#SeletorThumbs { background: white; border: none; "
                                     "border-top: 1px solid #E0E0E0; }"
                                     "#SeletorThumbsContent { background: white; }"));
    }
}

std::optional<int> SeletorThumbs::addTileStart() const {
    if (!m_ready || m_count == 0 || !isVisible())
        return std::nullopt;
    return itemStart(m_count - 1) - alongBar()->value();
}

SeletorThumbs::Built& SeletorThumbs::build(int i) {
    if (auto found = m_built.find(i); found != m_built.end())
        return found->second;
    if (m_icons.isEmpty())
        m_icons = tileIcons();
    const CordelModel& c = *m_in.cordel;
    const int n = static_cast<int>(c.paginas->size());
    PageThumbnail::Inputs t = thumbInputs(c, i, font(), m_icons);
    t.isSelected = i <= n + 1 && m_in.paginaAtual == i;
    auto* tile = new PageThumbnail(std::move(t));
    tile->setObjectName(QStringLiteral("thumb_%1").arg(i));
    if (i == n + 2)
        tile->onTap = [this] {
            m_holdingAdd = true;
            if (m_callbacks.onAddPage)
                m_callbacks.onAddPage();
        };
    else
        tile->onTap = [this, i] {
            m_holdingAdd = false;
            if (m_callbacks.onPageSelected)
                m_callbacks.onPageSelected(i);
        };
    Built b{.tile = tile};
    const bool swipeable =
        m_in.exclusaoRapida && i >= 1 && i <= n && !c.paginas->at(i - 1)->isBloqueada();
    if (swipeable) {
        auto* d = new DismissibleThumb(tile, m_in.axis, m_content);
        d->setObjectName(
            QStringLiteral("dismiss_thumb_%1").arg(c.paginas->at(i - 1)->numeroPagina));
        d->onSwiped = [this, i]() -> QCoro::Task<bool> {
            if (!m_callbacks.onDeletePage)
                co_return false;
            auto ask = m_callbacks.onDeletePage(i);
            co_return co_await std::move(ask);
        };
        b.wrap = d;
    } else {
        tile->setParent(m_content);
    }
    QWidget* w = b.outer();
    const int cross = crossStart(w);
    w->move(m_in.axis == Qt::Vertical ? QPoint(cross, itemStart(i)) : QPoint(itemStart(i), cross));
    w->show();
    return m_built.emplace(i, b).first->second;
}

void SeletorThumbs::release(int i) {
    const auto found = m_built.find(i);
    if (found == m_built.end())
        return;
    QWidget* w = found->second.outer();
    // Its name goes at once: a new tile of the same item takes it before this one is gone.
    found->second.tile->setObjectName(QString());
    w->setObjectName(QString());
    m_built.erase(found);
    // Later: the tile may be the one handling the tap that led here.
    w->hide();
    w->deleteLater();
}

void SeletorThumbs::updateWindow() {
    if (!m_ready || m_count == 0)
        return;
    // The tiles from half a view before the view to half a view after it.
    const int visible = std::max(1, visibleLength());
    const int value = alongBar()->value();
    const int step = tileExtent() + kSpacing;
    const int origin = m_before + startMargin();
    const int from = std::clamp((value - visible / 2 - origin) / step - 1, 0, m_count - 1);
    const int to = std::clamp((value + visible + visible / 2 - origin) / step + 1, 0, m_count - 1);
    std::vector<int> far;
    for (const auto& [i, b] : m_built) {
        // A tile waiting for the answer to its swipe stays until the strip is built anew.
        if ((i < from || i > to) && !(b.wrap && b.wrap->isWaiting()))
            far.push_back(i);
    }
    for (int i : far)
        release(i);
    for (int i = from; i <= to; ++i)
        build(i);
}

void SeletorThumbs::relayout() {
    const bool vertical = m_in.axis == Qt::Vertical;
    if (!m_anchored)
        placeCentred();
    const int length = contentLength();
    // Across, the whole strip: the tiles keep their place when a scroll bar comes or goes.
    const QSize cross = contentsRect().size();
    m_content->resize(vertical ? QSize(cross.width(), length) : QSize(length, cross.height()));
    for (auto& [i, b] : m_built) {
        QWidget* w = b.outer();
        const int across = crossStart(w);
        w->move(vertical ? QPoint(across, itemStart(i)) : QPoint(itemStart(i), across));
    }
}

bool SeletorThumbs::viewportEvent(QEvent* event) {
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize && m_ready) {
        const int visible = visibleLength();
        if (visible != m_visibleLength) {
            // Another length: the tiles go back to the centre.
            m_anchored = false;
            m_visibleLength = visible;
        }
        relayout();
        updateWindow();
    }
    return handled;
}

void SeletorThumbs::leaveEvent(QEvent* event) {
    m_holdingAdd = false;
    QScrollArea::leaveEvent(event);
}

void SeletorThumbs::centreCurrent() {
    if (m_count == 0)
        return;
    QScrollBar* bar = alongBar();
    const double visible = visibleLength();
    const int current = std::clamp(m_in.paginaAtual, 0, m_count - 1);
    if (m_holdingAdd) {
        // The poet may tap "Nova Pág" again where it is: the new page's tile is shown where it
        // stands, unless it is out of view.
        const int start = itemStart(current) - bar->value();
        if (start >= 0 && start + tileExtent() <= visible) {
            m_lastTarget = bar->value();
            return;
        }
    }
    // The tiles' own extent: the room before and after them is no item.
    const double e = double(tilesLength()) / m_count;
    const double maximum = std::max(0, contentLength() - int(visible));
    const double target =
        std::clamp(m_before + current * e - visible / 2 + e / 2, 0.0, maximum);
    m_lastTarget = int(std::lround(target));
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(*m_lastTarget);
    m_scroll->start();
}

} // namespace trovaleza
