/*
 * Drives the top-level window of a widget supplied by a callback, looked up anew at each call.
 * Each method completes at once, except waitUntilReadyToShow, which yields for one pass of the
 * event loop. Close prevention relies on a CloseFilter installed on the window: it asks the
 * close-requested handler and holds back the close event when the answer is false. close() sets
 * m_closing so its own close passes through.
 */
#include "plugins/window_manager/window_manager_plugin_qt.h"

#include "plugins/registrar.h"

#include <QCoro/QCoroTimer>
#include <QEvent>
#include <QTimer>

namespace trovaleza {

QtWindowManagerPlugin::QtWindowManagerPlugin(std::function<QWidget*()> window)
    : m_window(std::move(window)) {}

// Climbs from the supplied widget to its top-level window. The result is null when the callback is
// empty or returns null.
QWidget* QtWindowManagerPlugin::window() const {
    QWidget* widget = m_window ? m_window() : nullptr;
    return widget ? widget->window() : nullptr;
}

// Clears only the given flag and keeps the others, for example maximized while leaving full
// screen.
void QtWindowManagerPlugin::clearState(Qt::WindowState state) {
    if (QWidget* w = window(); w && (w->windowState() & state))
        w->setWindowState(w->windowState() & ~state);
}

QCoro::Task<> QtWindowManagerPlugin::ensureInitialized() {
    co_return;
}

// A zero-interval single-shot timer resumes the coroutine only after events already queued are
// handled.
QCoro::Task<> QtWindowManagerPlugin::waitUntilReadyToShow() {
    // The host makes its window before the app starts; one pass of the event loop lets the host
    // finish putting the view in place.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

QCoro::Task<bool> QtWindowManagerPlugin::isFullScreen() {
    const QWidget* w = window();
    co_return w && w->isFullScreen();
}

QCoro::Task<> QtWindowManagerPlugin::leaveFullScreen() {
    clearState(Qt::WindowFullScreen);
    co_return;
}

QCoro::Task<bool> QtWindowManagerPlugin::isMaximized() {
    const QWidget* w = window();
    co_return w && w->isMaximized();
}

QCoro::Task<> QtWindowManagerPlugin::unmaximize() {
    clearState(Qt::WindowMaximized);
    co_return;
}

QCoro::Task<bool> QtWindowManagerPlugin::isMinimized() {
    const QWidget* w = window();
    co_return w && w->isMinimized();
}

QCoro::Task<> QtWindowManagerPlugin::restore() {
    clearState(Qt::WindowMinimized);
    co_return;
}

// Invalid sizes, such as negative ones, are ignored.
QCoro::Task<> QtWindowManagerPlugin::setSize(QSize size) {
    if (QWidget* w = window(); w && size.isValid())
        w->resize(size);
    co_return;
}

QCoro::Task<QSize> QtWindowManagerPlugin::getSize() {
    const QWidget* w = window();
    co_return w ? w->size() : QSize();
}

QCoro::Task<> QtWindowManagerPlugin::setPosition(QPoint position) {
    if (QWidget* w = window())
        w->move(position);
    co_return;
}

QCoro::Task<> QtWindowManagerPlugin::setMinimumSize(QSize size) {
    if (QWidget* w = window())
        w->setMinimumSize(size);
    co_return;
}

// Returns early when the flag already matches, which spares the window the hide and show.
QCoro::Task<> QtWindowManagerPlugin::setAlwaysOnTop(bool onTop) {
    QWidget* w = window();
    if (!w || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        co_return;
    // Changing the flags of a shown window hides it.
    const bool visible = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        w->show();
}

QCoro::Task<> QtWindowManagerPlugin::setTitle(QString title) {
    if (QWidget* w = window())
        w->setWindowTitle(title);
    co_return;
}

QCoro::Task<> QtWindowManagerPlugin::show() {
    if (QWidget* w = window())
        w->show();
    co_return;
}

QCoro::Task<> QtWindowManagerPlugin::maximize() {
    if (QWidget* w = window())
        w->showMaximized();
    co_return;
}

QCoro::Task<> QtWindowManagerPlugin::focus() {
    if (QWidget* w = window()) {
        w->raise();
        w->activateWindow();
    }
    co_return;
}

// The filter lets an event through when it is not a Close event on its parent window, when closing
// is not prevented, while close() runs, or when no handler is set. A handler answer of true also
// lets the window close.
class QtWindowManagerPlugin::CloseFilter : public QObject {
public:
    CloseFilter(QtWindowManagerPlugin& plugin, QObject* parent)
        : QObject(parent), m_plugin(plugin) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || watched != parent() || !m_plugin.m_preventClose ||
            m_plugin.m_closing || !m_plugin.m_onCloseRequested)
            return QObject::eventFilter(watched, event);
        if (m_plugin.m_onCloseRequested())
            return QObject::eventFilter(watched, event);
        // The window stays; the app decides, and may close it later.
        event->ignore();
        return true;
    }

private:
    QtWindowManagerPlugin& m_plugin;
};

// The QPointer is null when the window has already deleted the filter as its child, so nothing is
// deleted twice.
QtWindowManagerPlugin::~QtWindowManagerPlugin() {
    delete m_closeFilter.data();
}

// A filter is made only while preventing, and made again when the window changed. Turning
// prevention off leaves the filter installed, and the false flag makes it let every event through.
QCoro::Task<> QtWindowManagerPlugin::setPreventClose(bool prevent) {
    m_preventClose = prevent;
    QWidget* w = window();
    if (prevent && w && (!m_closeFilter || m_closeFilter->parent() != w)) {
        delete m_closeFilter.data();
        m_closeFilter = new CloseFilter(*this, w);
        w->installEventFilter(m_closeFilter);
    }
    co_return;
}

void QtWindowManagerPlugin::setCloseRequestedHandler(std::function<bool()> handler) {
    m_onCloseRequested = std::move(handler);
}

QCoro::Task<> QtWindowManagerPlugin::close() {
    if (QWidget* w = window()) {
        // The close event is sent from inside close(): let this one through, and only this one.
        m_closing = true;
        w->close();
        m_closing = false;
    }
    co_return;
}

void registerWindowManagerPlugin(PluginRegistry& registry, std::function<QWidget*()> window) {
    registry.add<WindowManagerPlugin>(QString::fromLatin1(WindowManagerPlugin::registryName),
                                      std::make_shared<QtWindowManagerPlugin>(std::move(window)));
}

// The QPointer answers null once the view is destroyed. window() then finds whichever top-level
// window holds the view at that moment.
void registerWindowManagerPlugin(TrovalezaPluginRegistrarRef registrar) {
    // The view exists once the engine runs; the window that holds it may change.
    QPointer<QWidget> view = static_cast<QWidget*>(
        trovaleza_view_get_native_window(trovaleza_registrar_get_view(registrar)));
    registerWindowManagerPlugin(registryOf(registrar), [view] { return view.data(); });
}

} // namespace trovaleza
