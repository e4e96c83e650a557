#pragma once

#include "async/Task.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QCoroFuture>
#include <QCoroTimer>

#include <chrono>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace pelko {

// The library's serial disk queue: one worker thread that runs blocks one at a time in the
// order they were submitted. Blocks touch files only; they get copies of what they need and
// never touch model objects.
class DiskQueue {
public:
    // "Pelko.LibraryDisk", shared by the whole process, created on first use.
    static DiskQueue &library();

    explicit DiskQueue(QString label);
    ~DiskQueue(); // runs what is queued, then stops
    DiskQueue(const DiskQueue &) = delete;
    DiskQueue &operator=(const DiskQueue &) = delete;

    const QString &label() const { return m_label; }

    // Queues a block and returns at once. A block's exception is swallowed: blocks that can
    // fail report through their own result.
    void enqueue(std::function<void()> block);

    // Queues a block and blocks the calling thread until it has run (after everything queued
    // before it). Never call it from a block.
    void runAndWait(std::function<void()> block);
    void barrier() { runAndWait([] {}); }

    bool isQueueThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    // Runs `work` on the queue and resumes the awaiting coroutine on its own thread with the
    // result, or rethrows the block's exception there.
    template <typename Fn>
    auto perform(Fn work) -> Task<std::invoke_result_t<Fn>>;

private:
    void run();

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_blocks;
    bool m_stopping = false;
    std::thread m_thread;
};

namespace detail {

template <typename Value>
struct DiskOutcome {
    std::optional<Value> value;
    std::exception_ptr error;
};

// The coroutine half of perform(): takes only the future, so no caller temporary ends up in
// a coroutine frame.
template <typename R, typename Value>
Task<R> awaitDiskOutcome(QFuture<DiskOutcome<Value>> future)
{
    DiskOutcome<Value> outcome = co_await future;
    // A block that finished before its caller got here would resume it at once: the hop makes
    // every caller see the work done from the event loop, never inside the call that queued it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome.value);
}

} // namespace detail

template <typename Fn>
auto DiskQueue::perform(Fn work) -> Task<std::invoke_result_t<Fn>>
{
    using R = std::invoke_result_t<Fn>;
    using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
    using Outcome = detail::DiskOutcome<Value>;
    auto promise = std::make_shared<QPromise<Outcome>>();
    QFuture<Outcome> future = promise->future();
    promise->start();
    auto shared = std::make_shared<Fn>(std::move(work));
    enqueue([promise, shared] {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<R>) {
                (*shared)();
                outcome.value = true;
            } else {
                outcome.value.emplace((*shared)());
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        promise->addResult(std::move(outcome));
        promise->finish();
    });
    return detail::awaitDiskOutcome<R, Value>(std::move(future));
}

} // namespace pelko
