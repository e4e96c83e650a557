#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <deque>
#include <memory>

namespace pelko {

// A counting semaphore for coroutines of the main thread. A caller without a permit is
// suspended, not blocked, and resumed in the order of arrival. A permit is an object that
// gives itself back when destroyed; a waiter whose token is cancelled leaves the queue and
// never keeps one. Main thread only.
class AsyncSemaphore {
public:
    class Permit {
    public:
        Permit() = default;
        Permit(Permit &&other) noexcept;
        Permit &operator=(Permit &&other) noexcept;
        Permit(const Permit &) = delete;
        Permit &operator=(const Permit &) = delete;
        ~Permit();

        bool isHeld() const { return !m_state.expired() && m_held; }
        void release();

    private:
        friend class AsyncSemaphore;
        explicit Permit(std::weak_ptr<void> state);
        std::weak_ptr<void> m_state;
        bool m_held = false;
    };

    explicit AsyncSemaphore(int permits);
    ~AsyncSemaphore();
    AsyncSemaphore(const AsyncSemaphore &) = delete;
    AsyncSemaphore &operator=(const AsyncSemaphore &) = delete;

    // Returns a held permit, or throws CancelledError when `token` is cancelled first.
    Task<Permit> acquire(CancelToken token = {});

    // A permit handed back without a matching acquire adds one, as with any counting semaphore.
    void signal();

    // Changes the number of permits in all. Permits out beyond a lowered limit stay valid; the
    // ones they give back are kept until the count is within the limit again.
    void setLimit(int permits);
    int limit() const;

    int availablePermits() const;
    int heldPermits() const;
    int waiterCount() const;

    struct Waiter;
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace pelko
