#pragma once

// Runs a coroutine's task to its end inside a test, with the Qt event loop turning meanwhile.

#include "support/test_support.h"

#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace trovaleza::test {

namespace detail {
template <class T>
QCoro::Task<> collect(QCoro::Task<T> task, std::optional<T>* value, std::exception_ptr* error,
                      bool* done) {
    try {
        *value = co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline QCoro::Task<> collectVoid(QCoro::Task<> task, std::exception_ptr* error, bool* done) {
    try {
        co_await task;
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}
} // namespace detail

// The task's value, or its exception rethrown. A task still running after `timeoutMs` ends the
// test program: its frame points into this function's locals.
template <class T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 10000) {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto waiter = detail::collect(std::move(task), &value, &error, &done);
    if (!waitUntil([&] { return done; }, timeoutMs))
        qFatal("awaitTask: the task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void awaitTask(QCoro::Task<> task, int timeoutMs = 10000) {
    std::exception_ptr error;
    bool done = false;
    auto waiter = detail::collectVoid(std::move(task), &error, &done);
    if (!waitUntil([&] { return done; }, timeoutMs))
        qFatal("awaitTask: the task did not finish in time");
    if (error)
        std::rethrow_exception(error);
}

} // namespace trovaleza::test
