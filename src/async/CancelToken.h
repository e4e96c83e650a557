#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace pelko {

// Thrown by an awaited operation whose token was cancelled. Never shown to the user. It stands
// outside the std::exception hierarchy, so that no handler of ordinary failures can take it for
// one; a `catch (...)` that neither rethrows nor keeps the exception calls rethrowIfCancelled()
// first, or follows a handler of CancelledError of its own (a test of the suite checks this).
class CancelledError {
public:
    const char *what() const noexcept { return "cancelled"; }
};

// Inside a handler: rethrows the exception being handled when it is a cancellation.
inline void rethrowIfCancelled()
{
    try {
        throw;
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
        return;
    }
}

namespace detail {
struct CancelState;
}

// Removes its callback when destroyed. If the callback is running on another thread at that
// moment, the destructor waits for it to return, so the callback never outlives its owner.
class CancelRegistration {
public:
    CancelRegistration() = default;
    CancelRegistration(std::shared_ptr<detail::CancelState> state, std::uint64_t id);
    CancelRegistration(CancelRegistration &&other) noexcept;
    CancelRegistration &operator=(CancelRegistration &&other) noexcept;
    CancelRegistration(const CancelRegistration &) = delete;
    CancelRegistration &operator=(const CancelRegistration &) = delete;
    ~CancelRegistration();

    void reset();

private:
    std::shared_ptr<detail::CancelState> m_state;
    std::uint64_t m_id = 0;
};

// A read-only view of a cancellation. A default token is never cancelled. Safe to copy and to
// use from any thread.
class CancelToken {
public:
    CancelToken() = default;

    // Lock-free: fit for polling in tight loops.
    bool isCancelled() const;
    void throwIfCancelled() const;

    // Runs `callback` once when the token is cancelled, on the thread that cancels it, or at
    // once on this thread when it already is. Callbacks that touch main-thread objects post.
    [[nodiscard]] CancelRegistration onCancel(std::function<void()> callback) const;

    bool canBeCancelled() const { return m_state != nullptr; }

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<detail::CancelState> state) : m_state(std::move(state)) {}
    std::shared_ptr<detail::CancelState> m_state;
};

// Owns one cancellation. It cancels when destroyed or replaced by assignment, so holding the
// source of the current operation in a member cancels the previous one automatically.
class CancelSource {
public:
    CancelSource();
    // A source that is also cancelled when `parent` is.
    explicit CancelSource(const CancelToken &parent);
    ~CancelSource();
    CancelSource(CancelSource &&other) noexcept;
    CancelSource &operator=(CancelSource &&other) noexcept;
    CancelSource(const CancelSource &) = delete;
    CancelSource &operator=(const CancelSource &) = delete;

    CancelToken token() const;
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<detail::CancelState> m_state;
    CancelRegistration m_parentLink;
};

} // namespace pelko
