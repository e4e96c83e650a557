/*
 * Checks the glow's clock: milliseconds become wrapped seconds, and a running clock signals time
 * changes unless the environment asks for reduced motion.
 */
#include "GlowClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

TEST(GlowClock, CountsSecondsWrappedAtAThousand)
{
    EXPECT_DOUBLE_EQ(GlowClock::wrappedSeconds(0), 0);
    // A negative time is clamped to 0, not wrapped round to 995.
    EXPECT_DOUBLE_EQ(GlowClock::wrappedSeconds(-5), 0);
    EXPECT_DOUBLE_EQ(GlowClock::wrappedSeconds(2'500), 2.5);
    EXPECT_NEAR(GlowClock::wrappedSeconds(999'999), 999.999, 1e-9);
    EXPECT_NEAR(GlowClock::wrappedSeconds(1'000'040), 0.04, 1e-9); // after 1000 s, just above 0
}

TEST(GlowClock, TicksWhileRunningAndStandsStillWithReducedMotion)
{
    // A value inherited from the shell would keep this clock from ticking.
    qunsetenv("PELKO_REDUCE_MOTION");
    GlowClock clock;
    QSignalSpy ticks(&clock, &GlowClock::timeChanged);
    clock.setRunning(true);
    ASSERT_TRUE(ticks.wait(10000));
    EXPECT_GT(clock.time(), 0);
    clock.setRunning(false);

    qputenv("PELKO_REDUCE_MOTION", "1");
    GlowClock still;
    QSignalSpy none(&still, &GlowClock::timeChanged);
    still.setRunning(true);
    EXPECT_TRUE(still.isRunning());
    EXPECT_FALSE(none.wait(4 * GlowClock::frameIntervalMs)); // no frame is produced
    // The environment is process-wide, so later tests would inherit the setting.
    qunsetenv("PELKO_REDUCE_MOTION");
}

} // namespace
