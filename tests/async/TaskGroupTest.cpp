/*
 * Checks how a TaskGroup runs its children: add() collects them, run() starts them up to the bound
 * and ends after the last one. Each child receives a token through which a failure, a cancelled
 * sibling or the parent reaches it.
 */
#include "async/TaskGroup.h"

#include "async/Sleep.h"
#include "support/TestTask.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace pelko;
using namespace std::chrono_literals;

TEST(TaskGroup, RunsEveryChildWithinTheBound)
{
    TaskGroup group(3);
    int active = 0, maxActive = 0, done = 0;
    for (int i = 0; i < 10; ++i) {
        group.add([&](CancelToken token) -> Task<> {
            ++active;
            maxActive = std::max(maxActive, active);
            co_await sleepFor(2ms, token);
            --active;
            ++done;
        });
    }
    test::await(group.run());
    EXPECT_EQ(done, 10);
    // Equality checks both sides: the bound is kept, and it is also used in full.
    EXPECT_EQ(maxActive, 3);
}

TEST(TaskGroup, FirstFailureCancelsTheRestWaitsForThemAndRethrows)
{
    TaskGroup group(4);
    int cancelledChildren = 0, started = 0, stillRunningAtEnd = 0;
    // With a bound of 4, children 0 to 3 start. Child 1 fails after 5 ms, which cancels the 60 s
    // sleeps of 0, 2 and 3, and children 4 to 7 do not start.
    for (int i = 0; i < 8; ++i) {
        group.add([&, i](CancelToken token) -> Task<> {
            ++started;
            ++stillRunningAtEnd;
            try {
                co_await sleepFor(i == 1 ? 5ms : 60s, token);
            } catch (const CancelledError &) {
                ++cancelledChildren;
                --stillRunningAtEnd;
                // These later CancelledErrors must not replace the runtime_error that run()
                // reports.
                throw;
            }
            --stillRunningAtEnd;
            throw std::runtime_error("child failed");
        });
    }
    EXPECT_THROW(test::await(group.run()), std::runtime_error);
    EXPECT_EQ(started, 4);           // no more were started after the failure
    EXPECT_EQ(cancelledChildren, 3);
    EXPECT_EQ(stillRunningAtEnd, 0); // run returned only after every child ended
}

TEST(TaskGroup, ParentCancellationCancelsChildren)
{
    CancelSource parent;
    TaskGroup group(2, parent.token());
    for (int i = 0; i < 4; ++i)
        group.add([](CancelToken token) -> Task<> { co_await sleepFor(60s, token); });
    QTimer::singleShot(10, [&] { parent.cancel(); });
    EXPECT_THROW(test::await(group.run()), CancelledError);
}

TEST(TaskGroup, EmptyGroupFinishesAtOnce)
{
    TaskGroup group(2);
    EXPECT_NO_THROW(test::await(group.run()));
}

TEST(TaskGroup, AChildsOwnCancellationCancelsItsSiblings)
{
    TaskGroup group(2);
    bool siblingCancelled = false;
    // This child ignores its token and throws by itself, so the cancellation starts inside the
    // group.
    group.add([](CancelToken) -> Task<> {
        co_await sleepFor(5ms);
        throw CancelledError();
    });
    group.add([&](CancelToken token) -> Task<> {
        try {
            co_await sleepFor(5s, token);
        } catch (const CancelledError &) {
            siblingCancelled = true;
            throw;
        }
    });
    EXPECT_THROW(test::await(group.run()), CancelledError);
    EXPECT_TRUE(siblingCancelled);
}

TEST(TaskGroup, ManyChildrenThatNeverSuspendKeepTheStackFlat)
{
    TaskGroup group(1);
    int done = 0;
    // Each child ends while it is being started. If the end of one child started the next by a
    // nested call, 50,000 levels would pile up on the stack.
    for (int i = 0; i < 50'000; ++i)
        group.add([&](CancelToken) -> Task<> {
            ++done;
            co_return;
        });
    test::await(group.run());
    EXPECT_EQ(done, 50'000);
}
