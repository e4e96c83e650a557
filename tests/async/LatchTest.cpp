/*
 * Checks when and where a Latch resumes the coroutines that wait on it. waitOn() starts at once,
 * parks on a closed latch and counts its resumption, which arrives through the event loop that
 * test::await() runs.
 */
#include "async/Latch.h"

#include "async/MainThread.h"
#include "support/TestTask.h"

#include <QThread>
#include <gtest/gtest.h>

#include <thread>

using namespace pelko;

namespace {

Task<> waitOn(Latch latch, int &resumed, bool &onMainThread)
{
    co_await latch;
    ++resumed;
    onMainThread = isMainThread();
}

} // namespace

TEST(Latch, ResumesEveryWaiterOnceLaterNeverInsideOpen)
{
    Latch latch;
    int resumed = 0;
    bool onMain = false;
    auto first = waitOn(latch, resumed, onMain);
    auto second = waitOn(latch, resumed, onMain);
    latch.open();
    EXPECT_EQ(resumed, 0);
    // Opening again adds no resumption, so the count below is 2 and not 4.
    latch.open();
    test::await(std::move(first));
    test::await(std::move(second));
    EXPECT_EQ(resumed, 2);

    auto late = waitOn(latch, resumed, onMain); // an open latch does not suspend
    EXPECT_EQ(resumed, 3);
}

TEST(Latch, OpenedOnAnotherThreadResumesOnTheMainThread)
{
    Latch latch;
    int resumed = 0;
    bool onMain = false;
    auto waiting = waitOn(latch, resumed, onMain);
    // The lambda holds a copy of the latch, and opening the copy releases the waiter of the
    // original.
    std::thread opener([latch] { latch.open(); });
    opener.join();
    test::await(std::move(waiting));
    EXPECT_EQ(resumed, 1);
    EXPECT_TRUE(onMain);
}

TEST(LatchDeathTest, WaitingOffTheMainThreadAborts)
{
    EXPECT_DEATH(
        {
            std::thread worker([] {
                Latch latch;
                int resumed = 0;
                bool onMain = false;
                // The coroutine reaches its co_await on the worker thread, inside this call.
                auto waiting = waitOn(latch, resumed, onMain);
            });
            worker.join();
        },
        "only coroutines of the main thread");
}
