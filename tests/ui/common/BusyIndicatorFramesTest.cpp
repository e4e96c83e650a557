#include "common/Darkroom.h"
#include "support/DrawRate.h"
#include "support/ScreenshotHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pelko::test {
namespace {

// Busy indicators over a still window: each redraws it once per step of its clock (ten a
// second), not at display rate.
struct IndicatorCase {
    const char *name;
    const char *qml;
};

class BusyIndicatorFrames : public ::testing::TestWithParam<IndicatorCase> {};

TEST_P(BusyIndicatorFrames, DrawTheWindowOncePerStep)
{
    MovingViews moving;
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml(GetParam().qml));
    ASSERT_TRUE(screen.settle());

    const FramesOverBeats drawn = framesOverBeats(screen.window(), 6);
    ASSERT_EQ(drawn.beats, 6);
    EXPECT_LE(drawn.frames, drawn.beats + 2) << GetParam().name;
    EXPECT_GE(drawn.frames, 2) << GetParam().name << " stands still";
}

INSTANTIATE_TEST_SUITE_P(EachKind, BusyIndicatorFrames, ::testing::Values(
    IndicatorCase{"spinner", "SteppedBusyIndicator { running: true; width: 32; height: 32 }"},
    IndicatorCase{"small spinner", "SteppedBusyIndicator { running: true; width: 16; height: 16; padding: 0 }"},
    IndicatorCase{"ring", "ProgressRing { hasFraction: false }"}),
    [](const auto &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(BusyIndicatorFrames, AStoppedSpinnerDrawsNothing)
{
    MovingViews moving;
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml("SteppedBusyIndicator { running: false }"));
    ASSERT_TRUE(screen.settle());
    const FramesOverBeats drawn = framesOverBeats(screen.window(), 3);
    ASSERT_EQ(drawn.beats, 3);
    EXPECT_EQ(drawn.frames, 0);
}

// With reduced motion the spinner shows its ring and stands still.
TEST(BusyIndicatorScreens, ARunningSpinnerShowsItsRing)
{
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml(R"(
        Row {
            spacing: 20
            SteppedBusyIndicator { objectName: "large"; running: true }
            SteppedBusyIndicator { objectName: "small"; running: true; width: 16; height: 16; padding: 0 }
            SteppedBusyIndicator { objectName: "stopped"; running: false }
        })", {}, QSize(240, 100)));
    ASSERT_TRUE(screen.settle());
    screen.grab();
    // Pixels of the ring: those that are not the ground.
    const auto ink = [&](const char *name) {
        const QRectF box = screen.sceneRect(QString::fromLatin1(name));
        return int(box.width() * box.height()) - screen.countPixels(box, Darkroom::base(), 6);
    };
    EXPECT_GT(ink("large"), 60);
    EXPECT_GT(ink("small"), 8);
    EXPECT_LE(ink("stopped"), 2);
    // The grab's own frame is drawn before the count begins.
    ASSERT_TRUE(screen.settle());
    const FramesOverBeats drawn = framesOverBeats(screen.window(), 3);
    EXPECT_EQ(drawn.frames, 0);
}

} // namespace
} // namespace pelko::test
