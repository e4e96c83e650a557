#include "common/Darkroom.h"
#include "support/ScreenshotHarness.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

TEST(MascotScreens, PropsMoodsAndEyesThatFollowThePointer)
{
    ScreenshotHarness screen;
    QQuickItem *root = screen.showQml(R"(
        Row {
            spacing: 24
            Mascot { objectName: "arrow"; width: 108 }
            Mascot { objectName: "subtitles"; width: 108; prop: MascotModel.Subtitles; gaze: Qt.point(1, 0) }
            Mascot { objectName: "question"; width: 108; prop: MascotModel.Question; mood: MascotModel.Happy }
            Mascot { objectName: "big"; width: 200; hasPointer: true; pointer: Qt.point(x + 300, y) }
        })", {}, QSize(640, 300));
    ASSERT_TRUE(root);
    screen.grab();
    const QRectF arrow = screen.sceneRect(QStringLiteral("arrow"));
    EXPECT_EQ(arrow.size(), QSizeF(108, 129.6));
    EXPECT_EQ(screen.sceneRect(QStringLiteral("big")).size(), QSizeF(200, 240));
    const qreal s = 1.08;
    // The body's ink below the eyes, the whites of the eyes, the arrow in cream at the top.
    EXPECT_TRUE(screen.pixelNear(arrow.topLeft() + QPointF(50 * s, 80 * s), QColor(0x17, 0x11, 0x0D), 6));
    EXPECT_TRUE(screen.pixelNear(arrow.topLeft() + QPointF(41 * s, 50 * s), Darkroom::text(), 12));
    EXPECT_TRUE(screen.pixelNear(arrow.topLeft() + QPointF(50 * s, 8 * s), Darkroom::text(), 12));
    // The orange outline shows along the left side.
    EXPECT_GT(screen.countPixels(QRectF(arrow.left() + 5 * s, arrow.top() + 60 * s, 3 * s, 20 * s), QColor(0xD9, 0x7A, 0x1E), 40), 4);
    // The lower part fades into the ground.
    EXPECT_TRUE(screen.pixelNear(arrow.topLeft() + QPointF(50 * s, 119 * s), Darkroom::base(), 10));
    // Happy eyes are arcs: the eye's middle shows the body's ink, not a white.
    const QRectF question = screen.sceneRect(QStringLiteral("question"));
    EXPECT_FALSE(screen.pixelNear(question.topLeft() + QPointF(41 * s, 60 * s), Darkroom::text(), 40));
    // The big one's pupils look right, toward the pointer: more white on the left of each eye.
    const QRectF big = screen.sceneRect(QStringLiteral("big"));
    const qreal b = 2;
    const int leftWhite = screen.countPixels(QRectF(big.left() + 34 * b, big.top() + 50 * b, 6 * b, 12 * b), Darkroom::text(), 30);
    const int rightWhite = screen.countPixels(QRectF(big.left() + 42 * b, big.top() + 50 * b, 6 * b, 12 * b), Darkroom::text(), 30);
    EXPECT_GT(leftWhite, rightWhite);
}

} // namespace
} // namespace pelko::test
