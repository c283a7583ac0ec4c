/*
 * Exercises bloc::Bloc through TestBloc, a small subclass whose handlers build up a Text state by
 * appending. Tests send events with add, wait with the support helpers until the store is idle,
 * then check the state, the listener calls, the thread the handlers ran on and the log captured by
 * log::Capture. A Gate holds a worker job until release, so a test can watch a handler suspended
 * in co_await while later events run. Errors from handlers and workers end up either as a Failed
 * state or as log lines.
 */
#include "logic/bloc/bloc.h"

#include "core/errors/errors.h"
#include "core/log/log.h"
#include "support/bloc_test_support.h"
#include "support/gate.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

namespace trovaleza {
namespace {

using test::Gate;

// Every event derives from this empty base so add accepts them all; Unhandled gets no on()
// registration and drives the missing-handler log.
struct TestEvent {};
struct Append : TestEvent {
    QString text;
};
struct AppendLater : TestEvent {
    std::shared_ptr<Gate> gate;
    QString text;
    bool fail = false;
};
struct Throw : TestEvent {};
struct RecordSent : TestEvent {};
struct Unhandled : TestEvent {};

// The virtual destructor makes states polymorphic, which dynamic_pointer_cast and stateAs need to
// tell Text from Failed.
struct TestState {
    virtual ~TestState() = default;
};
struct Text final : TestState {
    explicit Text(QString t) : text(std::move(t)) {}
    QString text;
};
struct Failed final : TestState {
    explicit Failed(QString m) : message(std::move(m)) {}
    QString message;
};

class TestBloc : public bloc::Bloc<TestEvent, TestState> {
public:
    TestBloc() : Bloc(std::make_shared<Text>(QString())) {
        on(&TestBloc::onAppend);
        on(&TestBloc::onAppendLater);
        on(&TestBloc::onThrow);
        on(&TestBloc::onRecordSent);
    }
    QString text() const {
        auto t = stateAs<Text>();
        // A Failed state gives "<not text>", so text comparisons fail visibly rather than
        // dereferencing null.
        return t ? t->text : QStringLiteral("<not text>");
    }

    // Held by shared_ptr so the flag outlives the store; the destruction test keeps its own copy
    // and reads it after reset.
    std::shared_ptr<bool> resumed = std::make_shared<bool>(false);
    bool resumedOnOwnThread = false;
    // For each RecordSent: (text when it was sent, text when it was handled).
    std::vector<std::pair<QString, QString>> recorded;

private:
    // Reads the state when the handler runs, not when the event was sent: state "ab" plus text "c"
    // publishes "abc".
    void onAppend(const Append& e) { publish(std::make_shared<Text>(text() + e.text)); }

    QCoro::Task<> onAppendLater(const AppendLater& e) {
        // Copied into locals before the first suspension; the worker lambda captures only these,
        // so it never touches the event or the store.
        auto gate = e.gate;
        const bool fail = e.fail;
        auto resumedFlag = resumed;
        try {
            auto work = runInWorker([gate, fail] {
                gate->wait();
                if (fail)
                    throw Error(QStringLiteral("falhou no trabalhador"));
                return QStringLiteral("w");
            });
            // An exception thrown in the worker is rethrown here and lands in the catch below as a
            // Failed state.
            const QString fromWorker = co_await work;
            *resumedFlag = true;
            resumedOnOwnThread = QThread::currentThread() == thread();
            // The event must still be alive after the wait; the state is read now, not before.
            publish(std::make_shared<Text>(text() + fromWorker + e.text));
        } catch (const Error& error) {
            *resumedFlag = true;
            publish(std::make_shared<Failed>(error.message()));
        }
    }

    // Lets the exception escape the handler, so the store itself has to log it and carry on.
    void onThrow(const Throw&) { throw Error(QStringLiteral("quebrou")); }

    void onRecordSent(const RecordSent&) {
        auto sent = std::dynamic_pointer_cast<const Text>(stateWhenSent());
        recorded.emplace_back(sent ? sent->text : QStringLiteral("<none>"), text());
    }
};

TEST(BlocTest, SendingOnlyPostsAndEventsAreHandledInOrder) {
    TestBloc bloc;
    // Four events are queued; "abcd" after idle shows they ran in the order sent.
    for (const char* piece : {"a", "b", "c", "d"})
        bloc.add(Append{.text = QString::fromLatin1(piece)});
    EXPECT_EQ(bloc.text(), QString()); // nothing ran inside the sender's step
    EXPECT_FALSE(bloc.isIdle());
    ASSERT_TRUE(test::waitForIdle(bloc));
    EXPECT_EQ(bloc.text(), QStringLiteral("abcd"));
}

TEST(BlocTest, ListenersGetPreviousAndNewStateEvenWhenContentsAreEqual) {
    TestBloc bloc;
    std::vector<std::pair<QString, QString>> seen;
    std::vector<const TestState*> objects;
    bloc.listen([&](const TestBloc::StatePtr& previous, const TestBloc::StatePtr& next) {
        auto p = std::dynamic_pointer_cast<const Text>(previous);
        auto n = std::dynamic_pointer_cast<const Text>(next);
        seen.emplace_back(p->text, n->text);
        objects.push_back(next.get());
    });
    bloc.add(Append{.text = QStringLiteral("x")});
    // Publishing a new object with the same text still notifies listeners, which objects[0] !=
    // objects[1] checks.
    bloc.add(Append{.text = QString()}); // same contents, still a new state
    ASSERT_TRUE(test::waitForIdle(bloc));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(QString(), QStringLiteral("x")));
    EXPECT_EQ(seen[1], std::make_pair(QStringLiteral("x"), QStringLiteral("x")));
    EXPECT_NE(objects[0], objects[1]);
}

TEST(BlocTest, ListenerWithContextStopsWhenContextIsDestroyedAndMayUnlistenItself) {
    TestBloc bloc;
    int withContext = 0;
    int once = 0;
    auto context = std::make_unique<QObject>();
    bloc.listen(context.get(), [&](const auto&, const auto&) { ++withContext; });
    TestBloc::ListenerId id = 0;
    id = bloc.listen([&](const auto&, const auto&) {
        ++once;
        // Unlistening from inside its own call must be allowed; after two events both counters
        // stay at 1.
        bloc.unlisten(id);
    });
    bloc.add(Append{.text = QStringLiteral("1")});
    ASSERT_TRUE(test::waitForIdle(bloc));
    context.reset();
    bloc.add(Append{.text = QStringLiteral("2")});
    ASSERT_TRUE(test::waitForIdle(bloc));
    EXPECT_EQ(withContext, 1);
    EXPECT_EQ(once, 1);
}

// The sanitizer build checks that nothing reaches the half-destroyed store.
TEST(BlocTest, AStoreGoingAwayWithListenersOnItselfAndItsChildrenIsClean) {
    int calls = 0;
    {
        auto bloc = std::make_unique<TestBloc>();
        auto* child = new QObject(bloc.get());
        bloc->listen(bloc.get(), [&](const auto&, const auto&) { ++calls; });
        bloc->listen(child, [&](const auto&, const auto&) { ++calls; });
        bloc->add(Append{.text = QStringLiteral("1")});
        ASSERT_TRUE(test::waitForIdle(*bloc));
    }
    // One call per listener for "1"; the child is deleted with its QObject parent as the store
    // goes away.
    EXPECT_EQ(calls, 2);
}

TEST(BlocTest, WaitingHandlerLetsLaterEventsRunAndResumesOnTheStoreThread) {
    TestBloc bloc;
    auto gate = std::make_shared<Gate>();
    bloc.add(AppendLater{.gate = gate, .text = QStringLiteral("L")});
    bloc.add(Append{.text = QStringLiteral("a")});
    // "a" is applied while AppendLater waits at the gate; after release the handler reads "a" and
    // appends "w" and "L", giving "awL".
    ASSERT_TRUE(test::waitUntil([&] { return bloc.text() == QStringLiteral("a"); }));
    EXPECT_FALSE(bloc.isIdle()); // the waiting handler is still pending
    EXPECT_EQ(bloc.pendingCount(), 1);
    gate->release();
    ASSERT_TRUE(test::waitForIdle(bloc));
    EXPECT_EQ(bloc.text(), QStringLiteral("awL"));
    EXPECT_TRUE(bloc.resumedOnOwnThread);
}

TEST(BlocTest, WorkerExceptionIsRethrownInTheHandler) {
    TestBloc bloc;
    auto gate = std::make_shared<Gate>();
    // Released before sending, so the worker runs and throws without waiting.
    gate->release();
    bloc.add(AppendLater{.gate = gate, .text = QString(), .fail = true});
    ASSERT_TRUE(test::waitForIdle(bloc));
    auto failed = bloc.stateAs<Failed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, QStringLiteral("falhou no trabalhador"));
}

TEST(BlocTest, EscapedExceptionAndUnknownEventAreLoggedAndDoNotStallTheStore) {
    TestBloc bloc;
    log::Capture capture;
    bloc.add(Throw{});
    bloc.add(Unhandled{});
    bloc.add(Append{.text = QStringLiteral("ok")});
    ASSERT_TRUE(test::waitForIdle(bloc));
    EXPECT_TRUE(capture.contains(QStringLiteral("Erro não tratado em um evento: quebrou")));
    EXPECT_TRUE(capture.contains(QStringLiteral("Nenhum tratador registrado para o evento")));
    // Both failures are only logged; the Append after them still gives "ok".
    EXPECT_EQ(bloc.text(), QStringLiteral("ok"));
}

TEST(BlocTest, EventSentFromAnotherThreadIsHandledOnTheStoreThread) {
    TestBloc bloc;
    QThread* handlerThread = nullptr;
    bloc.listen([&](const auto&, const auto&) { handlerThread = QThread::currentThread(); });
    std::thread sender([&] { bloc.add(Append{.text = QStringLiteral("t")}); });
    sender.join();
    ASSERT_TRUE(test::waitForIdle(bloc));
    EXPECT_EQ(bloc.text(), QStringLiteral("t"));
    EXPECT_EQ(handlerThread, QCoreApplication::instance()->thread());
}

TEST(BlocTest, HandlerSeesTheStateItsSenderSawEvenWhenANewerOneWasPublished) {
    TestBloc bloc;
    bloc.add(Append{.text = QStringLiteral("a")});
    bloc.add(RecordSent{}); // sent before "a" was published, handled after
    ASSERT_TRUE(test::waitForIdle(bloc));
    bloc.add(RecordSent{});
    ASSERT_TRUE(test::waitForIdle(bloc));
    // From another thread the state cannot be read at sending: the handler's start stands in.
    bloc.add(Append{.text = QStringLiteral("b")});
    std::thread sender([&] { bloc.add(RecordSent{}); });
    sender.join();
    ASSERT_TRUE(test::waitForIdle(bloc));
    using P = std::pair<QString, QString>;
    // First RecordSent was queued while the state was empty and handled after "a"; the second sees
    // "a" both times; the third, sent from another thread after "b" was queued, records "ab"
    // twice.
    EXPECT_EQ(bloc.recorded, (std::vector<P>{P{"", "a"}, P{"a", "a"}, P{"ab", "ab"}}));
}

TEST(BlocTest, StoreDestroyedWhileWorkerRunsNeverResumesTheHandler) {
    auto bloc = std::make_unique<TestBloc>();
    auto resumed = bloc->resumed;
    auto gate = std::make_shared<Gate>();
    bloc->add(AppendLater{.gate = gate, .text = QStringLiteral("L")});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->pendingCount() == 1; }));
    {
        log::Capture capture; // the destructor reports the pending handler
        bloc.reset();
        EXPECT_TRUE(capture.contains(QStringLiteral("Estado encerrado com eventos pendentes")));
    }
    gate->release();
    // Waits for the pool job to finish, then runs two event-loop passes so any posted continuation
    // gets its chance to run before resumed is checked.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(*resumed);
}

} // namespace
} // namespace trovaleza
