#include "async/Sleep.h"

#include "async/Latch.h"

#include <QTimer>

namespace pelko {

Task<> sleepFor(std::chrono::milliseconds duration, CancelToken token)
{
    token.throwIfCancelled();
    // The latch resumes this frame from the event loop, never inside the timer's signal, so
    // the timer may die with the frame.
    Latch woken;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [woken] { woken.open(); });
    CancelRegistration registration = token.onCancel([woken] { woken.open(); });
    timer.start(duration);
    co_await woken;
    registration.reset();
    token.throwIfCancelled();
}

} // namespace pelko
