/*
 * Helpers for driving the editor's dialogs in tests. EditorHarness shows a 900×700 window with a
 * child screen widget and loads a booklet into the editor store through AtualizarCordelTotal. From
 * then on it records every event the store receives, tagged with its std::type_index, so tests can
 * filter them with sentOf. Free functions find visible dialogs by title, buttons by text, fields
 * by accessible name and the error label by object name. Running and RunningVoid start a coroutine
 * at construction and let the test work its dialogs before result() or finish() waits up to 5 s
 * and rethrows any exception.
 */
#pragma once

// A stand-in editor screen over the real stores: a window holding the screen widget the
// editor's dialogs open on, the editor store loaded with a given booklet, and every event sent
// to it from then on.

#include "core/utils/password_hash_helper.h"
#include "data/models/cordel_model.h"
#include "logic/bloc/editor_cordel_bloc.h"
#include "presentation/snack_bar.h"
#include "presentation/support/shell_fixture.h"
#include "support/bloc_test_support.h"
#include "support/booklets.h"
#include "support/task_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <vector>

namespace trovaleza::test {

// A booklet with `n` inner pages (numbered 1..n), the pages in `locked` locked, and a password.
inline CordelModel booklet(int n, std::optional<QString> senha = std::nullopt,
                           QList<int> locked = {}) {
    // Page k is locked when k-1 is in `locked`, so `locked` holds zero-based indices: {0} locks
    // page 1.
    const CordelModel c = folheto(n, [&](int k) {
        return pagina(PaginaFields{.numeroPagina = k,
                                   .texto = QStringLiteral("Verso da página %1").arg(k),
                                   .isBloqueada = locked.contains(k - 1)});
    });
    if (!senha)
        return c;
    // Only the hash of the password is stored on the booklet.
    return c.copyWith({.senhaBloqueioHash = PasswordHashHelper::hashPassword(*senha)});
}

struct SentEvent {
    std::type_index type;
    bloc::Bloc<EditorCordelEvent, EditorCordelState>::EventPtr event;
    // Compares against the exact dynamic type that was recorded. Any other type, a derived one
    // included, gives null instead of a wrong cast.
    template <class E> const E* as() const {
        return type == typeid(E) ? static_cast<const E*>(event.get()) : nullptr;
    }
};

struct EditorHarness : ShellFixture {
    QWidget window;
    QWidget* screen = nullptr;
    std::vector<SentEvent> sent;

    explicit EditorHarness(const CordelModel& cordel = booklet(3)) {
        window.resize(900, 700);
        screen = new QWidget(&window);
        screen->resize(window.size());
        window.show();
        // Waits for the store to settle before loading, so the load is not mixed with its start-up
        // work.
        EXPECT_TRUE(waitForIdle(editor()));
        load(cordel);
        // The observer is installed after the first load, so that loading event never appears in
        // `sent`.
        editor().setEventObserver([this](std::type_index type, const auto& event) {
            sent.push_back(SentEvent{type, event});
        });
    }
    // Removes the observer so it cannot push into `sent` after the harness is destroyed.
    ~EditorHarness() { editor().setEventObserver(nullptr); }

    void load(const CordelModel& cordel) {
        editor().add(AtualizarCordelTotal{.cordel = std::make_shared<const CordelModel>(cordel)});
        EXPECT_TRUE(waitForIdle(editor()));
        // Clearing here drops the events of a reload made during a test, so `sent` holds only what
        // the test itself triggered.
        sent.clear();
    }
    CordelPtr cordel() const {
        // Null when the editor is not in the loaded state.
        auto s = const_cast<EditorHarness*>(this)->editor().stateAs<EditorCarregado>();
        return s ? s->cordel : nullptr;
    }
    template <class E> std::vector<const E*> sentOf() const {
        std::vector<const E*> out;
        for (const SentEvent& e : sent)
            if (const E* x = e.as<E>())
                out.push_back(x);
        return out;
    }
};

// The visible dialog with this window title, or null.
template <class D = QDialog> D* visibleDialog(const QString& title) {
    for (QWidget* w : QApplication::allWidgets()) {
        auto* d = qobject_cast<D*>(w);
        if (d && d->isVisible() && d->windowTitle() == title)
            return d;
    }
    return nullptr;
}

template <class D = QDialog> D* waitDialog(const QString& title) {
    D* found = nullptr;
    // Polls for up to 3 s and returns null when no such dialog appears.
    waitUntil([&] { return (found = visibleDialog<D>(title)) != nullptr; }, 3000);
    return found;
}

// No dialog of the editor on screen.
inline bool noDialogShown() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            return false;
    return true;
}

inline QAbstractButton* buttonByText(QWidget* root, const QString& text) {
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

inline void click(QWidget* root, const QString& text) {
    QAbstractButton* b = buttonByText(root, text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    b->click();
}

inline QLineEdit* fieldByName(QWidget* root, const QString& caption) {
    for (auto* f : root->findChildren<QLineEdit*>())
        if (f->accessibleName() == caption)
            return f;
    return nullptr;
}

// The dialog's visible error text ("" when none).
inline QString dialogError(QWidget* dialog) {
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("DialogError"));
    // A label that exists but is hidden counts as no error.
    return label && !label->isHidden() ? label->text() : QString();
}

// A task started now and collected when it ends, while the test drives its dialogs.
template <class T> struct Running {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QCoro::Task<> waiter;
    // collect is given pointers to this object's members, so a Running must stay where it is until
    // the task ends.
    explicit Running(QCoro::Task<T> task)
        : waiter(detail::collect(std::move(task), &value, &error, &done)) {}
    T result() {
        EXPECT_TRUE(waitUntil([&] { return done; }, 5000));
        if (error)
            std::rethrow_exception(error);
        // A task that finished without a value gives T{}.
        return value.value_or(T{});
    }
};

struct RunningVoid {
    std::exception_ptr error;
    bool done = false;
    QCoro::Task<> waiter;
    explicit RunningVoid(QCoro::Task<> task)
        : waiter(detail::collectVoid(std::move(task), &error, &done)) {}
    // Waits up to 5 s, then rethrows any exception the task ended with.
    void finish() {
        EXPECT_TRUE(waitUntil([&] { return done; }, 5000));
        if (error)
            std::rethrow_exception(error);
    }
};

} // namespace trovaleza::test
