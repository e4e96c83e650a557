/*
 * Keeps the handles of suspended coroutines until the latch opens, then posts each to the main
 * thread to be resumed. The mutex orders open() against a coroutine that is just suspending, so no
 * handle is left behind.
 */
#include "async/Latch.h"

#include "async/MainThread.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <vector>

namespace pelko {

struct Latch::State {
    std::mutex mutex;
    std::atomic<bool> opened = false;
    std::vector<std::coroutine_handle<>> waiters;
};

Latch::Latch() : m_state(std::make_shared<State>()) {}

void Latch::open() const
{
    std::vector<std::coroutine_handle<>> waiters;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->opened.load(std::memory_order_relaxed))
            return;
        m_state->opened.store(true, std::memory_order_release);
        // Taking the whole list under the lock lets the posting happen outside it.
        waiters.swap(m_state->waiters);
    }
    // A suspended frame stays alive until it is resumed, so the bare handles are safe to post.
    for (std::coroutine_handle<> handle : waiters)
        postToMainThread([handle] { handle.resume(); });
}

bool Latch::isOpen() const { return m_state->opened.load(std::memory_order_acquire); }

bool Latch::Awaiter::await_ready() const noexcept { return m_state->opened.load(std::memory_order_acquire); }

bool Latch::Awaiter::await_suspend(std::coroutine_handle<> handle) const
{
    if (!isMainThread())
        qFatal("Latch: only coroutines of the main thread may wait");
    std::lock_guard lock(m_state->mutex);
    // open() may have run since await_ready(). Returning false then continues the coroutine at
    // once; a handle stored now would never be resumed, as later open() calls return early.
    if (m_state->opened.load(std::memory_order_relaxed))
        return false;
    m_state->waiters.push_back(handle);
    return true;
}

} // namespace pelko
