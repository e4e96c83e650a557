/*
 * Checks a TaskHandle as the owner of a running task: spawn() starts it with a token, join() hands
 * out its value or its exception, and cancelling or destroying the handle cancels the token.
 */
#include "async/TaskHandle.h"

#include "async/Sleep.h"
#include "support/TestTask.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pelko;
using namespace std::chrono_literals;

TEST(TaskHandle, JoinReturnsTheValue)
{
    auto handle = TaskHandle<int>::spawn([](CancelToken token) -> Task<int> {
        co_await sleepFor(2ms, token);
        co_return 7;
    });
    EXPECT_FALSE(handle.isFinished());
    EXPECT_EQ(test::await(handle.join()), 7);
    EXPECT_TRUE(handle.isFinished());
    EXPECT_EQ(test::await(handle.join()), 7); // joining twice is fine
}

TEST(TaskHandle, CancelEndsTheTaskAndJoinRethrows)
{
    auto handle = TaskHandle<>::spawn([](CancelToken token) -> Task<> { co_await sleepFor(60s, token); });
    handle.cancel();
    EXPECT_THROW(test::await(handle.join()), CancelledError);
}

TEST(TaskHandle, ErrorsReachTheJoiner)
{
    auto handle = TaskHandle<>::spawn([](CancelToken) -> Task<> {
        co_await sleepFor(1ms);
        throw std::runtime_error("boom");
    });
    EXPECT_THROW(test::await(handle.join()), std::runtime_error);
}

TEST(TaskHandle, DestroyingTheHandleCancelsTheTask)
{
    bool sawCancel = false;
    {
        // The task can outlive the handle, so the flag it captures by reference is declared
        // outside this block.
        auto handle = TaskHandle<>::spawn([&](CancelToken token) -> Task<> {
            try {
                co_await sleepFor(60s, token);
            } catch (const CancelledError &) {
                sawCancel = true;
            }
        });
    }
    // Runs the event loop so that the cancelled task can resume and reach its catch block.
    test::await(sleepFor(5ms));
    EXPECT_TRUE(sawCancel);
}
