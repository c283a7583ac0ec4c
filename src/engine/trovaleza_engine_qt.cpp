// The embedding interface over Qt: the engine is the running QApplication, the view a QWidget the
// app library fills, and a frame is one pass of the event loop after the view got its content.

#include "trovaleza_engine.h"

#include "platform/plugin_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLibrary>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Shared between the engine and anyone holding the messenger. `engine` is cleared under `mutex`
// when the engine dies, and `references` decides when the messenger itself is freed.
struct TrovalezaMessenger_ {
    TrovalezaEngine_* engine = nullptr;
    // Starts at 1 for the engine's own reference, which the engine's destructor gives back.
    std::atomic<int> references{1};
    std::recursive_mutex mutex;
};

// One per delivered message: it carries the sender's reply callback until
// `trovaleza_messenger_send_response` calls it and deletes this object.
struct TrovalezaMessageResponse_ {
    TrovalezaReplyCallback reply = nullptr;
    void* userData = nullptr;
};

// Kept by the engine in `registrars` under its name, so asking again for the same name returns the
// same object.
struct TrovalezaPluginRegistrar_ {
    TrovalezaEngine_* engine = nullptr;
    std::string name;
};

struct TrovalezaView_ {
    // A QPointer, so it reads null once the widget has been deleted by anyone.
    // `trovaleza_view_controller_get_view` and the redraw and font calls test it for that reason.
    QPointer<QWidget> widget;
};

struct TrovalezaEngine_ {
    std::string assetsPath;
    std::string icuDataPath;
    std::string libraryPath;
    std::string entryPoint;
    std::vector<std::string> arguments;
    // C-style view of `arguments` with a trailing nullptr. Its pointers stay valid only while
    // `arguments` is not changed.
    std::vector<const char*> argv;

    trovaleza::PluginRegistry registry;
    std::map<std::string, std::unique_ptr<TrovalezaPluginRegistrar_>> registrars;
    TrovalezaMessenger_* messenger = nullptr;
    struct Receiver {
        TrovalezaMessageCallback callback = nullptr;
        void* userData = nullptr;
    };
    // Channel name to receiver. It is read and written only under the messenger's mutex.
    std::map<std::string, Receiver> channels;

    // Points into the owning view controller; null before a controller exists and after it is
    // destroyed.
    TrovalezaView_* view = nullptr;
    TrovalezaNextFrameCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;
    // Stops a second timer from being queued while one frame is already pending.
    bool frameScheduled = false;

    ~TrovalezaEngine_() {
        {
            // Detaching under the lock means a sender holding the mutex never sees a
            // half-destroyed engine. Later calls through outstanding messenger references then
            // fail or return early.
            std::lock_guard lock(messenger->mutex);
            messenger->engine = nullptr;
        }
        trovaleza_messenger_release(messenger);
    }

    void scheduleFrame();
    void drawFrame();
};

// The controller owns the engine. `view` is embedded here, and `engine->view` points at it.
struct TrovalezaViewController_ {
    std::unique_ptr<TrovalezaEngine_> engine;
    TrovalezaView_ view;
};

namespace {

// The engine's view: it tells the engine when the app puts a widget into it.
class EngineView final : public QWidget {
public:
    explicit EngineView(TrovalezaEngine_* engine) : m_engine(engine) {
        setObjectName(QStringLiteral("TrovalezaEngineView"));
    }

protected:
    // Only widget children count as content. Other object children never start a frame.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ChildAdded &&
            static_cast<QChildEvent*>(event)->child()->isWidgetType())
            QTimer::singleShot(0, this, [engine = m_engine] { engine->scheduleFrame(); });
        return QWidget::event(event);
    }

private:
    TrovalezaEngine_* m_engine;
};

bool hasContent(const QWidget* view) {
    // Only direct children are checked: the app's root widget is what makes the view non-empty.
    return !view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Relative paths are taken from the executable's folder, whatever the working folder.
std::string absolutePath(const char* path) {
    // Null or empty input gives an empty text, so an absent `icu_data_path` stays empty.
    if (!path || !*path)
        return {};
    const QString text = QString::fromUtf8(path);
    if (QDir::isAbsolutePath(text))
        return path;
    // For example, "data/app.so" with the executable in /opt/t gives "/opt/t/data/app.so". An
    // absolute path is returned unchanged.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(text).toStdString();
}

} // namespace

void TrovalezaEngine_::scheduleFrame() {
    // Does nothing when no callback waits, a frame is already queued, or the view is gone or has
    // no child widget yet. The call from the entry lambda or from `EngineView` then retries once
    // content exists.
    if (!nextFrame || frameScheduled || !view || !view->widget || !hasContent(view->widget))
        return;
    frameScheduled = true;
    // A hidden widget never paints, so the frame is the content in place plus one pass of the
    // event loop, in which the pending layout and polish events run.
    QTimer::singleShot(0, view->widget, [this] { drawFrame(); });
}

void TrovalezaEngine_::drawFrame() {
    // The callback and its data are taken and cleared before the call. The callback may then set a
    // new one without it being wiped, and each callback fires at most once.
    frameScheduled = false;
    const TrovalezaNextFrameCallback callback = nextFrame;
    void* const data = nextFrameData;
    nextFrame = nullptr;
    nextFrameData = nullptr;
    if (callback)
        callback(data);
}

extern "C" {

TrovalezaEngineRef trovaleza_engine_create(const TrovalezaEngineProject* project) {
    // A QCoreApplication must already exist, since paths are resolved against its executable
    // folder. A struct_size smaller than this header's struct is refused.
    if (!project || project->struct_size < sizeof(TrovalezaEngineProject) ||
        !QCoreApplication::instance() || !project->app_library_path || project->entry_argc < 0 ||
        (project->entry_argc > 0 && !project->entry_argv))
        return nullptr;
    auto engine = std::make_unique<TrovalezaEngine_>();
    engine->messenger = new TrovalezaMessenger_;
    engine->messenger->engine = engine.get();
    engine->assetsPath = absolutePath(project->assets_path);
    engine->icuDataPath = absolutePath(project->icu_data_path);
    engine->libraryPath = absolutePath(project->app_library_path);
    engine->entryPoint = project->entry_point ? project->entry_point : TROVALEZA_APP_ENTRY_SYMBOL;
    // Null entries become empty texts. `argv` is filled in a second loop, after `arguments` has
    // stopped growing, so no reallocation moves the strings it points to.
    for (int i = 0; i < project->entry_argc; ++i)
        engine->arguments.emplace_back(project->entry_argv[i] ? project->entry_argv[i] : "");
    for (const std::string& argument : engine->arguments)
        engine->argv.push_back(argument.c_str());
    // Terminator only; the entry receives `arguments.size()`, which excludes it.
    engine->argv.push_back(nullptr);
    return engine.release();
}

bool trovaleza_engine_destroy(TrovalezaEngineRef engine) {
    // An engine attached to a view controller is refused here. The controller destroys it instead.
    if (!engine || engine->view)
        return false;
    delete engine;
    return true;
}

TrovalezaMessengerRef trovaleza_engine_get_messenger(TrovalezaEngineRef engine) {
    return engine ? engine->messenger : nullptr;
}

TrovalezaViewControllerRef trovaleza_view_controller_create(int width, int height,
                                                            TrovalezaEngineRef engine) {
    if (!engine)
        return nullptr;
    // From here the engine is owned, so every early return below destroys it, as the header
    // promises.
    std::unique_ptr<TrovalezaEngine_> owned(engine);
    QLibrary library(QString::fromStdString(owned->libraryPath));
    // Stays loaded for the life of the process: the app's objects may outlive the view.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    // `resolve` loads the library itself. The library stays loaded even when the size check below
    // fails.
    auto entry = reinterpret_cast<TrovalezaAppEntryFn>(library.resolve(owned->entryPoint.c_str()));
    // Library resolution is checked before the size, so an invalid size is only reported when the
    // entry point was found.
    if (!entry || width <= 0 || height <= 0) {
        if (!entry)
            std::cerr << "Could not load the app library " << owned->libraryPath << ": "
                      << library.errorString().toStdString() << '\n';
        else
            std::cerr << "Invalid view size " << width << "x" << height << '\n';
        std::cerr << "Failed to create view controller." << std::endl;
        return nullptr;
    }

    auto controller = std::make_unique<TrovalezaViewController_>();
    auto* widget = new EngineView(owned.get());
    widget->resize(width, height);
    controller->view.widget = widget;
    // Set before the entry runs, so registrars queried by the app already see the view.
    owned->view = &controller->view;
    controller->engine = std::move(owned);

    // The entry runs from the event loop, once the host has registered its plug-ins.
    TrovalezaEngine_* e = controller->engine.get();
    // Tied to the widget: if the widget is deleted before the event loop runs, the entry never
    // runs. `e->argv` stays valid because the controller keeps the engine alive.
    QTimer::singleShot(0, widget, [e, entry, widget] {
        entry(int(e->arguments.size()), e->argv.data(), &e->registry, widget);
        // Covers an app that added its root widget synchronously inside the entry.
        e->scheduleFrame();
    });
    return controller.release();
}

void trovaleza_view_controller_destroy(TrovalezaViewControllerRef controller) {
    if (!controller)
        return;
    // The app's widgets go first, then the plug-ins they used.
    delete controller->view.widget.data();
    // Cleared before the engine is deleted with the controller, so nothing between these steps
    // reads a dangling view.
    controller->engine->view = nullptr;
    delete controller;
}

TrovalezaEngineRef trovaleza_view_controller_get_engine(TrovalezaViewControllerRef controller) {
    return controller ? controller->engine.get() : nullptr;
}

TrovalezaViewRef trovaleza_view_controller_get_view(TrovalezaViewControllerRef controller) {
    // Null once the widget has been deleted elsewhere, even though the controller still exists.
    return controller && controller->view.widget ? &controller->view : nullptr;
}

void* trovaleza_view_get_native_window(TrovalezaViewRef view) {
    return view ? static_cast<QWidget*>(view->widget.data()) : nullptr;
}

void trovaleza_view_controller_force_redraw(TrovalezaViewControllerRef controller) {
    if (!controller || !controller->view.widget)
        return;
    // `update` queues a repaint. `scheduleFrame` is what actually delivers the next-frame
    // callback.
    controller->view.widget->update();
    controller->engine->scheduleFrame();
}

// Always false and leaves `*result` untouched.
bool trovaleza_view_controller_offer_window_message(TrovalezaViewControllerRef, void*, unsigned int,
                                                    uintptr_t, intptr_t, intptr_t*) {
    // Qt receives the window system's events itself.
    return false;
}

TrovalezaPluginRegistrarRef trovaleza_engine_get_registrar(TrovalezaEngineRef engine,
                                                           const char* plugin_name) {
    if (!engine || !plugin_name)
        return nullptr;
    // `operator[]` inserts an empty pointer for a new name, which is then filled. The registrar is
    // heap-held, so returned pointers survive later insertions.
    auto& registrar = engine->registrars[plugin_name];
    if (!registrar)
        registrar.reset(new TrovalezaPluginRegistrar_{engine, plugin_name});
    return registrar.get();
}

const char* trovaleza_registrar_get_name(TrovalezaPluginRegistrarRef registrar) {
    return registrar ? registrar->name.c_str() : nullptr;
}

void* trovaleza_registrar_get_registry(TrovalezaPluginRegistrarRef registrar) {
    return registrar ? &registrar->engine->registry : nullptr;
}

TrovalezaViewRef trovaleza_registrar_get_view(TrovalezaPluginRegistrarRef registrar) {
    return registrar ? registrar->engine->view : nullptr;
}

TrovalezaMessengerRef trovaleza_registrar_get_messenger(TrovalezaPluginRegistrarRef registrar) {
    return registrar ? registrar->engine->messenger : nullptr;
}

void trovaleza_engine_set_next_frame_callback(TrovalezaEngineRef engine,
                                              TrovalezaNextFrameCallback callback,
                                              void* user_data) {
    if (!engine)
        return;
    // Only stores the callback; nothing is scheduled until content arrives or a redraw is forced.
    // A frame already queued delivers whichever callback is set when it runs.
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

void trovaleza_engine_reload_system_fonts(TrovalezaEngineRef engine) {
    if (!engine || !engine->view || !engine->view->widget)
        return;
    // The same event object is sent synchronously to the view and then to every descendant, since
    // `findChildren` searches recursively by default.
    QEvent changed(QEvent::ApplicationFontChange);
    QCoreApplication::sendEvent(engine->view->widget, &changed);
    for (QWidget* child : engine->view->widget->findChildren<QWidget*>())
        QCoreApplication::sendEvent(child, &changed);
}

unsigned int trovaleza_monitor_get_dpi(void* monitor) {
    // The monitor is taken as a QScreen*. With no monitor and no GUI application, there is no
    // screen.
    const QScreen* screen = monitor ? static_cast<const QScreen*>(monitor)
                                    : (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                           ? QGuiApplication::primaryScreen()
                                           : nullptr);
    if (!screen)
        return 96;
    // Physical DPI, for example logical 96 at device pixel ratio 1.5 gives 144. Without a screen
    // the result is 96.
    return unsigned(qRound(screen->logicalDotsPerInch() * screen->devicePixelRatio()));
}

void trovaleza_engine_resync_output_streams(void) {
    // Pending C and C++ buffered output is flushed before synchronisation of the C++ streams with
    // stdio is turned back on.
    std::fflush(stdout);
    std::fflush(stderr);
    std::cout.flush();
    std::cerr.flush();
    std::ios::sync_with_stdio(true);
}

bool trovaleza_messenger_send(TrovalezaMessengerRef messenger, const char* channel,
                              const uint8_t* message, size_t message_size) {
    // Same path without a reply: the response still exists, and the receiver must still answer it
    // once so it is freed.
    return trovaleza_messenger_send_with_reply(messenger, channel, message, message_size, nullptr,
                                               nullptr);
}

bool trovaleza_messenger_send_with_reply(TrovalezaMessengerRef messenger, const char* channel,
                                         const uint8_t* message, size_t message_size,
                                         TrovalezaReplyCallback reply, void* user_data) {
    if (!messenger || !channel)
        return false;
    // The receiver is copied under the lock and called after it is released. A receiver removed
    // meanwhile may still get this one message.
    TrovalezaEngine_::Receiver receiver;
    {
        std::lock_guard lock(messenger->mutex);
        if (!messenger->engine)
            return false;
        const auto it = messenger->engine->channels.find(channel);
        if (it != messenger->engine->channels.end())
            receiver = it->second;
    }
    if (!receiver.callback) {
        // Nobody listens: the sender learns it from an empty answer.
        if (reply)
            reply(nullptr, 0, user_data);
        return true;
    }
    // Freed only by `trovaleza_messenger_send_response`.
    auto* response = new TrovalezaMessageResponse_{reply, user_data};
    const TrovalezaMessage delivered{sizeof(TrovalezaMessage), channel, message, message_size,
                                     response};
    receiver.callback(messenger, &delivered, receiver.userData);
    return true;
}

void trovaleza_messenger_send_response(TrovalezaMessengerRef, TrovalezaMessageResponseRef response,
                                       const uint8_t* data, size_t data_size) {
    if (!response)
        return;
    // Null when the message came through `trovaleza_messenger_send`; the response is still
    // deleted.
    if (response->reply)
        response->reply(data, data_size, response->userData);
    delete response;
}

void trovaleza_messenger_set_callback(TrovalezaMessengerRef messenger, const char* channel,
                                      TrovalezaMessageCallback callback, void* user_data) {
    if (!messenger || !channel)
        return;
    std::lock_guard lock(messenger->mutex);
    if (!messenger->engine)
        return;
    if (callback)
        messenger->engine->channels[channel] = {callback, user_data};
    else
        messenger->engine->channels.erase(channel);
}

void trovaleza_messenger_lock(TrovalezaMessengerRef messenger) {
    // Recursive mutex, so the same thread may still call `set_callback` or `send` while holding
    // it.
    if (messenger)
        messenger->mutex.lock();
}

void trovaleza_messenger_unlock(TrovalezaMessengerRef messenger) {
    if (messenger)
        messenger->mutex.unlock();
}

TrovalezaMessengerRef trovaleza_messenger_add_ref(TrovalezaMessengerRef messenger) {
    if (messenger)
        ++messenger->references;
    return messenger;
}

void trovaleza_messenger_release(TrovalezaMessengerRef messenger) {
    // The last release, whether by the engine or by an outside holder, frees the messenger.
    if (messenger && --messenger->references == 0)
        delete messenger;
}

bool trovaleza_messenger_is_available(TrovalezaMessengerRef messenger) {
    if (!messenger)
        return false;
    std::lock_guard lock(messenger->mutex);
    return messenger->engine != nullptr;
}

} // extern "C"
