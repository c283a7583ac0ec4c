#include "presentation/widgets/thumbs/seletor_thumbs.h"

#include "presentation/kit/icons.h"
#include "presentation/widgets/thumbs/page_thumbnail.h"

#include <QBoxLayout>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace trovaleza {

namespace {

constexpr double kSwipeThreshold = 0.4; // of the tile's extent along the swipe
constexpr int kSlop = 8;

// The tiles' icons, drawn once for the whole strip: every inner page shows the same one, and a
// copy of a QIcon shares its pictures.
struct TileIcons {
    QIcon capa, pagina, contraCapa, nova;
};

TileIcons tileIcons() {
    const QColor iconColor(0x8D, 0x6E, 0x63);
    return {icons::line(QStringLiteral("book"), iconColor, 28),
            icons::line(QStringLiteral("notes"), iconColor, 28),
            icons::line(QStringLiteral("square"), iconColor, 28),
            icons::line(QStringLiteral("plus"), Qt::white, 32)};
}

// What tile `i` of the strip shows: the cover, the inner pages, the back cover, then "Nova Pág"
// (the selection is set by the caller).
PageThumbnail::Inputs thumbInputs(const CordelModel& c, int i, const QFont& base,
                                  const TileIcons& shared) {
    const int n = static_cast<int>(c.paginas->size());
    PageThumbnail::Inputs t;
    if (i == 0) {
        t.label = QStringLiteral("Capa");
        t.icon = shared.capa;
        t.isLocked = c.capa->isBloqueada();
    } else if (i <= n) {
        t.label = QStringLiteral("Pág %1").arg(i);
        t.icon = shared.pagina;
        t.isLocked = c.paginas->at(i - 1)->isBloqueada();
    } else if (i == n + 1) {
        t.label = QStringLiteral("Contra-Capa");
        t.icon = shared.contraCapa;
        t.isLocked = c.contraCapa->isBloqueada();
    } else {
        t.label = QStringLiteral("Nova Pág");
        t.icon = shared.nova;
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
    setWidgetResizable(true);
    m_scroll->setDuration(300);
    m_scroll->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        QScrollBar* bar = m_in.axis == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
        bar->setValue(v.toInt());
    });
}

PageThumbnail* SeletorThumbs::tile(int item) const {
    return item >= 0 && item < m_tiles.size() ? m_tiles[item] : nullptr;
}

DismissibleThumb* SeletorThumbs::dismissible(int item) const {
    return item >= 0 && item < m_dismissibles.size() ? m_dismissibles[item].data() : nullptr;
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
    const bool pageChanged = m_built && inputs.paginaAtual != m_in.paginaAtual;
    const bool axisChanged = !m_built || inputs.axis != m_in.axis;
    // Adding, removing or locking pages keeps at least one cover record; opening a file or
    // starting a new booklet replaces both.
    m_startOver = m_built && inputs.cordel && inputs.cordel->capa != m_in.cordel->capa &&
                  inputs.cordel->contraCapa != m_in.cordel->contraCapa;
    m_in = std::move(inputs);
    if (!m_in.cordel)
        m_in.cordel = std::make_shared<const CordelModel>(CordelModel::vazio());
    QByteArray shape = shapeOf(m_in);
    if (m_built && shape == m_builtShape) {
        // The same tiles: only the selection may move.
        moveSelection();
        if (pageChanged || m_startOver)
            QTimer::singleShot(0, this, [this] { centreCurrent(); });
        return;
    }
    m_builtShape = std::move(shape);

    if (axisChanged)
        applyAxis();
    buildTiles();
    if (pageChanged || m_startOver)
        QTimer::singleShot(0, this, [this] { centreCurrent(); });
    m_built = true;
}

void SeletorThumbs::moveSelection() {
    const int n = static_cast<int>(m_in.cordel->paginas->size());
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setSelected(i <= n + 1 && m_in.paginaAtual == i);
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
    if (!m_built || m_tiles.isEmpty() || !isVisible())
        return std::nullopt;
    const QPoint at = m_tiles.last()->mapTo(viewport(), QPoint(0, 0));
    return m_in.axis == Qt::Vertical ? at.y() : at.x();
}

void SeletorThumbs::buildTiles() {
    const CordelModel& c = *m_in.cordel;
    const int n = static_cast<int>(c.paginas->size());
    const std::optional<int> addTileAt = m_startOver ? std::nullopt : addTileStart();
    // Every tile anew: keys are reused after renumbering, so no swipe state may survive.
    m_tiles.clear();
    m_dismissibles.clear();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("SeletorThumbsContent"));
    QBoxLayout* layout = new QBoxLayout(
        m_in.axis == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, content);
    layout->setContentsMargins(8, 10, 8, 10);
    layout->setSpacing(6);
    layout->setAlignment(Qt::AlignCenter);

    auto* before = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(before);
    const TileIcons shared = tileIcons();
    for (int i = 0; i < n + 3; ++i) {
        PageThumbnail::Inputs t = thumbInputs(c, i, font(), shared);
        t.isSelected = i <= n + 1 && m_in.paginaAtual == i;
        auto* tile = new PageThumbnail(std::move(t));
        tile->setObjectName(QStringLiteral("thumb_%1").arg(i));
        addTile(content, layout, i, tile);
    }
    auto* after = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addItem(after);
    m_before = before;
    m_after = after;
    showContent(content, layout, addTileAt);
}

void SeletorThumbs::addTile(QWidget* content, QBoxLayout* layout, int i, PageThumbnail* tile) {
    const CordelModel& c = *m_in.cordel;
    const int n = static_cast<int>(c.paginas->size());
    if (i == n + 2)
        tile->onTap = [this] {
            if (m_callbacks.onAddPage)
                m_callbacks.onAddPage();
        };
    else
        tile->onTap = [this, i] {
            if (m_callbacks.onPageSelected)
                m_callbacks.onPageSelected(i);
        };
    m_tiles << tile;
    const bool swipeable =
        m_in.exclusaoRapida && i >= 1 && i <= n && !c.paginas->at(i - 1)->isBloqueada();
    if (swipeable) {
        auto* d = new DismissibleThumb(tile, m_in.axis, content);
        d->setObjectName(
            QStringLiteral("dismiss_thumb_%1").arg(c.paginas->at(i - 1)->numeroPagina));
        d->onSwiped = [this, i]() -> QCoro::Task<bool> {
            if (!m_callbacks.onDeletePage)
                co_return false;
            auto ask = m_callbacks.onDeletePage(i);
            co_return co_await std::move(ask);
        };
        layout->addWidget(d, 0, Qt::AlignCenter);
        m_dismissibles << d;
    } else {
        tile->setParent(content);
        layout->addWidget(tile, 0, Qt::AlignCenter);
        m_dismissibles << nullptr;
    }
}

void SeletorThumbs::showContent(QWidget* content, QBoxLayout* layout,
                                std::optional<int> addTileAt) {
    QScrollBar* bar = m_in.axis == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    setWidget(content); // deletes the previous content
    m_content = content;
    m_layout = layout;
    const bool vertical = m_in.axis == Qt::Vertical;
    const int visible = vertical ? viewport()->height() : viewport()->width();
    m_visibleLength = visible;
    if (!addTileAt) {
        // The first build or another booklet: centred, from the start.
        m_shift = 0;
        bar->setValue(0);
        return;
    }
    // Where "Nova Pág" starts along the tiles (margins included) before any shift or scroll.
    const QSize hint = layout->sizeHint();
    const int length = vertical ? hint.height() : hint.width();
    const QMargins margins = layout->contentsMargins();
    const int endMargin = vertical ? margins.bottom() : margins.right();
    const int addLength = vertical ? m_tiles.last()->height() : m_tiles.last()->width();
    if (length > visible) {
        // A strip that scrolls keeps the tile in place by its scroll offset.
        m_shift = 0;
        const int maximum = length - visible;
        bar->setRange(0, maximum);
        bar->setValue(std::clamp(length - endMargin - addLength - *addTileAt, 0, maximum));
        return;
    }
    // A short one moves its centred tiles along, as far as they still fit.
    m_shift = 0;
    layout->activate();
    const auto along = [vertical](const QPoint& p) { return vertical ? p.y() : p.x(); };
    // The cover's tile comes first and is never swiped: it sits in the layout itself.
    const int firstStart = along(m_tiles.first()->mapTo(content, QPoint(0, 0)));
    const int addStart = along(m_tiles.last()->mapTo(content, QPoint(0, 0)));
    const int room = vertical ? content->height() : content->width();
    const int startMargin = vertical ? margins.top() : margins.left();
    const int offset = along(content->mapTo(viewport(), QPoint(0, 0)));
    m_shift = std::clamp(*addTileAt - offset - addStart, -(firstStart - startMargin),
                         std::max(0, room - (addStart + addLength + endMargin)));
    placeShifted();
}

void SeletorThumbs::placeShifted() {
    if (!m_layout || !m_before || !m_after)
        return;
    // Centred with twice the shift of room on one side, the tiles stand `m_shift` off the
    // centre.
    const int before = m_shift > 0 ? 2 * m_shift : 0;
    const int after = m_shift < 0 ? -2 * m_shift : 0;
    if (m_in.axis == Qt::Vertical) {
        m_before->changeSize(0, before, QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_after->changeSize(0, after, QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        m_before->changeSize(before, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_after->changeSize(after, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    m_layout->invalidate();
    m_layout->activate();
}

void SeletorThumbs::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    const int visible = m_in.axis == Qt::Vertical ? viewport()->height() : viewport()->width();
    if (m_shift != 0 && visible != m_visibleLength) {
        // Another length: the tiles go back to the centre.
        m_shift = 0;
        placeShifted();
    }
    m_visibleLength = visible;
}

void SeletorThumbs::centreCurrent() {
    QScrollBar* bar = m_in.axis == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    if (!widget())
        return;
    widget()->adjustSize();
    const int count = static_cast<int>(m_tiles.size());
    if (count == 0)
        return;
    const double visible = m_in.axis == Qt::Vertical ? viewport()->height() : viewport()->width();
    const double e = (bar->maximum() + visible) / count;
    const double target =
        std::clamp(m_in.paginaAtual * e - visible / 2 + e / 2, 0.0, double(bar->maximum()));
    m_lastTarget = int(std::lround(target));
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(*m_lastTarget);
    m_scroll->start();
}

} // namespace trovaleza
