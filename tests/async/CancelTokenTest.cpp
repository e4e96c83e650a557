/*
 * Checks how a cancel source, its tokens and its callback registrations behave together, including
 * their lifetimes. A token only observes the source, and a callback stays attached for as long as
 * its registration object lives. The first tests run on one thread; the later ones destroy a
 * source or a registration at an awkward moment, even while the callback is running.
 */
#include "async/CancelToken.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace pelko;

TEST(CancelToken, DefaultTokenIsNeverCancelled)
{
    CancelToken token;
    EXPECT_FALSE(token.isCancelled());
    EXPECT_NO_THROW(token.throwIfCancelled());
}

TEST(CancelToken, CallbacksRunOnceOnCancelAndAtOnceWhenAlreadyCancelled)
{
    CancelSource source;
    int calls = 0;
    auto registration = source.token().onCancel([&] { ++calls; });
    source.cancel();
    source.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(source.token().throwIfCancelled(), CancelledError);

    int late = 0;
    auto lateRegistration = source.token().onCancel([&] { ++late; });
    EXPECT_EQ(late, 1);
}

TEST(CancelToken, RemovedRegistrationIsNotCalled)
{
    CancelSource source;
    int calls = 0;
    {
        auto registration = source.token().onCancel([&] { ++calls; });
    }
    source.cancel();
    EXPECT_EQ(calls, 0);
}

TEST(CancelToken, SourceCancelsWhenReplacedOrDestroyed)
{
    CancelToken first;
    CancelSource current;
    first = current.token();
    // Move assignment cancels the state that current held, which first still observes, and then
    // takes over the fresh state.
    current = CancelSource{};
    EXPECT_TRUE(first.isCancelled());
    EXPECT_FALSE(current.isCancelled());

    CancelToken second = current.token();
    { CancelSource gone = std::move(current); }
    EXPECT_TRUE(second.isCancelled());
}

TEST(CancelToken, LinkedSourceFollowsItsParentOnly)
{
    CancelSource parent;
    CancelSource child(parent.token());
    child.cancel();
    EXPECT_FALSE(parent.isCancelled());

    CancelSource other(parent.token());
    parent.cancel();
    EXPECT_TRUE(other.isCancelled());
}

TEST(CancelToken, DestroyingARegistrationWaitsForItsRunningCallback)
{
    CancelSource source;
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    // The registration is on the heap so that reset() can destroy it while the callback still runs
    // on the other thread.
    auto registration = std::make_unique<CancelRegistration>(source.token().onCancel([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    }));
    std::thread canceller([&] { source.cancel(); });
    // Without this wait, reset() could remove the callback before it began, and finished would
    // stay false.
    while (!started)
        std::this_thread::yield();
    registration.reset();
    EXPECT_TRUE(finished);
    canceller.join();
}

TEST(CancelToken, CallbackMayDropTheLastOwnerOfItsSource)
{
    // The source and its registration belong to one object that the callback deletes.
    struct Owner {
        CancelSource source;
        CancelRegistration registration;
    };
    auto owner = std::make_unique<Owner>();
    int calls = 0;
    owner->registration = owner->source.token().onCancel([&] {
        ++calls;
        owner.reset();
    });
    // The callback destroys the source whose cancel() is still on the stack, together with its own
    // registration. Waiting for the running callback, as a registration destroyed on another
    // thread does, would never end here.
    owner->source.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(owner);
}
