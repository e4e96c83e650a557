// The onboarding's backdrop in a real window: faint motifs towards the edges, a plain middle.
#include "common/Darkroom.h"
#include "support/ScreenshotHarness.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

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
        EXPECT_LT(screen.countPixels(corner, Darkroom::base(), 6), int(corner.width() * corner.height()) - 200);
    }
}

} // namespace
