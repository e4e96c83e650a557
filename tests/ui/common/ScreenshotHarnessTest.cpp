/*
 * Checks the harness that the screen tests draw and measure with. One test shows a QML snippet in
 * a window, grabs it and checks colours, font and glyph pixels; the other checks that a missing
 * item gives null and that a QML load error is reported as a test failure naming its cause.
 */
#include "common/Darkroom.h"
#include "support/ScreenshotHarness.h"

#include <QFile>
#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace pelko::test {
namespace {

TEST(ScreenshotHarness, DrawsThemeColoursAndChineseInTheInterfaceFont)
{
    ScreenshotHarness screen;
    QQuickItem *root = screen.showQml(R"(
        Rectangle {
            width: 240; height: 120
            color: Darkroom.amber
            Label {
                objectName: "title"
                anchors.centerIn: parent
                text: title
                color: Darkroom.onAmber
                font.pixelSize: 28
            }
            required property string title
        })", {{QStringLiteral("title"), QStringLiteral("资料库")}}, QSize(400, 200));
    ASSERT_TRUE(root);
    screen.grab();

    // The root is smaller than the window (240 x 120 in 400 x 200) and does not cover its corner.
    EXPECT_TRUE(screen.pixelNear({8, 8}, Darkroom::base()));                 // the window ground
    EXPECT_TRUE(screen.pixelNear(screen.sceneRect(root).topLeft() + QPointF(4, 4), Darkroom::amber()));
    QQuickItem *title = screen.find(QStringLiteral("title"));
    ASSERT_TRUE(title);
    const QFont font = title->property("font").value<QFont>();
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(QChar(0x5E93)));  // 库
    // Glyph strokes in the label's colour: the text was drawn, not left out.
    EXPECT_GT(screen.countPixels(screen.sceneRect(title), Darkroom::onAmber(), 24), 60);
    EXPECT_TRUE(QFile::exists(screen.lastScreenshotPath()));
}

TEST(ScreenshotHarness, ReportsAMissingItemAndLoadErrors)
{
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml("Item { width: 10; height: 10 }"));
    EXPECT_EQ(screen.find(QStringLiteral("absent")), nullptr);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // Declared after the reporter and so destroyed before it: failures the harness adds on
        // this thread at any point of its life land in `failures` instead of failing this test.
        ScreenshotHarness broken;
        EXPECT_EQ(broken.showQml("Rectangle { colour: 3 }"), nullptr);
    }
    // Asserts rather than expects, because the next line reads result 0, which must exist.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("colour"), std::string::npos);
}

} // namespace
} // namespace pelko::test
