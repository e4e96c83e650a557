#pragma once

#include "async/Task.h"

#include <QEventLoop>
#include <QtGlobal>

#include <exception>
#include <optional>
#include <type_traits>

namespace pelko {

// Runs a task to its end on a nested event loop and returns its value or rethrows its error.
// For the developer helper and tests only: the program never blocks on a task. (QCoro's own
// waitFor never returns when the task throws.) A quit() or exit() from outside does not end
// the wait early: the task writes into this frame, so it is waited out all the same.
template <typename T>
T blockingWait(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    auto runner = [](QCoro::Task<T> task, QEventLoop &loop, bool &done, std::exception_ptr &error,
                     std::optional<Value> &value) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                value = true;
            } else {
                value.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    }(std::move(task), loop, done, error, value);
    if (!done)
        loop.exec();
    if (!done) {
        // After QCoreApplication::exit a nested exec() returns at once, so events are taken
        // by hand until the task ends.
        qWarning("blockingWait: the event loop was quit while the task still runs; waiting for it");
        while (!done)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

} // namespace pelko
