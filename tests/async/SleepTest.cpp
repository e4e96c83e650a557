/*
 * Checks that a sleep lasts its time and that cancellation ends it early with CancelledError. The
 * 60 s sleeps are far longer than a test should take, so a missed wake-up shows.
 */
#include "async/Sleep.h"

#include "support/TestTask.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace pelko;
using namespace std::chrono_literals;

TEST(Sleep, WaitsOutItsTime)
{
    QElapsedTimer clock;
    clock.start();
    test::await(sleepFor(30ms));
    // The bound lies under the 30 ms asked for, so a timer that fires slightly early still passes.
    EXPECT_GE(clock.elapsed(), 25);
}

TEST(Sleep, CancellationWakesItAtOnce)
{
    CancelSource source;
    QTimer::singleShot(10, [&] { source.cancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(test::await(sleepFor(60s, source.token())), CancelledError);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(Sleep, CancellationFromAnotherThreadWakesIt)
{
    CancelSource source;
    std::thread canceller([&] {
        std::this_thread::sleep_for(20ms);
        source.cancel();
    });
    EXPECT_THROW(test::await(sleepFor(60s, source.token())), CancelledError);
    canceller.join();
}

TEST(Sleep, AlreadyCancelledThrowsWithoutWaiting)
{
    CancelSource source;
    source.cancel();
    EXPECT_THROW(test::await(sleepFor(60s, source.token())), CancelledError);
}
