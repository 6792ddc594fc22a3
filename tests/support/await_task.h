/*
 * Blocks the caller until a QCoro task ends. A wrapper coroutine awaits the task, stores its value
 * or exception, sets done and quits a local event loop. awaitTask chooses the void or valued
 * wrapper at compile time, enters the loop only if the task has not already finished, then
 * rethrows or returns the stored value.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to completion in a nested event loop and gives its result, rethrowing what the task
// threw. (QCoro::waitFor never returns when the task throws.)
namespace test_support {

template <typename T>
QCoro::Task<> drive(QCoro::Task<T> task, QEventLoop& loop, bool& done, std::optional<T>& result,
                    std::exception_ptr& error) {
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    // A task that finishes without suspending ends here before exec() is called, so quit() alone
    // would be lost; awaitTask checks done instead.
    done = true;
    loop.quit();
}

inline QCoro::Task<> driveVoid(QCoro::Task<> task, QEventLoop& loop, bool& done,
                               std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

}  // namespace test_support

template <typename T>
T awaitTask(QCoro::Task<T> task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        test_support::driveVoid(std::move(task), loop, done, error);
        if (!done) {
            loop.exec();
        }
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<T> result;
        test_support::drive(std::move(task), loop, done, result, error);
        if (!done) {
            loop.exec();
        }
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*result);
    }
}
