#include "async/AsyncSemaphore.h"

#include <algorithm>

namespace pelko {

struct AsyncSemaphore::Waiter {
    std::coroutine_handle<> handle;
    bool granted = false;
    bool resumed = false;
    // Lives in the coroutine frame; queued resumptions die with it.
    QObject context;
};

struct AsyncSemaphore::Shared {
    int permits = 0;
    std::deque<Waiter *> waiters;

    void give()
    {
        while (!waiters.empty()) {
            Waiter *next = waiters.front();
            waiters.pop_front();
            next->granted = true;
            // Resume from the event loop, not from inside whoever released the permit.
            QMetaObject::invokeMethod(&next->context, [next] {
                if (next->resumed)
                    return;
                next->resumed = true;
                next->handle.resume();
            }, Qt::QueuedConnection);
            return;
        }
        ++permits;
    }

    void leave(Waiter *waiter)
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
    m_held = false;
    if (auto state = m_state.lock())
        static_cast<AsyncSemaphore::Shared *>(state.get())->give();
    m_state.reset();
}

AsyncSemaphore::AsyncSemaphore(int permits) : m_shared(std::make_shared<Shared>())
{
    m_shared->permits = std::max(0, permits);
}

AsyncSemaphore::~AsyncSemaphore() = default;

namespace {

class AcquireAwaiter {
public:
    AcquireAwaiter(std::shared_ptr<AsyncSemaphore::Shared> shared, CancelToken token)
        : m_state(std::make_unique<State>())
    {
        m_state->shared = std::move(shared);
        m_state->token = std::move(token);
    }

    bool await_ready()
    {
        State &s = *m_state;
        if (s.token.isCancelled())
            return true;
        if (s.shared->permits > 0) {
            --s.shared->permits;
            s.waiter.granted = true;
            return true;
        }
        return false;
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        State *s = m_state.get();
        s->waiter.handle = handle;
        s->shared->waiters.push_back(&s->waiter);
        s->registration = s->token.onCancel([s] {
            QMetaObject::invokeMethod(&s->waiter.context, [s] {
                if (s->waiter.resumed || s->waiter.granted)
                    return;
                s->shared->leave(&s->waiter);
                s->waiter.resumed = true;
                s->waiter.handle.resume();
            }, Qt::QueuedConnection);
        });
    }

    bool await_resume()
    {
        m_state->registration.reset();
        return m_state->waiter.granted;
    }

private:
    // Stays at one address while the waiter is queued.
    struct State {
        std::shared_ptr<AsyncSemaphore::Shared> shared;
        CancelToken token;
        AsyncSemaphore::Waiter waiter;
        CancelRegistration registration;
    };
    std::unique_ptr<State> m_state;
};

} // namespace

Task<AsyncSemaphore::Permit> AsyncSemaphore::acquire(CancelToken token)
{
    std::shared_ptr<Shared> shared = m_shared;
    const bool granted = co_await AcquireAwaiter(shared, token);
    if (!granted)
        throw CancelledError();
    co_return Permit(std::weak_ptr<void>(std::static_pointer_cast<void>(shared)));
}

void AsyncSemaphore::signal() { m_shared->give(); }

int AsyncSemaphore::availablePermits() const { return m_shared->permits; }

int AsyncSemaphore::waiterCount() const { return int(m_shared->waiters.size()); }

} // namespace pelko
