#pragma once

#include <coroutine>
#include <memory>

namespace pelko {

// The one way the program parks a coroutine and resumes it later. Coroutines wait on a latch;
// opening it resumes each of them once, never inside open() itself but later, from the main
// thread's event loop. Thread policy: only coroutines of the main thread wait (every wait
// asserts it); open() may come from any thread, and the first call wins. Copies share one
// latch, so a waiter may drop its copy while an opener still holds one.
class Latch {
public:
    struct State;

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        bool await_ready() const noexcept;
        // Aborts the program when called off the main thread.
        bool await_suspend(std::coroutine_handle<> handle) const;
        void await_resume() const noexcept {}

    private:
        std::shared_ptr<State> m_state;
    };

    Latch();

    void open() const;
    bool isOpen() const;

    Awaiter operator co_await() const { return Awaiter(m_state); }

private:
    std::shared_ptr<State> m_state;
};

} // namespace pelko
