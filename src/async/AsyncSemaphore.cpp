/*
 * Counts permits and queues suspended coroutines in one Shared block. acquire() takes a free
 * permit or queues a Waiter and awaits its latch; a returned permit goes through give(), which
 * passes it to the first live waiter or adds it to the count. Permits refer to the block weakly,
 * so releasing one after the block is gone does nothing.
 */
#include "async/AsyncSemaphore.h"

#include "async/Latch.h"

#include <algorithm>

namespace pelko {

// One queued acquire(). Both a grant and a cancellation open the latch, and `granted` tells them
// apart.
struct AsyncSemaphore::Waiter {
    CancelToken token;
    Latch woken;
    bool granted = false;
};

struct AsyncSemaphore::Shared {
    int limit = 0;
    // Below zero after the limit was lowered while permits were out: returns pay that off.
    int permits = 0;
    // Counted from the grant on, even before the woken coroutine has its Permit.
    int held = 0;
    std::deque<std::shared_ptr<Waiter>> waiters;

    // A waiter whose token is cancelled is passed over even when its removal has not run yet:
    // its own cancellation wakes it.
    void give()
    {
        // Lowering the limit from 3 to 1 with three permits out leaves -2: two returns only raise
        // the count to 0, and the third can serve a waiter.
        if (permits >= 0) {
            while (!waiters.empty()) {
                std::shared_ptr<Waiter> next = waiters.front();
                waiters.pop_front();
                if (next->token.isCancelled())
                    continue;
                next->granted = true;
                // The count of free permits stays untouched, so no newcomer can take this one
                // before the waiter resumes.
                ++held;
                next->woken.open();
                return;
            }
        }
        ++permits;
    }

    void leave(const std::shared_ptr<Waiter> &waiter)
    {
        waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
    }
};

AsyncSemaphore::Permit::Permit(std::weak_ptr<void> state) : m_state(std::move(state)), m_held(true) {}

AsyncSemaphore::Permit::Permit(Permit &&other) noexcept
    : m_state(std::move(other.m_state)), m_held(std::exchange(other.m_held, false))
{
}

AsyncSemaphore::Permit &AsyncSemaphore::Permit::operator=(Permit &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

AsyncSemaphore::Permit::~Permit() { release(); }

void AsyncSemaphore::Permit::release()
{
    if (!m_held)
        return;
    // Cleared first, so that a second release or the destructor gives nothing back.
    m_held = false;
    if (auto state = m_state.lock()) {
        auto *shared = static_cast<AsyncSemaphore::Shared *>(state.get());
        --shared->held;
        shared->give();
    }
    m_state.reset();
}

AsyncSemaphore::AsyncSemaphore(int permits) : m_shared(std::make_shared<Shared>())
{
    m_shared->limit = std::max(0, permits);
    m_shared->permits = m_shared->limit;
}

AsyncSemaphore::~AsyncSemaphore() = default;

Task<AsyncSemaphore::Permit> AsyncSemaphore::acquire(CancelToken token)
{
    token.throwIfCancelled();
    // This copy in the coroutine frame keeps the state alive while suspended, even if the
    // semaphore is destroyed.
    std::shared_ptr<Shared> shared = m_shared;
    const auto asPermit = [&shared] { return Permit(std::weak_ptr<void>(std::static_pointer_cast<void>(shared))); };
    if (shared->permits > 0) {
        --shared->permits;
        ++shared->held;
        co_return asPermit();
    }
    auto waiter = std::make_shared<Waiter>();
    waiter->token = token;
    shared->waiters.push_back(waiter);
    // The callback holds only a copy of the latch, so it touches neither the queue nor the frame,
    // whichever thread cancels.
    CancelRegistration registration = token.onCancel([woken = waiter->woken] { woken.open(); });
    co_await waiter->woken;
    registration.reset();
    if (!waiter->granted) {
        shared->leave(waiter);
        throw CancelledError();
    }
    // The Permit exists before the token check, so a throw destroys it and its release() does the
    // handing on.
    Permit permit = asPermit();
    // Cancelled after the grant: the permit goes on to the next waiter.
    token.throwIfCancelled();
    co_return permit;
}

void AsyncSemaphore::signal() { m_shared->give(); }

void AsyncSemaphore::setLimit(int permits)
{
    permits = std::max(0, permits);
    const int change = permits - m_shared->limit;
    m_shared->limit = permits;
    if (change < 0) {
        m_shared->permits += change;
        return;
    }
    // Each added permit goes through give(), so it pays off a negative count or wakes a waiter.
    for (int i = 0; i < change; ++i)
        m_shared->give();
}

int AsyncSemaphore::limit() const { return m_shared->limit; }

int AsyncSemaphore::availablePermits() const { return std::max(0, m_shared->permits); }

int AsyncSemaphore::heldPermits() const { return m_shared->held; }

int AsyncSemaphore::waiterCount() const { return int(m_shared->waiters.size()); }

} // namespace pelko
