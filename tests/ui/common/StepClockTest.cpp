/*
 * Checks a clock that counts steps round a cycle, moved by hand through `advance` or on its own
 * while running. Signal spies check that a call which changes nothing emits nothing.
 */
#include "common/StepClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko {
namespace {

struct CycleCase {
    int stepsPerCycle;
    int advances;
    int step;
    double progress;
};

class StepClockCycle : public ::testing::TestWithParam<CycleCase> {};

TEST_P(StepClockCycle, WrapsAtTheEndOfItsCycle)
{
    const CycleCase &c = GetParam();
    StepClock clock;
    clock.setStepsPerCycle(c.stepsPerCycle);
    for (int i = 0; i < c.advances; ++i)
        clock.advance();
    EXPECT_EQ(clock.step(), c.step);
    EXPECT_DOUBLE_EQ(clock.progress(), c.progress);
}

// With 16 steps, 20 advances pass the end once: 20 - 16 = 4, and 4 / 16 = 0.25.
INSTANTIATE_TEST_SUITE_P(Cycles, StepClockCycle, ::testing::Values(
    CycleCase{10, 0, 0, 0.0},
    CycleCase{10, 3, 3, 0.3},
    CycleCase{10, 10, 0, 0.0},
    CycleCase{16, 20, 4, 0.25},
    CycleCase{1, 5, 0, 0.0},
    CycleCase{0, 2, 0, 0.0})); // a cycle of no steps is one step

TEST(StepClock, ShorteningTheCycleBringsALaterStepBackToTheStart)
{
    StepClock clock;
    for (int i = 0; i < 7; ++i)
        clock.advance();
    QSignalSpy changed(&clock, &StepClock::stepChanged);
    // Step 7 still fits a cycle of 8 and stays. A cycle of 5 resets it to 0, not to 7 - 5 = 2.
    clock.setStepsPerCycle(8);
    EXPECT_EQ(changed.size(), 0);
    clock.setStepsPerCycle(5);
    EXPECT_EQ(clock.step(), 0);
    EXPECT_EQ(changed.size(), 1);
}

TEST(StepClock, StepsAtItsRateWhileRunning)
{
    StepClock clock;
    EXPECT_EQ(clock.stepsPerSecond(), 8);
    QSignalSpy running(&clock, &StepClock::runningChanged);
    QSignalSpy stepped(&clock, &StepClock::stepChanged);
    clock.setRunning(true);
    clock.setRunning(true);
    EXPECT_EQ(running.size(), 1);
    // At 8 steps a second the first step is due after about 125 ms.
    ASSERT_TRUE(stepped.wait(5000));
    clock.setRunning(false);
    EXPECT_FALSE(clock.isRunning());
    EXPECT_EQ(running.size(), 2);
}

} // namespace
} // namespace pelko
