/*
 * Hosts one booklet page on a QGraphicsScene fixed at kPageSize and scaled into the widget.
 * Subclasses build items and text fields and register them under keys. registerElement and
 * registerField fill two hashes that element(), field() and elementKeys() read back. removeElement
 * and takeElement drop a key from both and first clear the field's callbacks, so the item no
 * longer reaches the subclass. capture renders the same scene offscreen at any scale.
 */
#include "presentation/widgets/page_views/page_view.h"

#include "presentation/widgets/page_views/page_units.h"

#include <QGraphicsScene>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace trovaleza::pageviews {

PageView::PageView(QWidget* parent) : QGraphicsView(parent), m_scene(new QGraphicsScene(this)) {
    // The scene rect is set explicitly, so it stays the page and does not grow with the items'
    // bounds; fitInView and capture both map exactly this rectangle.
    m_scene->setSceneRect(QRectF(QPointF(0, 0), kPageSize));
    m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(m_scene);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    setBackgroundBrush(kPaperColor);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
}

PageView::~PageView() {
    // Fields may call back into the subclass while the scene tears them down.
    for (PageTextField* f : std::as_const(m_fields)) {
        f->onEdited = nullptr;
        f->onFocusIn = nullptr;
        f->onCaretMoved = nullptr;
    }
}

// An unknown key, or an item that is not a PageElement, gives a default ElementInfo. Otherwise the
// element counts as visible only if it, the item and every ancestor are visible, because a hidden
// parent hides its children.
ElementInfo PageView::element(const QString& key) const {
    const auto it = m_elements.constFind(key);
    if (it == m_elements.constEnd())
        return {};
    const auto* e = dynamic_cast<const PageElement*>(it.value());
    if (!e)
        return {};
    ElementInfo info = e->elementInfo();
    info.visible = info.visible && it.value()->isVisible();
    for (const QGraphicsItem* p = it.value()->parentItem(); p; p = p->parentItem())
        info.visible = info.visible && p->isVisible();
    return info;
}

PageTextField* PageView::field(const QString& key) const {
    return m_fields.value(key);
}

QStringList PageView::elementKeys() const {
    QStringList keys = m_elements.keys();
    keys.sort();
    return keys;
}

QImage PageView::capture(double scale, const QColor& background) const {
    // Each side is rounded and kept at least 1 pixel. For example, scale 2 gives 595 × 842
    // (297.635 × 2 = 595.27, 420.945 × 2 = 841.89).
    const QSize size(std::max(1, int(std::lround(kPageWidth * scale))),
                     std::max(1, int(std::lround(kPageHeight * scale))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Text is laid out at the screen's logical DPI; draw at the same DPI so glyphs keep size.
    const double dpi = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->logicalDotsPerInchY()
                           : 96.0;
    // Dots per metre are dpi / 0.0254; at 96 DPI this is 3779.5, rounded to 3780.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // The rounded image size can differ slightly from the page's aspect, so the scene rect is
    // stretched onto the whole image rather than letterboxed.
    m_scene->render(&painter, QRectF(QPointF(0, 0), size), m_scene->sceneRect(),
                    Qt::IgnoreAspectRatio);
    painter.end();
    return image;
}

void PageView::setContextMenuHook(ContextMenuHook hook) {
    // The hook is kept so that fields registered later get it too (registerField copies it);
    // fields already registered get it now.
    m_menuHook = std::move(hook);
    for (PageTextField* f : std::as_const(m_fields))
        f->contextMenuHook = m_menuHook;
}

void PageView::setCardColor(const QColor& color) {
    setBackgroundBrush(color);
}

void PageView::setAutoFit(bool on) {
    // Switching off leaves the current transform as it is; switching on fits at once.
    m_autoFit = on;
    if (on)
        fit();
}

QSize PageView::sizeHint() const {
    return QSize(int(std::ceil(kPageWidth)), int(std::ceil(kPageHeight)));
}

int PageView::heightForWidth(int width) const {
    // Keeps the page's aspect ratio: width 300 gives 300 × 420.945 / 297.635 = 424.29, returned as
    // 424.
    return int(std::lround(width * kPageHeight / kPageWidth));
}

void PageView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    if (m_autoFit)
        fit();
}

void PageView::fit() {
    fitInView(m_scene->sceneRect(), Qt::KeepAspectRatio);
}

void PageView::registerElement(const QString& key, QGraphicsItem* item) {
    // A different item already under the key is deleted first, together with any field under it.
    // Registering the same item again keeps it. Only a top-level item with no scene is added,
    // because a child joins the scene with its parent.
    QGraphicsItem* old = m_elements.value(key);
    if (old && old != item)
        removeElement(key);
    m_elements.insert(key, item);
    if (!item->scene() && !item->parentItem())
        m_scene->addItem(item);
}

void PageView::registerField(const QString& key, PageTextField* field, QGraphicsItem* element) {
    // The key shows and owns `element` when one is given (such as a container holding the field).
    // The field hash still points at the field itself.
    registerElement(key, element ? element : field);
    m_fields.insert(key, field);
    field->contextMenuHook = m_menuHook;
}

void PageView::removeElement(const QString& key) {
    // An unknown key yields null for both, and deleting null does nothing.
    QGraphicsItem* item = m_elements.take(key);
    if (PageTextField* f = m_fields.take(key)) {
        f->onEdited = nullptr;
        f->onFocusIn = nullptr;
        f->onCaretMoved = nullptr;
    }
    delete item;
}

QGraphicsItem* PageView::takeElement(const QString& key) {
    // The caller becomes responsible for the returned item; the result is null for an unknown key.
    if (PageTextField* f = m_fields.take(key)) {
        f->onEdited = nullptr;
        f->onFocusIn = nullptr;
        f->onCaretMoved = nullptr;
    }
    return m_elements.take(key);
}

void PageView::afterFrame(std::function<void()> action) {
    // A zero-delay single shot with `this` as its context is dropped if the view is destroyed
    // before it fires.
    QTimer::singleShot(0, this, std::move(action));
}

} // namespace trovaleza::pageviews
