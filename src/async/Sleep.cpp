#include "async/Sleep.h"

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace pelko {
namespace {

// The awaiter moves into the coroutine frame; its timer and registration live in a shared
// `State`. Wake-ups are posted to the main loop and hold the state weakly, so the coroutine
// may destroy the state when it resumes without pulling the timer out from under its signal.
class SleepAwaiter {
public:
    SleepAwaiter(std::chrono::milliseconds duration, CancelToken token)
        : m_state(std::make_shared<State>(duration, std::move(token)))
    {
    }

    bool await_ready() const { return m_state->token.isCancelled(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->handle = handle;
        std::weak_ptr<State> weak = m_state;
        const auto wake = [weak] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [weak] {
                if (auto state = weak.lock())
                    state->finish();
            }, Qt::QueuedConnection);
        };
        m_state->timer.setSingleShot(true);
        QObject::connect(&m_state->timer, &QTimer::timeout, &m_state->timer, wake);
        m_state->registration = m_state->token.onCancel(wake);
        if (m_state->handle)
            m_state->timer.start(m_state->duration);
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
    std::shared_ptr<State> m_state;
};

} // namespace

Task<> sleepFor(std::chrono::milliseconds duration, CancelToken token)
{
    co_await SleepAwaiter(duration, std::move(token));
}

} // namespace pelko
