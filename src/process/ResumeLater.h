#pragma once

#include <QObject>

#include <coroutine>
#include <memory>

namespace pelko::detail {

// Resumes a suspended coroutine from the current thread's event loop, never inside the signal
// that woke it: the coroutine may then destroy the object that emitted the signal.
inline void resumeLater(std::coroutine_handle<> handle)
{
    auto context = std::make_shared<QObject>();
    QMetaObject::invokeMethod(context.get(), [handle, context] { handle.resume(); }, Qt::QueuedConnection);
}

// A one-shot latch a coroutine waits on; whoever calls open() wakes it through the event loop.
struct Latch {
    bool opened = false;
    std::coroutine_handle<> waiter;

    void open()
    {
        if (opened)
            return;
        opened = true;
        if (waiter)
            resumeLater(std::exchange(waiter, {}));
    }
};

struct LatchAwaiter {
    std::shared_ptr<Latch> latch;
    bool await_ready() const { return latch->opened; }
    void await_suspend(std::coroutine_handle<> handle) { latch->waiter = handle; }
    void await_resume() const {}
};

} // namespace pelko::detail
