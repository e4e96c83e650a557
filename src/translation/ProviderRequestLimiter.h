#pragma once

#include "async/AsyncSemaphore.h"
#include "async/CancelToken.h"
#include "async/Task.h"
#include "translation/LLMProviderID.h"

#include <map>
#include <memory>

namespace pelko {

// Bounds the LLM requests in flight per provider across the whole program: one semaphore per
// provider, made on first use. A caller takes a slot before it sends and gives it back when
// the request has ended; callers that find no free slot wait in arrival order. The last
// caller's limit wins for everybody using that provider; slots a raised limit adds go to the
// oldest waiters first. The application environment owns the one limiter and hands it to
// whoever translates. Main thread only.
class ProviderRequestLimiter {
public:
    // Gives its slot back when destroyed, unless released before.
    using Slot = AsyncSemaphore::Permit;

    ProviderRequestLimiter() = default;
    ProviderRequestLimiter(const ProviderRequestLimiter &) = delete;
    ProviderRequestLimiter &operator=(const ProviderRequestLimiter &) = delete;

    // Returns a held slot; a limit below 1 counts as 1. A caller whose token is cancelled
    // while it waits leaves the queue and gets CancelledError instead of a slot.
    Task<Slot> acquire(LLMProviderID provider, int limit, CancelToken token = {});

    int inFlight(LLMProviderID provider) const;
    int limit(LLMProviderID provider) const;
    int waiterCount(LLMProviderID provider) const;

private:
    const AsyncSemaphore *find(LLMProviderID provider) const;

    std::map<LLMProviderID, std::unique_ptr<AsyncSemaphore>> m_semaphores;
};

} // namespace pelko
