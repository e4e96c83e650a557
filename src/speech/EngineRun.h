#pragma once

#include <functional>
#include <mutex>

namespace pelko {

// The state one engine run shares with its stopper (the recognition helper's signal thread)
// and the library's callbacks. `lock` guards `cancelled` alone and is never held during a
// library call.
struct EngineRun {
    std::function<void(double)> onProgress; // the engine's own fraction, any thread

    void cancel()
    {
        std::lock_guard guard(m_lock);
        m_cancelled = true;
    }
    bool isCancelled()
    {
        std::lock_guard guard(m_lock);
        return m_cancelled;
    }

    // For the C libraries' abort callbacks: `user` is an EngineRun or null.
    static bool abortRequested(void *user) { return user && static_cast<EngineRun *>(user)->isCancelled(); }

private:
    std::mutex m_lock;
    bool m_cancelled = false;
};

} // namespace pelko
