/*
 * Checks that blockingWait returns the task's own result even when the application is told to quit
 * while it waits.
 */
#include "async/BlockingWait.h"

#include "async/Sleep.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pelko;
using namespace std::chrono_literals;

TEST(BlockingWait, AnOutsideQuitDoesNotEndTheWaitBeforeTheTask)
{
    bool finished = false;
    // Fires at 5 ms, well inside the task's 50 ms sleep.
    QTimer::singleShot(5, [] { QCoreApplication::exit(0); });
    const int value = blockingWait([](bool &finished) -> Task<int> {
        co_await sleepFor(50ms);
        finished = true;
        co_return 7;
    }(finished));
    EXPECT_TRUE(finished);
    EXPECT_EQ(value, 7);
}
