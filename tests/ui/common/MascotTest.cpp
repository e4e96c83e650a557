/*
 * Checks the mascot's eye geometry and its timed behaviour without drawing anything. A table of
 * cases feeds the static pupil calculation, a second test checks that both pupils of a model
 * object answer to one pointer, and the last runs the real blink timer. That last test waits out
 * two full periods in which nothing may happen, so it takes at least twelve seconds.
 */
#include "MascotModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko {
namespace {

using Mood = MascotModel::Mood;

struct PupilCase {
    const char *name;
    std::optional<QPointF> pointer; // window points; the mascot's frame is (100, 50, 100 × 120)
    QRectF frame;
    Mood mood;
    QPointF gaze;
    QPointF offset; // of the left eye, centred at (141, 106) in window points
};
class PupilOffset : public ::testing::TestWithParam<PupilCase> {};

TEST_P(PupilOffset, FollowsThePointerOrTheGaze)
{
    const PupilCase &c = GetParam();
    // With the width at 100, offsets come out in the same units as the window points of the cases.
    const QPointF offset = MascotModel::pupilOffset(MascotModel::leftEye, MascotModel::eyeSize, 100, c.frame,
                                                    c.pointer, c.mood, c.gaze);
    EXPECT_NEAR(offset.x(), c.offset.x(), 1e-9) << c.name;
    EXPECT_NEAR(offset.y(), c.offset.y(), 1e-9) << c.name;
}
const QRectF frame(100, 50, 100, 120);
// The full offset is 3.5 across and 6.5 down, reached at a distance of 160: a pointer 80 to the
// right gives 80 / 160 × 3.5 = 1.75, and one 800 below stays at 6.5. A gaze longer than 1 is cut
// to length 1, so (3, 4) with length 5 becomes (0.6, 0.8). A pointer overrides the gaze, and
// directly on the eye it must give zero although it has no direction.
INSTANTIATE_TEST_SUITE_P(Cases, PupilOffset, ::testing::Values(
    PupilCase{"no pointer, no gaze", std::nullopt, frame, Mood::Looking, {0, 0}, {0, 0}},
    PupilCase{"no pointer, gaze", std::nullopt, frame, Mood::Looking, {1, -1}, {3.5 / std::sqrt(2.0), -6.5 / std::sqrt(2.0)}},
    PupilCase{"gaze (3, 4) acts as (0.6, 0.8)", std::nullopt, frame, Mood::Looking, {3, 4}, {0.6 * 3.5, 0.8 * 6.5}},
    PupilCase{"pointer on the eye", QPointF(141, 106), frame, Mood::Looking, {1, 0}, {0, 0}},
    PupilCase{"pointer 80 to the right", QPointF(221, 106), frame, Mood::Looking, {0, 0}, {1.75, 0}},
    PupilCase{"pointer 160 to the right", QPointF(301, 106), frame, Mood::Looking, {0, 0}, {3.5, 0}},
    PupilCase{"pointer far below", QPointF(141, 906), frame, Mood::Looking, {0, 0}, {0, 6.5}},
    PupilCase{"unmeasured frame uses the gaze", QPointF(301, 106), QRectF(), Mood::Looking, {0, 1}, {0, 6.5}},
    PupilCase{"happy without pointer looks ahead", std::nullopt, frame, Mood::Happy, {1, 0}, {0, 0}}));

TEST(MascotModel, TheTwoPupilsConvergeOnANearPointerAndScaleWithTheWidth)
{
    MascotModel mascot;
    mascot.setWidth(200);
    mascot.setFrame(QRectF(0, 0, 200, 240));
    // x = 105 lies right of the left eye at 82 and left of the right eye at 128, so the two
    // offsets must have opposite signs.
    mascot.setPointer(QPointF(105, 107)); // between the eyes (82, 112) and (128, 102)
    EXPECT_GT(mascot.leftPupil().x(), 0);
    EXPECT_LT(mascot.rightPupil().x(), 0);
    mascot.clearPointer();
    EXPECT_EQ(mascot.leftPupil(), QPointF(0, 0));
}

TEST(MascotModel, BlinksOnlyWhileShownAndNeverWithReducedMotionAndBobsOnlyWhenBusy)
{
    MascotModel mascot;
    // The delay varies from call to call, so many draws are checked against the range. Its upper
    // end of 5500 ms is why the waits below last 6000.
    for (int i = 0; i < 200; ++i) {
        const int delay = mascot.nextBlinkDelayMs();
        ASSERT_GE(delay, 2500);
        ASSERT_LE(delay, 5500);
    }
    mascot.setBusy(true);
    EXPECT_TRUE(mascot.bobbing());
    mascot.setReduceMotion(true);
    EXPECT_FALSE(mascot.bobbing());
    mascot.setRunning(true);
    QSignalSpy blinked(&mascot, &MascotModel::blinkingChanged);
    EXPECT_FALSE(blinked.wait(6000)); // reduced motion: no blink in the longest wait
    // Lifting reduced motion must start the blinking again by itself, since running was already
    // set and is not set again.
    mascot.setReduceMotion(false);
    ASSERT_TRUE(blinked.wait(6000));
    EXPECT_TRUE(mascot.blinking());
    // The first signal was the eyes closing; the next is their opening, so blinking() must read
    // false again.
    ASSERT_TRUE(blinked.wait(5000)); // the eyes open again after 0.11 s
    EXPECT_FALSE(mascot.blinking());
    mascot.setRunning(false);
    EXPECT_FALSE(blinked.wait(6000));
}

} // namespace
} // namespace pelko
