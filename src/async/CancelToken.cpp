/*
 * Implements cancellation as one shared state that sources, tokens and registrations point to.
 * cancel() sets the flag once and then runs the callbacks one by one without the lock; a
 * registration removes its callback, waiting if another thread is running it. The mutex guards the
 * callback map and the record of the running callback, while the flag can be polled without it.
 */
#include "async/CancelToken.h"

#include <atomic>

namespace pelko {
namespace detail {

static_assert(std::atomic<bool>::is_always_lock_free, "isCancelled polls without a lock");

struct CancelState : std::enable_shared_from_this<CancelState> {
    std::mutex mutex;
    std::condition_variable finished;
    // Written under `mutex`, read without it: isCancelled is polled in tight loops.
    std::atomic<bool> cancelled = false;
    // Ids begin at 1, which leaves 0 to mean no callback in runningId and in CancelRegistration.
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
    std::uint64_t runningId = 0;
    std::thread::id runningThread;

    void cancel()
    {
        // A callback may drop the last owner of this state; it must outlive the loop below.
        const std::shared_ptr<CancelState> keepAlive = shared_from_this();
        std::unique_lock lock(mutex);
        // A second cancel returns at once, even while the first is still running callbacks.
        if (cancelled.load(std::memory_order_relaxed))
            return;
        cancelled.store(true, std::memory_order_release);
        while (!callbacks.empty()) {
            // Extracting the entry before the call makes it run only once. Ids rise, so callbacks
            // run in the order of registration, and with the lock released they may themselves
            // register or remove others.
            auto node = callbacks.extract(callbacks.begin());
            runningId = node.key();
            runningThread = std::this_thread::get_id();
            lock.unlock();
            // A cancel callback must not stop the others from running.
            try {
                node.mapped()();
            } catch (const CancelledError &) {
            } catch (...) {
            }
            lock.lock();
            runningId = 0;
            finished.notify_all();
        }
    }

    void remove(std::uint64_t id)
    {
        std::unique_lock lock(mutex);
        if (callbacks.erase(id) > 0)
            return;
        // A callback that removes its own registration must not wait here, since it would wait for
        // itself to return.
        if (runningId == id && runningThread != std::this_thread::get_id())
            finished.wait(lock, [&] { return runningId != id; });
    }
};

} // namespace detail

CancelRegistration::CancelRegistration(std::shared_ptr<detail::CancelState> state, std::uint64_t id)
    : m_state(std::move(state)), m_id(id)
{
}

CancelRegistration::CancelRegistration(CancelRegistration &&other) noexcept
    : m_state(std::move(other.m_state)), m_id(std::exchange(other.m_id, 0))
{
}

CancelRegistration &CancelRegistration::operator=(CancelRegistration &&other) noexcept
{
    if (this != &other) {
        reset();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

CancelRegistration::~CancelRegistration() { reset(); }

void CancelRegistration::reset()
{
    if (m_state && m_id)
        m_state->remove(m_id);
    m_state.reset();
    m_id = 0;
}

bool CancelToken::isCancelled() const
{
    return m_state && m_state->cancelled.load(std::memory_order_acquire);
}

void CancelToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancelledError();
}

CancelRegistration CancelToken::onCancel(std::function<void()> callback) const
{
    if (!m_state)
        return {};
    {
        // The flag is checked and the callback stored under one lock, so a concurrent cancel
        // either finds the entry or is seen here.
        std::lock_guard lock(m_state->mutex);
        if (!m_state->cancelled) {
            const auto id = m_state->nextId++;
            m_state->callbacks.emplace(id, std::move(callback));
            return CancelRegistration(m_state, id);
        }
    }
    // Runs after the lock is released, so the callback may use this token. Unlike in cancel(), an
    // exception from it reaches the caller.
    callback();
    return {};
}

CancelSource::CancelSource() : m_state(std::make_shared<detail::CancelState>()) {}

CancelSource::CancelSource(const CancelToken &parent) : CancelSource()
{
    // The parent's callback holds the child state weakly, so a long-lived parent does not keep it
    // alive.
    std::weak_ptr<detail::CancelState> weak = m_state;
    m_parentLink = parent.onCancel([weak] {
        if (auto state = weak.lock())
            state->cancel();
    });
}

CancelSource::~CancelSource()
{
    // Unlinking first waits out a parent cancellation running on another thread. The state is null
    // after a move, and then nothing is cancelled.
    m_parentLink.reset();
    if (const auto state = m_state)
        state->cancel();
}

CancelSource::CancelSource(CancelSource &&other) noexcept
    : m_state(std::move(other.m_state)), m_parentLink(std::move(other.m_parentLink))
{
}

CancelSource &CancelSource::operator=(CancelSource &&other) noexcept
{
    if (this != &other) {
        // The old operation is cancelled before the new state moves in.
        m_parentLink.reset();
        if (const auto state = m_state)
            state->cancel();
        m_state = std::move(other.m_state);
        m_parentLink = std::move(other.m_parentLink);
    }
    return *this;
}

CancelToken CancelSource::token() const { return CancelToken(m_state); }

void CancelSource::cancel()
{
    if (const auto state = m_state)
        state->cancel();
}

bool CancelSource::isCancelled() const { return token().isCancelled(); }

} // namespace pelko
