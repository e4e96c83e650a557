#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "translation/LLMProviderID.h"

#include <map>
#include <memory>

namespace pelko {

// Bounds the LLM requests in flight per provider across the whole program. A caller takes a
// slot before it sends and gives it back when the request has ended; callers that find no
// free slot wait in arrival order, and a freed slot passes straight to the oldest waiter.
// The last caller's limit wins for everybody using that provider. Main thread only.
class ProviderRequestLimiter {
public:
    // Gives its slot back when destroyed, unless released before.
    class Slot {
    public:
        Slot() = default;
        Slot(Slot &&other) noexcept;
        Slot &operator=(Slot &&other) noexcept;
        Slot(const Slot &) = delete;
        Slot &operator=(const Slot &) = delete;
        ~Slot();

        bool isHeld() const { return m_held; }
        void release();

    private:
        friend class ProviderRequestLimiter;
        Slot(std::weak_ptr<void> state, LLMProviderID provider);
        std::weak_ptr<void> m_state;
        LLMProviderID m_provider = LLMProviderID::Custom;
        bool m_held = false;
    };

    ProviderRequestLimiter();
    ~ProviderRequestLimiter();
    ProviderRequestLimiter(const ProviderRequestLimiter &) = delete;
    ProviderRequestLimiter &operator=(const ProviderRequestLimiter &) = delete;

    // The one limiter of the program, made on first use.
    static ProviderRequestLimiter &shared();

    // Returns a held slot; a limit below 1 counts as 1. A caller whose token is cancelled
    // while it waits leaves the queue and gets CancelledError instead of a slot.
    Task<Slot> acquire(LLMProviderID provider, int limit, CancelToken token = {});

    // Gives one slot back and hands free slots to waiters. Pairs with one acquire; Slot does
    // this by itself.
    void release(LLMProviderID provider);

    int inFlight(LLMProviderID provider) const;
    int limit(LLMProviderID provider) const;
    int waiterCount(LLMProviderID provider) const;

    struct Waiter;
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace pelko
