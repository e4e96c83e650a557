#include "translation/ProviderRequestLimiter.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <deque>

namespace pelko {

struct ProviderRequestLimiter::Waiter {
    std::coroutine_handle<> handle;
    bool granted = false;
    bool resumed = false;
    // Queued resumptions die with it.
    QObject context;
};

struct ProviderRequestLimiter::Shared {
    struct Provider {
        int inFlight = 0;
        int limit = 1;
        std::deque<Waiter *> waiters;
    };
    std::map<LLMProviderID, Provider> providers;

    void release(LLMProviderID id)
    {
        Provider &provider = providers[id];
        // An unmatched release never drives the count below zero.
        provider.inFlight = std::max(0, provider.inFlight - 1);
        handOut(provider);
    }

    void handOut(Provider &provider)
    {
        while (provider.inFlight < provider.limit && !provider.waiters.empty()) {
            Waiter *next = provider.waiters.front();
            provider.waiters.pop_front();
            next->granted = true;
            ++provider.inFlight;
            // Resume from the event loop, never from inside whoever released.
            QMetaObject::invokeMethod(&next->context, [next] {
                if (next->resumed)
                    return;
                next->resumed = true;
                next->handle.resume();
            }, Qt::QueuedConnection);
        }
    }

    void leave(LLMProviderID id, Waiter *waiter)
    {
        auto &waiters = providers[id].waiters;
        waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
    }
};

namespace {

class AcquireAwaiter {
public:
    AcquireAwaiter(std::shared_ptr<ProviderRequestLimiter::Shared> shared, LLMProviderID provider,
                   int limit, CancelToken token)
        : m_state(std::make_unique<State>())
    {
        m_state->shared = std::move(shared);
        m_state->provider = provider;
        m_state->limit = std::max(1, limit);
        m_state->token = std::move(token);
    }

    bool await_ready()
    {
        State &s = *m_state;
        if (s.token.isCancelled())
            return true;
        auto &provider = s.shared->providers[s.provider];
        provider.limit = s.limit;
        if (provider.inFlight < provider.limit) {
            ++provider.inFlight;
            s.waiter.granted = true;
            return true;
        }
        return false;
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        State *s = m_state.get();
        s->waiter.handle = handle;
        s->shared->providers[s->provider].waiters.push_back(&s->waiter);
        s->registration = s->token.onCancel([s] {
            QMetaObject::invokeMethod(&s->waiter.context, [s] {
                if (s->waiter.resumed || s->waiter.granted)
                    return;
                s->shared->leave(s->provider, &s->waiter);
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
        std::shared_ptr<ProviderRequestLimiter::Shared> shared;
        LLMProviderID provider = LLMProviderID::Custom;
        int limit = 1;
        CancelToken token;
        ProviderRequestLimiter::Waiter waiter;
        CancelRegistration registration;
    };
    std::unique_ptr<State> m_state;
};

} // namespace

ProviderRequestLimiter::Slot::Slot(std::weak_ptr<void> state, LLMProviderID provider)
    : m_state(std::move(state)), m_provider(provider), m_held(true)
{
}

ProviderRequestLimiter::Slot::Slot(Slot &&other) noexcept
    : m_state(std::move(other.m_state)), m_provider(other.m_provider),
      m_held(std::exchange(other.m_held, false))
{
}

ProviderRequestLimiter::Slot &ProviderRequestLimiter::Slot::operator=(Slot &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
        m_provider = other.m_provider;
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

ProviderRequestLimiter::Slot::~Slot() { release(); }

void ProviderRequestLimiter::Slot::release()
{
    if (!m_held)
        return;
    m_held = false;
    if (auto state = m_state.lock())
        static_cast<ProviderRequestLimiter::Shared *>(state.get())->release(m_provider);
    m_state.reset();
}

ProviderRequestLimiter::ProviderRequestLimiter() : m_shared(std::make_shared<Shared>()) {}

ProviderRequestLimiter::~ProviderRequestLimiter() = default;

ProviderRequestLimiter &ProviderRequestLimiter::shared()
{
    static ProviderRequestLimiter limiter;
    return limiter;
}

Task<ProviderRequestLimiter::Slot> ProviderRequestLimiter::acquire(LLMProviderID provider, int limit,
                                                                   CancelToken token)
{
    std::shared_ptr<Shared> shared = m_shared;
    const bool granted = co_await AcquireAwaiter(shared, provider, limit, token);
    if (!granted)
        throw CancelledError();
    co_return Slot(std::weak_ptr<void>(std::static_pointer_cast<void>(shared)), provider);
}

void ProviderRequestLimiter::release(LLMProviderID provider) { m_shared->release(provider); }

int ProviderRequestLimiter::inFlight(LLMProviderID provider) const
{
    auto it = m_shared->providers.find(provider);
    return it == m_shared->providers.end() ? 0 : it->second.inFlight;
}

int ProviderRequestLimiter::limit(LLMProviderID provider) const
{
    auto it = m_shared->providers.find(provider);
    return it == m_shared->providers.end() ? 1 : it->second.limit;
}

int ProviderRequestLimiter::waiterCount(LLMProviderID provider) const
{
    auto it = m_shared->providers.find(provider);
    return it == m_shared->providers.end() ? 0 : int(it->second.waiters.size());
}

} // namespace pelko
