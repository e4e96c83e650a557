/*
 * Limits concurrent requests with one semaphore per provider, kept in a map. Only acquire()
 * creates a semaphore; the query methods go through find() and report defaults for a provider not
 * used yet.
 */
#include "translation/ProviderRequestLimiter.h"

#include <algorithm>

namespace pelko {

Task<ProviderRequestLimiter::Slot> ProviderRequestLimiter::acquire(LLMProviderID provider, int limit,
                                                                   CancelToken token)
{
    // A new entry starts as a null pointer and is filled below.
    std::unique_ptr<AsyncSemaphore> &semaphore = m_semaphores[provider];
    if (!semaphore)
        semaphore = std::make_unique<AsyncSemaphore>(1);
    // The limit is set before queueing, so it already applies to this request. As this is no
    // coroutine, that happens at the call, not when the task is awaited.
    semaphore->setLimit(std::max(1, limit));
    return semaphore->acquire(std::move(token));
}

const AsyncSemaphore *ProviderRequestLimiter::find(LLMProviderID provider) const
{
    auto it = m_semaphores.find(provider);
    return it == m_semaphores.end() ? nullptr : it->second.get();
}

int ProviderRequestLimiter::inFlight(LLMProviderID provider) const
{
    const AsyncSemaphore *semaphore = find(provider);
    return semaphore ? semaphore->heldPermits() : 0;
}

int ProviderRequestLimiter::limit(LLMProviderID provider) const
{
    const AsyncSemaphore *semaphore = find(provider);
    return semaphore ? semaphore->limit() : 1;
}

int ProviderRequestLimiter::waiterCount(LLMProviderID provider) const
{
    const AsyncSemaphore *semaphore = find(provider);
    return semaphore ? semaphore->waiterCount() : 0;
}

} // namespace pelko
