#include "presentation/widgets/visualizador_paginado.h"

#include "core/assets/asset_bundle.h"
#include "core/errors/error_text.h"
#include "core/log/log.h"
#include "presentation/kit/icons.h"
#include "presentation/kit/theme.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QFutureWatcher>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>
#include <cmath>

namespace trovaleza {

namespace {

QString cardStyle(const QColor& color) {
    return QStringLiteral("#PaginaCard { background: %1; border: 1px solid rgba(62, 39, 35, 40);"
                          " border-radius: 4px; }")
        .arg(color.name());
}

} // namespace

// What a card's page view was last given; a card whose inputs compare equal is left alone.
// Records are compared by pointer: a changed page is a new object.
struct VisualizadorPaginado::CardInputs {
    QString kind;
    const void* record = nullptr; // the cover, the inner page or the back cover
    const void* extra = nullptr;  // the cover, for the back cover's and flexible views' margin
    std::optional<QString> baseDir;
    QString fonte;
    double marginLeft = 0;
    double marginTop = 0;
    bool modoEdicao = true;
    bool positionMode = false;
    bool featureImageEditing = true;
    QRgb color = 0;
    bool operator==(const CardInputs&) const = default;
};

struct VisualizadorPaginado::Item {
    // A card is made in steps, each short enough to fit between two frames of a turn.
    enum Stage { kNone, kFrame, kView, kFilled, kReady };
    Stage stage = kNone;
    bool ready() const { return stage == kReady; }

    QWidget* box = nullptr;        // one carousel place, the size of the carousel; null: not built
    QScrollArea* scroll = nullptr; // holds the card when it does not fit the height
    QWidget* scrollContent = nullptr;
    QFrame* card = nullptr;
    QGraphicsView* view = nullptr; // null on the add card
    bool addCard = false;
    std::optional<CardInputs> shown;
    std::optional<QRgb> styled; // the colour of the card's style sheet
    std::optional<QTransform> zoomed; // the shared zoom the view was given last

    ~Item() { clear(); }
    // The card, its view and the view's scene items go; the pointers are cleared first, as the
    // widgets send events (to the carousel's filter) while they are deleted.
    void clear() {
        QWidget* gone = std::exchange(box, nullptr);
        stage = kNone;
        scroll = nullptr;
        scrollContent = nullptr;
        card = nullptr;
        view = nullptr;
        shown.reset();
        styled.reset();
        zoomed.reset();
        delete gone;
    }
};

// The strip of places: it paints an empty card wherever a place holds no finished card yet.
class VisualizadorPaginado::Strip : public QWidget {
public:
    explicit Strip(VisualizadorPaginado* owner) : QWidget(owner), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        const VisualizadorPaginado& o = *m_owner;
        if (o.m_items.isEmpty())
            return;
        const bool horizontal = o.m_in.axis == Qt::Horizontal;
        const QSize place = o.size();
        const int step = horizontal ? place.width() : place.height();
        if (step <= 0)
            return;
        const QRect dirty = event->rect();
        const int from = std::max(0, (horizontal ? dirty.left() : dirty.top()) / step);
        const int to = std::min<int>(int(o.m_items.size()) - 1,
                                     (horizontal ? dirty.right() : dirty.bottom()) / step);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(62, 39, 35, 40));
        const QRect card = o.cardRect();
        for (int i = from; i <= to; ++i) {
            const Item* item = o.m_items.at(i);
            if (item->ready())
                continue;
            p.setBrush(item->addCard ? kPaperColor : o.cardColor());
            const QPoint origin = horizontal ? QPoint(i * step, 0) : QPoint(0, i * step);
            p.drawRoundedRect(QRectF(card.translated(origin)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }

private:
    VisualizadorPaginado* m_owner;
};

VisualizadorPaginado::VisualizadorPaginado(SharedAssets assets, QWidget* parent)
    : QWidget(parent), m_assets(std::move(assets)) {
    setObjectName(QStringLiteral("VisualizadorPaginado"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_strip = new Strip(this);
    m_strip->setObjectName(QStringLiteral("VisualizadorPaginadoStrip"));
    m_strip->setAttribute(Qt::WA_TranslucentBackground);
    // The background covers the whole carousel: nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A turn runs on a precise timer of its own rather than the shared 16 ms animation timer,
    // whose wake-ups come up to a millisecond late and so miss a 60 Hz frame now and then.
    m_ticker = new QTimer(this);
    m_ticker->setTimerType(Qt::PreciseTimer);
    m_ticker->setInterval(kTurnTickMs);
    connect(m_ticker, &QTimer::timeout, this, [this] { turnTick(); });
    m_builder = new QTimer(this);
    m_builder->setSingleShot(true);
    m_builder->setInterval(0);
    connect(m_builder, &QTimer::timeout, this, [this] { buildStep(); });
    try {
        // Decoded on a worker: the picture is large, and the editor's first frame waits for
        // nothing it does not show (the faint background follows a moment later).
        auto* decoded = new QFutureWatcher<QImage>(this);
        connect(decoded, &QFutureWatcherBase::finished, this, [this, decoded] {
            m_background = decoded->result();
            m_backgroundCache = QPixmap();
            decoded->deleteLater();
            update();
        });
        decoded->setFuture(QtConcurrent::run(
            [bytes = m_assets->readBytes(QStringLiteral("assets/images/fundo.png"))] {
                QImage image;
                image.loadFromData(bytes);
                return image;
            }));
    } catch (...) {
        log::warning(QStringLiteral("Erro ao carregar o fundo do editor"),
                     errorText(std::current_exception()));
    }
    rebuild();
}

VisualizadorPaginado::~VisualizadorPaginado() {
    // Taken out of the list first: the cards' widgets send events to the filter while they go.
    qDeleteAll(std::exchange(m_items, {}));
}

int VisualizadorPaginado::pageCount() const {
    return static_cast<int>(m_in.cordel->paginas->size()) + 2;
}

int VisualizadorPaginado::count() const {
    return pageCount() + (m_in.modoEdicao ? 1 : 0);
}

QColor VisualizadorPaginado::cardColor() const {
    return !m_in.modoEdicao && m_in.exportBackground ? QColor(Qt::white) : kPaperColor;
}

void VisualizadorPaginado::setInputs(Inputs inputs) {
    if (!inputs.cordel)
        inputs.cordel = std::make_shared<const CordelModel>(CordelModel::vazio());
    const bool newSession = inputs.sessionKey != m_in.sessionKey;
    const bool placesMoved = inputs.fitToHeight != m_in.fitToHeight ||
                             inputs.larguraMaxPercentualTela != m_in.larguraMaxPercentualTela ||
                             inputs.axis != m_in.axis;
    const bool colorChanged =
        inputs.modoEdicao != m_in.modoEdicao || inputs.exportBackground != m_in.exportBackground;
    m_in = std::move(inputs);
    if (newSession) {
        // Another booklet session: the cards start over on the cover.
        m_builtCount = -1;
        stopTurn();
        m_offset = 0;
        rebuild();
        jumpToPage(0);
        return;
    }
    if (count() != m_builtCount) {
        rebuild();
    } else {
        if (placesMoved)
            layoutItems();
        refreshItems();
        if (colorChanged)
            m_strip->update(); // the empty cards' colour
    }
    if (m_current >= count()) {
        // The current item is gone: settle on the last one.
        jumpToPage(count() - 1);
    }
}

void VisualizadorPaginado::rebuild() {
    // Every old card goes, with its view and the items of its scene. They leave the list before
    // they are deleted, as their widgets send events to the filter while they go.
    qDeleteAll(std::exchange(m_items, {}));
    m_builtCount = count();
    m_builtSession = m_in.sessionKey;
    for (int i = 0; i < m_builtCount; ++i) {
        auto* item = new Item;
        item->addCard = i == pageCount();
        m_items.append(item);
    }
    layoutItems();
    m_strip->update();
}

void VisualizadorPaginado::setCallbacks(Callbacks callbacks) {
    m_callbacks = std::move(callbacks);
    for (int i = 0; i < m_items.size(); ++i)
        release(i);
    updateWindow();
}

bool VisualizadorPaginado::isBuilt(int index) const {
    return index >= 0 && index < m_items.size() && m_items.at(index)->ready();
}

VisualizadorPaginado::Item* VisualizadorPaginado::materialize(int index) {
    Item* item = m_items.at(index);
    while (!item->ready())
        advance(index);
    return item;
}

void VisualizadorPaginado::advance(int index) {
    Item* item = m_items.at(index);
    ++m_buildSteps;
    switch (item->stage) {
    case Item::kNone:
        // The place and the card's frame, hidden until the card is whole; the style sheets are
        // applied now rather than when it first shows.
        item->box = new QWidget(m_strip);
        item->box->setObjectName(QStringLiteral("PaginaItem"));
        item->box->setAttribute(Qt::WA_TranslucentBackground);
        item->box->hide();
        item->card = new QFrame(item->box);
        item->card->setObjectName(QStringLiteral("PaginaCard"));
        item->card->setAttribute(Qt::WA_StyledBackground);
        item->card->installEventFilter(this);
        if (!item->addCard) {
            const QColor color = cardColor();
            item->card->setStyleSheet(cardStyle(color));
            item->styled = color.rgb();
            ++m_cardStyles;
        }
        item->card->ensurePolished();
        item->stage = Item::kFrame;
        break;
    case Item::kFrame:
        buildContent(index);
        if (item->view)
            item->view->installEventFilter(this); // for the keys
        item->card->ensurePolished();
        item->stage = Item::kView;
        break;
    case Item::kView:
        // The page's content, laid out in page units.
        refreshItem(index);
        item->stage = Item::kFilled;
        break;
    case Item::kFilled:
    case Item::kReady:
        layoutItem(index);
        refreshItem(index); // inputs that came meanwhile
        item->stage = Item::kReady;
        item->box->show();
        m_strip->update(item->box->geometry());
        break;
    }
}

void VisualizadorPaginado::release(int index) {
    Item* item = m_items.at(index);
    if (!item->box)
        return;
    if (m_dragIndex == index)
        m_dragging = false;
    const QRect place = item->box->geometry();
    if (item->box->isAncestorOf(QApplication::focusWidget())) {
        // The focus leaves with the card: never delete a widget that may be handling a key.
        item->box->hide();
        item->box->deleteLater();
        item->box = nullptr;
    }
    item->clear();
    m_strip->update(place);
}

void VisualizadorPaginado::updateWindow() {
    const int n = static_cast<int>(m_items.size());
    if (n == 0)
        return;
    const int first = std::clamp(int(std::floor(m_offset)), 0, n - 1);
    const int last = std::clamp(int(std::ceil(m_offset)), 0, n - 1);
    if (isAnimating()) {
        // A turn builds nothing while the strip moves: the cards it passes are drawn empty, and
        // the one it goes to is made in steps, one after each frame (see turnTick).
        for (int i = first; i <= last; ++i)
            if (m_items.at(i)->ready() && m_items.at(i)->zoomed != m_zoom)
                applyZoom(i);
        return;
    }
    // At rest the place on screen is built at once; its neighbours follow in steps once the
    // events waiting now are done, and the far cards go.
    for (int i = first; i <= last; ++i) {
        Item* item = materialize(i);
        if (item->zoomed != m_zoom)
            applyZoom(i);
    }
    m_builder->start();
}

QList<int> VisualizadorPaginado::wantedPlaces() const {
    const int n = static_cast<int>(m_items.size());
    QList<int> wanted;
    if (n == 0)
        return wanted;
    if (isAnimating()) {
        // The card a turn goes to, first of all.
        wanted << std::clamp(m_turn->to, 0, n - 1);
        return wanted;
    }
    // The places on screen, then one on each side.
    const int first = std::clamp(int(std::floor(m_offset)), 0, n - 1);
    const int last = std::clamp(int(std::ceil(m_offset)), 0, n - 1);
    for (int i = first; i <= last; ++i)
        wanted << i;
    if (last + 1 < n)
        wanted << last + 1;
    if (first - 1 >= 0)
        wanted << first - 1;
    return wanted;
}

void VisualizadorPaginado::buildStep() {
    const int n = static_cast<int>(m_items.size());
    if (n == 0)
        return;
    // One step of one card, the most wanted first; the next step comes after the events (and
    // the frame) waiting now, or during a turn after the next move's frame.
    const QList<int> wanted = wantedPlaces();
    for (int i : wanted) {
        if (!m_items.at(i)->ready()) {
            advance(i);
            // Until the strip first moves there is no frame to keep: the steps follow one
            // another (after the events waiting); from then on one comes after each frame.
            if (!isAnimating() || !m_turn->moved)
                m_builder->start();
            return;
        }
    }
    for (int i : wanted)
        if (m_items.at(i)->zoomed != m_zoom)
            applyZoom(i);
    if (isAnimating())
        return; // the turn's end starts the neighbours
    // Far cards go, one a step; a margin keeps a card that is turned back and forth. A card
    // left half made (the turn went elsewhere) goes too.
    const int lo = std::max(0, int(std::floor(m_offset)) - 1);
    const int hi = std::min(n - 1, int(std::ceil(m_offset)) + 1);
    for (int i = 0; i < n; ++i) {
        const Item* item = m_items.at(i);
        if (item->box && (i < lo - 2 || i > hi + 2 || !item->ready())) {
            release(i);
            m_builder->start();
            return;
        }
    }
}

void VisualizadorPaginado::buildContent(int index) {
    Item* item = m_items.at(index);
    if (item->addCard) {
        item->card->setStyleSheet(cardStyle(kPaperColor));
        item->styled = kPaperColor.rgb();
        auto* layout = new QVBoxLayout(item->card);
        layout->addStretch(1);
        auto* plus = new QPushButton(QStringLiteral("+"), item->card);
        plus->setObjectName(QStringLiteral("AdicionarPaginaBotao"));
        plus->setFixedSize(72, 72);
        plus->setCursor(Qt::PointingHandCursor);
        plus->setToolTip(QStringLiteral("Adicionar Nova Página"));
        plus->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white;"
                                           " border-radius: 36px; font-size: 40px; }"
                                           "QPushButton:hover { background: #6D4C41; }")
                                .arg(palette::kDarkBrown.name()));
        connect(plus, &QPushButton::clicked, this, [this] {
            if (m_callbacks.onAddPage)
                m_callbacks.onAddPage();
        });
        layout->addWidget(plus, 0, Qt::AlignHCenter);
        auto* label = new QLabel(QStringLiteral("Adicionar Nova Página"), item->card);
        label->setStyleSheet(
            QStringLiteral("color: %1; font-size: 16px; font-weight: 600;").arg(palette::kDarkBrown.name()));
        layout->addSpacing(12);
        layout->addWidget(label, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        return;
    }
    item->view = makePageView(index, item->card);
    item->view->setProperty("contentKind", contentKind(index));
    item->view->setFrameShape(QFrame::NoFrame);
    item->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    item->view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    item->view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    item->view->setTransformationAnchor(QGraphicsView::NoAnchor);
    item->view->setResizeAnchor(QGraphicsView::NoAnchor);
    item->view->setStyleSheet(QStringLiteral("background: transparent;"));
    item->view->viewport()->installEventFilter(this);
}

VisualizadorPaginado::CardInputs VisualizadorPaginado::cardInputs(int index) const {
    const CordelModel& c = *m_in.cordel;
    CardInputs in;
    in.kind = contentKind(index);
    in.baseDir = c.baseDir;
    in.modoEdicao = m_in.modoEdicao;
    in.positionMode = m_in.positionMode;
    in.featureImageEditing = m_in.featureImageEditing;
    in.color = cardColor().rgb();
    const int n = static_cast<int>(c.paginas->size());
    if (index == 0) {
        in.record = c.capa.get();
        in.fonte = c.fonteCapa;
    } else if (index == n + 1) {
        in.record = c.contraCapa.get();
        in.extra = c.capa.get();
        in.fonte = c.fonteContraCapa;
    } else if (index >= 1 && index <= n) {
        in.record = c.paginas->at(index - 1).get();
        in.fonte = c.fonteMiolo;
        in.marginLeft = c.pageMarginLeftPercent;
        in.marginTop = c.pageMarginTopPercent;
    }
    if (in.kind.endsWith(QLatin1String("_flexivel")))
        in.extra = c.capa.get();
    return in;
}

void VisualizadorPaginado::refreshItems() {
    // A card still being made takes its content at its next step.
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i)->stage >= Item::kFilled)
            refreshItem(i);
}

void VisualizadorPaginado::refreshItem(int index) {
    Item* item = m_items.at(index);
    if (item->addCard)
        return;
    const QColor color = cardColor();
    if (item->styled != color.rgb()) {
        item->card->setStyleSheet(cardStyle(color));
        item->styled = color.rgb();
        ++m_cardStyles;
    }
    CardInputs in = cardInputs(index);
    if (item->view && item->view->property("contentKind").toString() != in.kind) {
        // The page's layout kind changed: another view shows it.
        // Cleared first: the view sends events to the filter while it goes.
        delete std::exchange(item->view, nullptr);
        buildContent(index);
        item->view->setGeometry(QRect(QPoint(0, 0), item->card->size()));
        applyZoom(index);
        item->view->show();
        item->shown.reset();
    }
    if (item->shown == in)
        return;
    item->shown = std::move(in);
    ++m_viewUpdates;
    updatePageView(index, item->view);
}

QSizeF VisualizadorPaginado::cardSize() const {
    const QWidget* win = window();
    const double maxWidth = win->width() * m_in.larguraMaxPercentualTela / 100.0;
    double w = std::min<double>(width(), maxWidth) - 2 * kCardPadding;
    w = std::max(w, 1.0);
    double h = w / kAspect;
    if (m_in.fitToHeight && h > height() - 2 * kCardPadding) {
        h = std::max(1.0, double(height() - 2 * kCardPadding));
        w = h * kAspect;
    }
    return {w, h};
}

bool VisualizadorPaginado::cardScrolls() const {
    const QSizeF cs = cardSize();
    return !m_in.fitToHeight && qRound(cs.height()) + 2 * kCardPadding > height();
}

QRect VisualizadorPaginado::cardRect() const {
    const QSizeF cs = cardSize();
    const QSize card(qRound(cs.width()), qRound(cs.height()));
    const int x = (width() - card.width()) / 2;
    if (!cardScrolls())
        return QRect(QPoint(x, (height() - card.height()) / 2), card);
    return QRect(QPoint(x, kCardPadding), card);
}

void VisualizadorPaginado::layoutItems() {
    const QSize size = this->size();
    const bool horizontal = m_in.axis == Qt::Horizontal;
    const int n = static_cast<int>(m_items.size());
    m_strip->resize(horizontal ? size.width() * n : size.width(),
                    horizontal ? size.height() : size.height() * n);
    for (int i = 0; i < n; ++i)
        if (m_items.at(i)->ready())
            layoutItem(i);
    placeStrip();
    updateWindow();
    m_strip->update();
}

void VisualizadorPaginado::layoutItem(int index) {
    const QSize size = this->size();
    const bool horizontal = m_in.axis == Qt::Horizontal;
    Item* item = m_items.at(index);
    item->box->setGeometry(horizontal ? QRect(QPoint(index * size.width(), 0), size)
                                      : QRect(QPoint(0, index * size.height()), size));
    const QRect card = cardRect();
    if (!cardScrolls()) {
        if (item->scroll)
            item->scroll->hide();
        if (item->card->parentWidget() != item->box) {
            item->card->setParent(item->box);
            item->card->show();
        }
    } else {
        if (!item->scroll) {
            // Only a card taller than the carousel needs a scroll area.
            item->scroll = new QScrollArea(item->box);
            item->scroll->setFrameShape(QFrame::NoFrame);
            item->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            item->scroll->setStyleSheet(
                QStringLiteral("QScrollArea { background: transparent; }"));
            item->scroll->viewport()->setAutoFillBackground(false);
            item->scrollContent = new QWidget;
            item->scrollContent->setAttribute(Qt::WA_TranslucentBackground);
            item->scroll->setWidget(item->scrollContent);
            // setWidget turned on its background fill, which Qt then takes as opaque and paints
            // nothing beneath: the band above and below the card kept whatever was drawn there
            // before (a progress line, the edge of a snack bar).
            item->scrollContent->setAutoFillBackground(false);
        }
        item->scroll->setGeometry(QRect(QPoint(0, 0), size));
        item->scrollContent->resize(size.width(), card.height() + 2 * kCardPadding);
        if (item->card->parentWidget() != item->scrollContent) {
            item->card->setParent(item->scrollContent);
            item->card->show();
        }
        item->scroll->show();
    }
    item->card->setGeometry(card);
    item->card->show();
    if (item->view)
        item->view->setGeometry(QRect(QPoint(0, 0), card.size()));
    applyZoom(index);
}

void VisualizadorPaginado::placeStrip() {
    const bool horizontal = m_in.axis == Qt::Horizontal;
    const int shift = qRound(m_offset * (horizontal ? width() : height()));
    m_strip->move(horizontal ? QPoint(-shift, 0) : QPoint(0, -shift));
}

void VisualizadorPaginado::setZoom(const QTransform& zoom) {
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    // The cards on screen follow at once, the ones beside it when the events are done.
    updateWindow();
}

void VisualizadorPaginado::applyZoom(int index) {
    Item* item = m_items.at(index);
    if (!item->box || !item->view || item->stage < Item::kFilled)
        return;
    item->zoomed = m_zoom;
    const QSizeF cs = item->card->size();
    const double fit = cs.width() / kPageWidth;
    const double k = std::max(1.0, std::max(std::abs(m_zoom.m11()), std::abs(m_zoom.m22())));
    item->view->setSceneRect(QRectF(0, 0, kPageWidth, kPageHeight));
    item->view->setTransform(QTransform::fromScale(fit * k, fit * k));
    // The pan, within the edges: the scaled page always covers the card.
    const QTransform t = clampedPan(m_zoom, index);
    item->view->horizontalScrollBar()->setValue(qRound(-t.dx()));
    item->view->verticalScrollBar()->setValue(qRound(-t.dy()));
}

QTransform VisualizadorPaginado::clampedPan(QTransform t, int index) const {
    const Item* item = m_items.at(index);
    const QSizeF cs = item->card ? QSizeF(item->card->size()) : cardSize();
    const double k = std::max(1.0, std::max(std::abs(t.m11()), std::abs(t.m22())));
    const double dx = std::clamp(t.dx(), -(k - 1) * cs.width(), 0.0);
    const double dy = std::clamp(t.dy(), -(k - 1) * cs.height(), 0.0);
    return QTransform(t.m11(), t.m12(), t.m21(), t.m22(), dx, dy);
}

void VisualizadorPaginado::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItems();
}

void VisualizadorPaginado::paintEvent(QPaintEvent* event) {
    // Every frame of a turn paints the whole background again, beneath the moving strip: it is
    // scaled and blended once for the carousel's size and copied from then on.
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_backgroundCache.size() != pixels || m_backgroundCache.devicePixelRatio() != dpr) {
        m_backgroundCache = QPixmap(pixels);
        m_backgroundCache.setDevicePixelRatio(dpr);
        QPainter c(&m_backgroundCache);
        c.fillRect(rect(), palette::kMist);
        if (!m_background.isNull()) {
            // The picture covers the whole background, cropped to keep its proportions.
            const QSizeF scaled =
                QSizeF(m_background.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(
                QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
            c.setOpacity(0.08);
            c.setRenderHint(QPainter::SmoothPixmapTransform);
            c.drawImage(target, m_background);
        }
    }
    QPainter p(this);
    const QRect dirty = event->rect();
    p.drawPixmap(dirty.topLeft(), m_backgroundCache,
                 QRectF(QPointF(dirty.topLeft()) * dpr, QSizeF(dirty.size()) * dpr));
}

void VisualizadorPaginado::leaveFieldsBesides(int index) {
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < m_items.size(); ++i) {
        Item* item = m_items.at(i);
        if (i == index || !item->box)
            continue;
        if (focus && item->box->isAncestorOf(focus))
            focus->clearFocus();
    }
}

void VisualizadorPaginado::jumpToPage(int index) {
    stopTurn();
    index = std::clamp(index, 0, std::max(0, count() - 1));
    leaveFieldsBesides(index);
    m_offset = index;
    placeStrip();
    settle(index);
}

void VisualizadorPaginado::animateToPage(int index, int ms) {
    index = std::clamp(index, 0, std::max(0, count() - 1));
    // Keys typed from now on are not for the page being left.
    leaveFieldsBesides(index);
    // A turn that takes over from one already moving keeps to one step a frame from the start.
    const bool moving = m_turn && m_turn->moved;
    stopTurn();
    if (std::abs(m_offset - index) < 1e-9 || ms <= 0) {
        m_offset = index;
        placeStrip();
        settle(index);
        return;
    }
    m_turn.emplace();
    m_turn->from = m_offset;
    m_turn->to = index;
    m_turn->ms = ms;
    m_turn->moved = moving;
    m_turn->clock.start();
    m_ticker->start(kTurnTickMs);
    // The card the turn goes to is made while the ease-in still moves the strip by less than a
    // pixel, as far as that time goes.
    m_builder->start();
}

void VisualizadorPaginado::turnTick() {
    if (!m_turn) {
        m_ticker->stop();
        return;
    }
    if (m_turn->arrived) {
        // The frame that shows the strip on its page is painted: now the page change is
        // reported, and what the editor changes for it comes in a frame of its own.
        const int to = m_turn->to;
        stopTurn();
        settle(to);
        return;
    }
    const double progress = m_turn->clock.nsecsElapsed() / (m_turn->ms * 1e6);
    if (progress >= 1.0) {
        m_turn->arrived = true;
        m_offset = m_turn->to;
        placeStrip();
        updateWindow();
        m_ticker->start(0);
        return;
    }
    m_offset = m_turn->from + (m_turn->to - m_turn->from) * m_easing.valueForProgress(progress);
    const QPoint before = m_strip->pos();
    placeStrip();
    m_turn->moved = m_turn->moved || m_strip->pos() != before;
    updateWindow();
    // The next step of card making: a zero timer started now fires once the events posted by
    // this move, its frame among them, are done.
    m_builder->start();
}

void VisualizadorPaginado::stopTurn() {
    m_turn.reset();
    m_ticker->stop();
}

bool VisualizadorPaginado::isAnimating() const {
    return m_turn.has_value();
}

void VisualizadorPaginado::settle(int index) {
    m_offset = index;
    placeStrip();
    updateWindow();
    if (index == m_current)
        return;
    m_current = index;
    if (m_callbacks.onPageChanged)
        m_callbacks.onPageChanged(index);
}

void VisualizadorPaginado::turnBy(int step) {
    if (!m_in.enablePageScroll || isAnimating())
        return;
    const int target = std::clamp(m_current + step, 0, count() - 1);
    if (target != m_current)
        animateToPage(target);
}

void VisualizadorPaginado::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (event->modifiers().testFlag(Qt::ControlModifier))
        return; // the editor's zoom
    const QPoint d = event->angleDelta();
    const int delta = std::abs(d.y()) >= std::abs(d.x()) ? d.y() : d.x();
    // One notch (or more) turns one page.
    if (delta != 0)
        turnBy(delta < 0 ? 1 : -1);
}

QWidget* VisualizadorPaginado::card(int index) const {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return const_cast<VisualizadorPaginado*>(this)->materialize(index)->card;
}

QGraphicsView* VisualizadorPaginado::pageView(int index) const {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return const_cast<VisualizadorPaginado*>(this)->materialize(index)->view;
}

QWidget* VisualizadorPaginado::captureBoundary(bool capa) const {
    return card(capa ? 0 : pageCount() - 1);
}

QImage VisualizadorPaginado::capture(int index, double scale) const {
    return capturePageView(index, scale);
}

bool VisualizadorPaginado::isLocked(int globalIndex) const {
    const auto paginas = m_in.cordel->todasAsPaginas();
    return globalIndex >= 0 && globalIndex < paginas.size() &&
           paginas.at(globalIndex)->isBloqueada();
}

QMenu* VisualizadorPaginado::buildLockMenu(int globalIndex, QWidget* parent) const {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("MenuBloqueio"));
    const bool locked = isLocked(globalIndex);
    const QColor grey(0xB8, 0xAD, 0xA9);
    const QIcon fechado = icons::bar(QStringLiteral("cadeado"), palette::kDarkBrown, grey);
    const QIcon aberto = icons::bar(QStringLiteral("cadeado_aberto"), palette::kDarkBrown, grey);
    QAction* toggle = menu->addAction(locked ? aberto : fechado,
                                      locked ? QStringLiteral("Desbloquear esta página")
                                             : QStringLiteral("Bloquear esta página"));
    toggle->setData(QStringLiteral("toggle"));
    QFont bold = toggle->font();
    bold.setBold(true);
    toggle->setFont(bold);
    menu->addSeparator();
    menu->addAction(fechado, QStringLiteral("Bloquear Todas as Páginas"))
        ->setData(QStringLiteral("bloquear_todas"));
    menu->addAction(aberto, QStringLiteral("Desbloquear Todas as Páginas"))
        ->setData(QStringLiteral("desbloquear_todas"));
    return menu;
}

void VisualizadorPaginado::showLockMenu(int globalIndex, const QPoint& screenPos) {
    QMenu* menu = buildLockMenu(globalIndex, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QMenu::triggered, this, [this, globalIndex](QAction* a) {
        const QString v = a->data().toString();
        if (v == QLatin1String("toggle") && m_callbacks.onToggleLock)
            m_callbacks.onToggleLock(globalIndex);
        else if (v == QLatin1String("bloquear_todas") && m_callbacks.onLockAll)
            m_callbacks.onLockAll();
        else if (v == QLatin1String("desbloquear_todas") && m_callbacks.onUnlockAll)
            m_callbacks.onUnlockAll();
    });
    m_lockMenu = menu;
    menu->popup(screenPos);
}

bool VisualizadorPaginado::eventFilter(QObject* watched, QEvent* event) {
    int index = -1;
    for (int i = 0; i < m_items.size() && index < 0; ++i) {
        const Item* it = m_items.at(i);
        if (it->box && (watched == it->card || (it->view && watched == it->view->viewport())))
            index = i;
    }
    if (index < 0) {
        for (int i = 0; i < m_items.size() && index < 0; ++i)
            if (m_items.at(i)->view && watched == m_items.at(i)->view)
                index = i;
        if (index < 0)
            return QWidget::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod: {
            // A view keeps the focus it had as its card leaves the screen, and its scene gives
            // its field the keys again whenever the view takes the focus back: the keys are
            // only for the page the carousel shows or turns to.
            const int chosen = m_turn ? m_turn->to : m_current;
            return index != chosen;
        }
        default:
            return QWidget::eventFilter(watched, event);
        }
    }
    Item* item = m_items.at(index);
    const bool onView = item->view && watched == item->view->viewport();

    switch (event->type()) {
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        if (onView) {
            // A text field keeps its own menu.
            if (dynamic_cast<QGraphicsTextItem*>(item->view->itemAt(e->pos())))
                return false;
        }
        if (!item->addCard && m_in.modoEdicao && m_in.lockToolsEnabled)
            showLockMenu(index, e->globalPos());
        return true;
    }
    case QEvent::Wheel: {
        auto* e = static_cast<QWheelEvent*>(event);
        if (e->modifiers().testFlag(Qt::ControlModifier))
            return true; // zoom only: the view never scrolls by itself
        if (!m_in.fitToHeight && item->scroll->isVisible()) {
            QApplication::sendEvent(item->scroll->viewport(), e);
            return true;
        }
        wheelEvent(e);
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!onView || e->button() != Qt::LeftButton)
            return false;
        const bool onField =
            dynamic_cast<QGraphicsTextItem*>(item->view->itemAt(e->position().toPoint()));
        m_dragging = !onField;
        m_dragStart = m_dragLast = e->globalPosition().toPoint();
        m_dragIndex = index;
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_dragging || m_dragIndex != index || !(e->buttons() & Qt::LeftButton))
            return false;
        const QPoint now = e->globalPosition().toPoint();
        const QPoint step = now - m_dragLast;
        m_dragLast = now;
        const double k = std::max(std::abs(m_zoom.m11()), std::abs(m_zoom.m22()));
        if (k > 1.0 + 1e-9) {
            // Pans the shared transform, within the page's edges.
            QTransform t(m_zoom.m11(), m_zoom.m12(), m_zoom.m21(), m_zoom.m22(),
                         m_zoom.dx() + step.x(), m_zoom.dy() + step.y());
            t = clampedPan(t, index);
            if (t != m_zoom) {
                setZoom(t);
                if (m_callbacks.onTransformChanged)
                    m_callbacks.onTransformChanged(t);
            }
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_dragging || m_dragIndex != index || e->button() != Qt::LeftButton)
            return false;
        m_dragging = false;
        const double k = std::max(std::abs(m_zoom.m11()), std::abs(m_zoom.m22()));
        if (k > 1.0 + 1e-9)
            return false;
        // At scale 1 a drag past half the card turns one page.
        const QPoint moved = e->globalPosition().toPoint() - m_dragStart;
        const bool horizontal = m_in.axis == Qt::Horizontal;
        const int along = horizontal ? moved.x() : moved.y();
        const int half = (horizontal ? item->card->width() : item->card->height()) / 2;
        if (std::abs(along) > half)
            turnBy(along < 0 ? 1 : -1);
        return false;
    }
    default:
        return false;
    }
}

} // namespace trovaleza
