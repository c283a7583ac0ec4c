#pragma once

// A small event-driven state store ("bloc").
//
// Screens send typed events with add(); the store runs the one handler registered for the event's
// type and the handler publishes new state objects, which every listener receives together
// with the state they replace. States and events define no equality: every published object is
// delivered, even when it looks like the previous one.
//
// Rules the framework guarantees:
//  * add() only posts the event to the store's event loop (in sending order); a handler never
//    runs inside the sender's own step, so state() read right after add() is still the old state.
//    Other states may be published before the handler starts; stateWhenSent() gives a handler the
//    state its sender saw (events sent from another thread: the state when handling starts).
//  * A handler starts as soon as its event is taken from the loop, without waiting for earlier
//    handlers. A plain handler runs to its end before the next event; a coroutine handler
//    (returning QCoro::Task<>) gives way at each co_await and later events run in between.
//  * The event object stays alive until its handler has finished, also across co_awaits.
//  * Handlers, publish() and listeners run on the store's thread (the UI thread). Heavy work goes
//    to the worker pool through runInWorker(), whose function must not touch the store's data:
//    give it copies. If the store is destroyed while a worker runs, the handler is never resumed.
//  * An exception escaping a handler is logged, never swallowed silently.
//
// Events are plain aggregates deriving from an empty base (designated initializers work); the
// handler is chosen by the static type given to add(). States derive from a polymorphic base.
//
// Usage:
//
//   struct CounterEvent {};
//   struct Increment : CounterEvent { int by = 1; };
//   struct LoadFile : CounterEvent { QString path; };
//
//   struct CounterState { virtual ~CounterState() = default; };
//   struct CounterValue final : CounterState {
//       explicit CounterValue(int v) : value(v) {}
//       int value;
//   };
//
//   class CounterBloc : public bloc::Bloc<CounterEvent, CounterState> {
//   public:
//       CounterBloc() : Bloc(std::make_shared<CounterValue>(0)) {
//           on(&CounterBloc::onIncrement);   // the event type is the parameter's type
//           on(&CounterBloc::onLoadFile);
//       }
//   private:
//       void onIncrement(const Increment& e) {
//           auto s = stateAs<CounterValue>();  // nullptr when the state is of another type
//           publish(std::make_shared<CounterValue>(s->value + e.by));
//       }
//       QCoro::Task<> onLoadFile(const LoadFile& e) {
//           const QString path = e.path;      // the worker gets copies, never the store's data
//           try {
//               auto work = runInWorker([path] { return readNumber(path); });
//               int n = co_await work;         // see the GCC note below
//               // back on the UI thread; other events may have been handled meanwhile
//               publish(std::make_shared<CounterValue>(n));
//           } catch (const Error& error) {
//               log::warning(QStringLiteral("Erro ao ler"), error.message());
//           }
//       }
//   };
//
// GCC 12 destroys some temporaries of a co_await expression twice (a lambda's captures, a
// Task's arguments): keep what is awaited in a named local, as above, never
// `co_await runInWorker([...] {...})` or `co_await someTask(args)` in one expression.
//
//   CounterBloc bloc;
//   using P = CounterBloc::StatePtr;
//   bloc.listen(widget, [](const P& previous, const P& next) { ... });  // ends with `widget`
//   bloc.add(Increment{.by = 2});
//   // tests: trovaleza::test::waitForIdle(bloc) (tests/support/bloc_test_support.h) runs the
//   // event loop until no event is queued and no handler is running.

#include "core/log/log.h"

#include <QCoro/QCoroTask>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace trovaleza::bloc {

// Untyped part of every store: the QObject the events are posted to and the pending counter.
class BlocBase : public QObject {
public:
    BlocBase();
    ~BlocBase() override;

    // Events sent but not yet handled, plus handlers that have not finished.
    int pendingCount() const { return m_pending.load(); }
    bool isIdle() const { return pendingCount() == 0; }

protected:
    // Posts `run` to this object's event loop; counts it as pending until finished() is called.
    void post(std::function<void()> run);
    void finished();
    // Writes the log line of an exception that escaped a handler.
    static void logUnhandled(std::exception_ptr error);

    // Awaitable result of runInWorker(): resumes the handler on the store's thread.
    template <typename R> class WorkerAwaiter;

    // Runs `fn` on the worker pool; `co_await` it inside a handler. Returns fn's result or
    // rethrows its exception on the store's thread.
    template <typename F> auto runInWorker(F fn) {
        using R = std::invoke_result_t<F>;
        return WorkerAwaiter<R>(this, std::move(fn));
    }

private:
    std::atomic<int> m_pending{0};
};

template <typename R> class BlocBase::WorkerAwaiter {
    struct Outcome {
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
        std::exception_ptr error;
    };

public:
    template <typename F> WorkerAwaiter(QObject* context, F fn) : m_context(context) {
        m_future = QtConcurrent::run([fn = std::move(fn)]() mutable {
            Outcome out;
            try {
                if constexpr (std::is_void_v<R>) {
                    fn();
                    out.value = true;
                } else {
                    out.value.emplace(fn());
                }
            } catch (...) {
                out.error = std::current_exception();
            }
            return out;
        });
    }

    bool await_ready() const noexcept { return m_future.isFinished(); }

    void await_suspend(std::coroutine_handle<> handle) {
        // The watcher belongs to the store: when the store goes away first, so does the
        // connection, and the handler is not resumed into a destroyed object.
        auto* watcher = new QFutureWatcher<Outcome>(m_context);
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, handle] {
            watcher->deleteLater();
            handle.resume();
        });
        watcher->setFuture(m_future);
    }

    R await_resume() {
        Outcome out = m_future.result();
        if (out.error)
            std::rethrow_exception(out.error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*out.value);
    }

private:
    QObject* m_context;
    QFuture<Outcome> m_future;
};

template <typename EventBase, typename StateBase> class Bloc : public BlocBase {
public:
    using StatePtr = std::shared_ptr<const StateBase>;
    using EventPtr = std::shared_ptr<const EventBase>;
    using Listener = std::function<void(const StatePtr& previous, const StatePtr& next)>;
    using ListenerId = quint64;

    explicit Bloc(StatePtr initial) : m_state(std::move(initial)) {}
    // A context that goes while the store itself is being destroyed (the store, or one of its
    // children) must not reach unlisten() on what is left of it.
    ~Bloc() override {
        for (const auto& e : m_listeners)
            QObject::disconnect(e->link);
    }

    const StatePtr& state() const { return m_state; }

    // The current state as `S`, or nullptr when it is of another type.
    template <typename S> std::shared_ptr<const S> stateAs() const {
        return std::dynamic_pointer_cast<const S>(m_state);
    }

    // Sends an event; it is handled later on the store's event loop, in sending order. Any thread.
    template <typename E>
    requires std::is_base_of_v<EventBase, std::decay_t<E>>
    void add(E&& event) {
        using T = std::decay_t<E>;
        EventPtr stored = std::make_shared<const T>(std::forward<E>(event));
        // What the sender could read when it sent the event; from another thread the store's
        // state cannot be read safely, and the handler's start stands in for it.
        StatePtr sent = QThread::currentThread() == thread() ? m_state : nullptr;
        if (m_eventObserver)
            m_eventObserver(std::type_index(typeid(T)), stored);
        post([this, stored = std::move(stored), sent = std::move(sent)] {
            // Saved and restored: a nested event loop may dispatch other events meanwhile.
            StatePtr outer = std::exchange(m_stateWhenSent, sent ? sent : m_state);
            dispatch(std::type_index(typeid(T)), stored);
            m_stateWhenSent = std::move(outer);
        });
    }

    // Tests: sees every event as add() takes it, in the sender's step, before it is queued (the
    // handler still runs). Set it before events are sent from other threads.
    using EventObserver = std::function<void(std::type_index type, const EventPtr& event)>;
    void setEventObserver(EventObserver observer) { m_eventObserver = std::move(observer); }

    // Calls `fn` with (previous, new) state for every state published from now on.
    ListenerId listen(Listener fn) {
        const ListenerId id = ++m_lastListenerId;
        m_listeners.push_back(
            std::make_shared<Entry>(Entry{id, std::move(fn), {}, false, true, {}}));
        return id;
    }
    // As above, and stops on its own when `context` is destroyed.
    ListenerId listen(QObject* context, Listener fn) {
        const ListenerId id = ++m_lastListenerId;
        auto entry = std::make_shared<Entry>(Entry{id, std::move(fn), context, true, true, {}});
        entry->link =
            QObject::connect(context, &QObject::destroyed, this, [this, id] { unlisten(id); });
        m_listeners.push_back(std::move(entry));
        return id;
    }
    void unlisten(ListenerId id) {
        std::erase_if(m_listeners, [id](const std::shared_ptr<Entry>& e) {
            if (e->id != id)
                return false;
            e->active = false; // it may be running right now: keep the function alive
            QObject::disconnect(e->link);
            return true;
        });
    }

protected:
    // Registers the handler of event type E: `void(const E&)` or `QCoro::Task<>(const E&)`.
    template <typename E, typename F> void onEvent(F handler) {
        static_assert(std::is_base_of_v<EventBase, E>);
        using R = std::invoke_result_t<F&, const E&>;
        static_assert(std::is_void_v<R> || std::is_same_v<R, QCoro::Task<>>,
                      "a handler returns void or QCoro::Task<>");
        m_handlers[std::type_index(typeid(E))] =
            [this, handler = std::move(handler)](const EventPtr& event) mutable {
                const E& typed = static_cast<const E&>(*event);
                if constexpr (std::is_void_v<R>) {
                    try {
                        handler(typed);
                    } catch (...) {
                        logUnhandled(std::current_exception());
                    }
                    finished();
                } else {
                    runTask(event, handler(typed));
                }
            };
    }
    // Registers a member function of the derived store; the event type is its parameter's.
    template <typename Self, typename E, typename R> void on(R (Self::*method)(const E&)) {
        Self* self = static_cast<Self*>(this);
        onEvent<E>([self, method](const E& e) { return (self->*method)(e); });
    }

    // The state current when the event being handled was sent, which may be older than state():
    // states published between sending and handling. Valid in a handler until its first co_await.
    const StatePtr& stateWhenSent() const { return m_stateWhenSent; }

    // Makes `next` the current state and delivers it to every listener with the state it replaces.
    void publish(StatePtr next) {
        Q_ASSERT(QThread::currentThread() == thread());
        StatePtr previous = std::exchange(m_state, std::move(next));
        const StatePtr current = m_state;
        // A listener may add or remove listeners: deliver to the ones registered now.
        const auto snapshot = m_listeners;
        for (const auto& entry : snapshot) {
            if (!entry->active || (entry->hasContext && !entry->context))
                continue;
            entry->fn(previous, current);
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
        QPointer<QObject> context;
        bool hasContext;
        bool active;
        QMetaObject::Connection link; // to the context's destroyed()
    };

    void dispatch(std::type_index type, const EventPtr& event) {
        auto it = m_handlers.find(type);
        if (it == m_handlers.end()) {
            log::warning(QStringLiteral("Nenhum tratador registrado para o evento"),
                         QString::fromLatin1(type.name()));
            finished();
            return;
        }
        it->second(event);
    }

    // Owns the event until the handler's coroutine ends; the coroutine frame frees itself.
    // A handler may end after its store is gone (when it checks for that itself): nothing of
    // the store is touched then.
    QCoro::Task<> runTask(EventPtr event, QCoro::Task<> task) {
        const QPointer<BlocBase> self(this);
        try {
            co_await std::move(task);
        } catch (...) {
            logUnhandled(std::current_exception());
        }
        if (self)
            finished();
        (void)event;
    }

    StatePtr m_state;
    StatePtr m_stateWhenSent;
    std::unordered_map<std::type_index, std::function<void(const EventPtr&)>> m_handlers;
    std::vector<std::shared_ptr<Entry>> m_listeners;
    ListenerId m_lastListenerId = 0;
    EventObserver m_eventObserver;
};

} // namespace trovaleza::bloc
