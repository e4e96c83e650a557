#pragma once

#include "async/Latch.h"
#include "async/Task.h"

#include <memory>
#include <optional>

namespace pelko {

// A question put to the user that a coroutine awaits: the view answers once, and the waiter
// resumes from the event loop (never from inside the answering call, and never in a nested
// loop). Later answers are ignored. Main thread only.
template <typename T>
class PendingAnswer {
public:
    PendingAnswer() : m_state(std::make_shared<State>()) {}

    Task<T> wait() const
    {
        const std::shared_ptr<State> state = m_state;
        co_await state->latch;
        co_return *state->value;
    }

    void answer(T value) const
    {
        if (m_state->latch.isOpen())
            return;
        m_state->value = std::move(value);
        m_state->latch.open();
    }

    bool isAnswered() const { return m_state->latch.isOpen(); }

private:
    struct State {
        Latch latch;
        std::optional<T> value;
    };
    std::shared_ptr<State> m_state;
};

} // namespace pelko
