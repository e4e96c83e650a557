#include "async/Sleep.h"

#include <QTimer>

#include <coroutine>
#include <memory>

namespace pelko {
namespace {

// The awaiter moves into the coroutine frame; its timer and registration stay put in `State`.
class SleepAwaiter {
public:
    SleepAwaiter(std::chrono::milliseconds duration, CancelToken token)
        : m_state(std::make_unique<State>(duration, std::move(token)))
    {
    }

    bool await_ready() const { return m_state->token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        State *state = m_state.get();
        state->handle = handle;
        state->timer.setSingleShot(true);
        QObject::connect(&state->timer, &QTimer::timeout, &state->timer, [state] { state->finish(); });
        state->registration = state->token.onCancel([state] {
            // The timer belongs to the sleeping thread; wake it there.
            QMetaObject::invokeMethod(&state->timer, [state] { state->finish(); }, Qt::QueuedConnection);
        });
        if (state->handle)
            state->timer.start(state->duration);
    }

    void await_resume()
    {
        m_state->registration.reset();
        m_state->token.throwIfCancelled();
    }

private:
    struct State {
        State(std::chrono::milliseconds duration, CancelToken token) : duration(duration), token(std::move(token)) {}
        void finish()
        {
            if (!handle)
                return;
            timer.stop();
            std::exchange(handle, {}).resume();
        }
        std::chrono::milliseconds duration;
        CancelToken token;
        QTimer timer;
        CancelRegistration registration;
        std::coroutine_handle<> handle;
    };
    std::unique_ptr<State> m_state;
};

} // namespace

Task<> sleepFor(std::chrono::milliseconds duration, CancelToken token)
{
    co_await SleepAwaiter(duration, std::move(token));
}

} // namespace pelko
