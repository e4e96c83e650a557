#pragma once

#include "async/CancelToken.h"
#include "async/Latch.h"
#include "async/Task.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

// A running task that can be cancelled and joined. The task starts at once, runs on the
// main thread's event loop, and owns its cancellation: destroying the handle cancels it
// (the coroutine still runs to its end, seeing its token cancelled).
template <typename T = void>
class TaskHandle {
public:
    using Body = std::function<Task<T>(CancelToken)>;

    TaskHandle() = default;

    static TaskHandle spawn(Body body)
    {
        TaskHandle handle;
        handle.m_state = std::make_shared<State>();
        handle.m_owner = std::make_shared<Owner>(handle.m_state);
        drive(handle.m_state, std::move(body));
        return handle;
    }

    bool isValid() const { return m_state != nullptr; }
    bool isFinished() const { return m_state && m_state->finished.isOpen(); }
    void cancel()
    {
        if (m_state)
            m_state->source.cancel();
    }
    CancelToken token() const { return m_state ? m_state->source.token() : CancelToken{}; }

    // Waits for the end of the task and returns its value or rethrows its error.
    Task<T> join() const { return joinState(m_state); }

private:
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    struct State {
        CancelSource source;
        std::optional<Value> value;
        std::exception_ptr error;
        Latch finished;
    };

    static Task<T> joinState(std::shared_ptr<State> state)
    {
        co_await state->finished;
        if (state->error)
            std::rethrow_exception(state->error);
        if constexpr (!std::is_void_v<T>)
            co_return *state->value;
    }

    static Task<> drive(std::shared_ptr<State> state, Body body)
    {
        std::exception_ptr caught;
        try {
            if constexpr (std::is_void_v<T>) {
                co_await body(state->source.token());
                state->value = true;
            } else {
                state->value.emplace(co_await body(state->source.token()));
            }
        } catch (...) {
            caught = std::current_exception();
        }
        state->error = caught;
        state->finished.open();
    }

    // The last copy of a handle cancels the task when it goes.
    struct Owner {
        explicit Owner(std::shared_ptr<State> state) : state(std::move(state)) {}
        ~Owner() { state->source.cancel(); }
        std::shared_ptr<State> state;
    };
    std::shared_ptr<State> m_state;
    std::shared_ptr<Owner> m_owner;
};

} // namespace pelko
