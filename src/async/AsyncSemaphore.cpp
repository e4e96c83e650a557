#include "async/AsyncSemaphore.h"

#include <QCoreApplication>

#include <algorithm>

namespace pelko {

struct AsyncSemaphore::Waiter {
    CancelToken token;
    std::coroutine_handle<> handle;
    bool granted = false;
    bool resumed = false;

    // Resumes from the main event loop, never from inside whoever gave the permit back. A
    // suspended frame stays alive until it is resumed, and this runs at most once.
    static void resumeLater(std::shared_ptr<Waiter> waiter)
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] {
            if (waiter->resumed)
                return;
            waiter->resumed = true;
            waiter->handle.resume();
        }, Qt::QueuedConnection);
    }
};

struct AsyncSemaphore::Shared {
    int permits = 0;
    std::deque<std::shared_ptr<Waiter>> waiters;

    // A waiter whose token is cancelled is passed over even when its removal has not run yet:
    // its own cancellation resumes it.
    void give()
    {
        while (!waiters.empty()) {
            std::shared_ptr<Waiter> next = waiters.front();
            waiters.pop_front();
            if (next->token.isCancelled())
                continue;
            next->granted = true;
            Waiter::resumeLater(next);
            return;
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
        : m_shared(std::move(shared)), m_token(std::move(token)),
          m_waiter(std::make_shared<AsyncSemaphore::Waiter>()),
          m_registration(std::make_unique<CancelRegistration>())
    {
        m_waiter->token = m_token;
    }

    bool await_ready()
    {
        if (m_token.isCancelled())
            return true;
        if (m_shared->permits > 0) {
            --m_shared->permits;
            m_waiter->granted = true;
            return true;
        }
        return false;
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_waiter->handle = handle;
        m_shared->waiters.push_back(m_waiter);
        std::weak_ptr<AsyncSemaphore::Shared> weakShared = m_shared;
        std::shared_ptr<AsyncSemaphore::Waiter> waiter = m_waiter;
        *m_registration = m_token.onCancel([weakShared, waiter] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [weakShared, waiter] {
                if (waiter->resumed || waiter->granted)
                    return;
                if (auto shared = weakShared.lock())
                    shared->leave(waiter);
                waiter->resumed = true;
                waiter->handle.resume();
            }, Qt::QueuedConnection);
        });
    }

    bool await_resume()
    {
        m_registration->reset();
        return m_waiter->granted;
    }

private:
    std::shared_ptr<AsyncSemaphore::Shared> m_shared;
    CancelToken m_token;
    std::shared_ptr<AsyncSemaphore::Waiter> m_waiter;
    std::unique_ptr<CancelRegistration> m_registration;
};

} // namespace

Task<AsyncSemaphore::Permit> AsyncSemaphore::acquire(CancelToken token)
{
    std::shared_ptr<Shared> shared = m_shared;
    const bool granted = co_await AcquireAwaiter(shared, token);
    if (!granted)
        throw CancelledError();
    Permit permit(std::weak_ptr<void>(std::static_pointer_cast<void>(shared)));
    // Cancelled after the grant: the permit goes back to the next waiter.
    token.throwIfCancelled();
    co_return permit;
}

void AsyncSemaphore::signal() { m_shared->give(); }

int AsyncSemaphore::availablePermits() const { return m_shared->permits; }

int AsyncSemaphore::waiterCount() const { return int(m_shared->waiters.size()); }

} // namespace pelko
