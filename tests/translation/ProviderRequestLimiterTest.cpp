/*
 * Checks the limiter that holds down the number of simultaneous requests per provider. Each caller
 * awaits a slot, stating the limit it wants, and either gets one at once or queues; releasing a
 * slot lets the oldest waiter proceed. The tests start callers as coroutines, let the event loop
 * run, and then look at who holds a slot. Whoever changes them must settle the loop between a
 * release or cancel and the check that follows.
 */
#include "translation/ProviderRequestLimiter.h"

#include "async/Sleep.h"
#include "support/TestTask.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pelko;

namespace {

using Slot = ProviderRequestLimiter::Slot;

// Starts an acquire that records its slot when it gets one.
struct Caller {
    // Stays set after release(), so having a value means "was served once", while isHeld() tells
    // whether the slot is still taken.
    std::optional<Slot> slot;
    bool cancelled = false;
};

// The caller is shared with the coroutine, so it lives as long as the wait does. The limiter is
// held by reference and must outlive the waits still pending.
Task<> take(ProviderRequestLimiter &limiter, LLMProviderID provider, int limit, std::shared_ptr<Caller> caller,
            CancelToken token = {})
{
    try {
        // Suspends here while the provider is full; the slot is recorded only once it has been
        // granted.
        caller->slot.emplace(co_await limiter.acquire(provider, limit, token));
    } catch (const CancelledError &) {
        caller->cancelled = true;
    }
}

// Waking a waiter may take more than one turn of the event loop, since handling one event can post
// another; hence several rounds.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

std::vector<std::shared_ptr<Caller>> start(ProviderRequestLimiter &limiter, LLMProviderID provider, int limit, int count)
{
    std::vector<std::shared_ptr<Caller>> callers;
    for (int i = 0; i < count; ++i) {
        callers.push_back(std::make_shared<Caller>());
        // The returned task is dropped and the wait goes on without it. Index order is arrival
        // order, which the tests on fairness rely on.
        take(limiter, provider, limit, callers.back());
    }
    settle();
    return callers;
}

int holding(const std::vector<std::shared_ptr<Caller>> &callers)
{
    int count = 0;
    for (const auto &caller : callers)
        count += caller->slot && caller->slot->isHeld();
    return count;
}

TEST(ProviderRequestLimiter, WaitersProceedInArrivalOrderAsSlotsFree)
{
    ProviderRequestLimiter limiter;
    // Limit 3 and five callers: 0 to 2 hold slots, 3 and 4 wait.
    auto callers = start(limiter, LLMProviderID::DeepSeek, 3, 5);
    EXPECT_EQ(holding(callers), 3);
    EXPECT_EQ(limiter.waiterCount(LLMProviderID::DeepSeek), 2);

    callers[1]->slot->release();
    settle();
    EXPECT_TRUE(callers[3]->slot.has_value());
    EXPECT_FALSE(callers[4]->slot.has_value());
    // Still 3, because the slot freed by caller 1 went straight to caller 3.
    EXPECT_EQ(limiter.inFlight(LLMProviderID::DeepSeek), 3);

    // Settling inside the loop matters: the release by caller 0 serves caller 4, which then gives
    // its slot back on its own turn. The second pass releases slots already returned and must not
    // change the counts.
    for (auto &caller : callers) {
        if (caller->slot)
            caller->slot->release();
        settle();
    }
    for (auto &caller : callers) {
        if (caller->slot)
            caller->slot->release();
    }
    EXPECT_EQ(limiter.inFlight(LLMProviderID::DeepSeek), 0);
    EXPECT_EQ(limiter.waiterCount(LLMProviderID::DeepSeek), 0);
}

TEST(ProviderRequestLimiter, LimitBelowOneActsAsOneAndProvidersAreIndependent)
{
    ProviderRequestLimiter limiter;
    auto zero = start(limiter, LLMProviderID::OpenAI, 0, 2);
    // Gemini serves its caller although OpenAI is full, and -4 acts as 1 just as 0 does.
    auto negative = start(limiter, LLMProviderID::Gemini, -4, 1);
    EXPECT_EQ(holding(zero), 1);
    EXPECT_EQ(limiter.limit(LLMProviderID::OpenAI), 1);
    EXPECT_EQ(holding(negative), 1);
}

TEST(ProviderRequestLimiter, RaisedLimitGoesToTheOldestWaitersFirstAndALoweredOneHoldsWaitersBack)
{
    ProviderRequestLimiter limiter;
    auto early = start(limiter, LLMProviderID::Qwen, 3, 5);
    // The limit travels with each acquire and applies to the provider. Raising it from 3 to 5
    // opens two places, and they go to early[3] and early[4], so the caller that raised it has to
    // wait.
    auto raiser = start(limiter, LLMProviderID::Qwen, 5, 1);
    EXPECT_TRUE(early[3]->slot.has_value());
    EXPECT_TRUE(early[4]->slot.has_value());
    EXPECT_FALSE(raiser[0]->slot.has_value());
    EXPECT_EQ(limiter.inFlight(LLMProviderID::Qwen), 5);
    early[0]->slot->release();
    settle();
    EXPECT_TRUE(raiser[0]->slot.has_value());

    // Five in flight under a new limit of 2: the waiter goes once only one is left.
    auto lowerer = start(limiter, LLMProviderID::Qwen, 2, 1);
    // The count falls from 5 to 4, 3 and 2; at 2 the new limit is still fully used, so the waiter
    // stays.
    for (int i : {1, 2, 3}) {
        early[i]->slot->release();
        settle();
        EXPECT_FALSE(lowerer[0]->slot.has_value()) << i;
    }
    early[4]->slot->release();
    settle();
    EXPECT_TRUE(lowerer[0]->slot.has_value());
    EXPECT_EQ(limiter.inFlight(LLMProviderID::Qwen), 2);
}

TEST(ProviderRequestLimiter, CancelledWaiterLeavesTheQueue)
{
    ProviderRequestLimiter limiter;
    auto holder = start(limiter, LLMProviderID::Mistral, 1, 1);
    CancelSource source;
    auto waiter = std::make_shared<Caller>();
    // Queued ahead of next, so next can be served only if the cancelled entry has really left the
    // queue.
    take(limiter, LLMProviderID::Mistral, 1, waiter, source.token());
    auto next = start(limiter, LLMProviderID::Mistral, 1, 1);
    EXPECT_EQ(limiter.waiterCount(LLMProviderID::Mistral), 2);

    source.cancel();
    settle();
    EXPECT_TRUE(waiter->cancelled);
    EXPECT_EQ(limiter.waiterCount(LLMProviderID::Mistral), 1);

    holder[0]->slot->release();
    settle();
    EXPECT_FALSE(waiter->slot.has_value());
    EXPECT_TRUE(next[0]->slot.has_value());
    EXPECT_EQ(limiter.inFlight(LLMProviderID::Mistral), 1);
}

TEST(ProviderRequestLimiter, ASlotReleasedTwiceGivesBackOnce)
{
    ProviderRequestLimiter limiter;
    auto first = start(limiter, LLMProviderID::Groq, 1, 1);
    first[0]->slot->release();
    first[0]->slot->release();
    EXPECT_EQ(limiter.inFlight(LLMProviderID::Groq), 0);
    // Had the second release counted, the total would stand at -1 and both callers would get a
    // slot under a limit of 1.
    auto callers = start(limiter, LLMProviderID::Groq, 1, 2);
    EXPECT_EQ(holding(callers), 1);
}

} // namespace
