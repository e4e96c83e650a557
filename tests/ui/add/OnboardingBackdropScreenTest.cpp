// The onboarding's backdrop in a real window: faint motifs towards the edges, a plain middle.
#include "common/Darkroom.h"
#include "support/ScreenshotHarness.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Runs at two window sizes, a fresh harness for each; a failed load ends the whole test, so the
// second size is then not tried.
TEST(OnboardingBackdropScreen, MotifsShowAtTheEdgesAndTheMiddleStaysPlain)
{
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ScreenshotHarness screen;
        ASSERT_TRUE(screen.showComponent(QStringLiteral("OnboardingBackdrop"),
                                         {{"width", size.width()}, {"height", size.height()}}, size));
        screen.grab(QString::number(size.width()));
        const QPointF middle(size.width() / 2.0, size.height() / 2.0);
        EXPECT_TRUE(screen.pixelNear(middle, Darkroom::base(), 3));
        // The corners hold line drawings: pixels clearly lighter than the ground.
        const QRectF corner(0, 0, size.width() / 4.0, size.height() / 4.0);
        // The count of ground-coloured pixels must fall at least 200 short of the corner's area.
        // At 960 by 600 the corner is 240 by 150, or 36000, so the count must stay below 35800; an
        // empty corner would fail.
        EXPECT_LT(screen.countPixels(corner, Darkroom::base(), 6), int(corner.width() * corner.height()) - 200);
    }
}

TEST(OnboardingBackdropScreen, TheStepIndicatorOnTheSecondStep)
{
    ScreenshotHarness screen;
    // The step index counts from zero, so 1 is the second step: marker 1 must be amber and marker
    // 2, still ahead, the raised colour.
    ASSERT_TRUE(screen.showQml(R"(
Item {
    width: 960; height: 600
    OnboardingBackdrop { anchors.fill: parent }
    OnboardingProgress { objectName: "progress"; current: 1; anchors.horizontalCenter: parent.horizontalCenter; y: 40 }
})", {}, {960, 600}));
    screen.grab();
    EXPECT_TRUE(screen.pixelNear(screen.centreOf(QStringLiteral("onboardingMarker-1")) + QPointF(0, 7), Darkroom::amber(), 8));
    EXPECT_TRUE(screen.pixelNear(screen.centreOf(QStringLiteral("onboardingMarker-2")) + QPointF(0, 7), Darkroom::raised(), 8));
    const QRectF row = screen.sceneRect(QStringLiteral("progress"));
    // The lower bound catches a row that collapsed, the upper one a row running past the 960 wide
    // window.
    EXPECT_GT(row.width(), 200);
    EXPECT_LT(row.right(), 960);
}

} // namespace
