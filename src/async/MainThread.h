#pragma once

#include "async/Task.h"

#include <QCoreApplication>
#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace pelko {

inline bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs `work` on the main thread's event loop, from any thread. Model objects are only
// touched this way from workers.
inline void postToMainThread(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// Runs `work` on the shared thread pool and resumes the caller on its own thread with the
// value. `work` must only use values, never model objects. Its exceptions reach the caller.
template <typename Fn>
auto runOnWorker(Fn work) -> Task<std::invoke_result_t<Fn>>
{
    using R = std::invoke_result_t<Fn>;
    using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
    struct Outcome {
        std::optional<Value> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<R>) {
                work();
                outcome.value = true;
            } else {
                outcome.value.emplace(work());
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome.value);
}

} // namespace pelko
