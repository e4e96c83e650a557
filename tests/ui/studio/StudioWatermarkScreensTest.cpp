/*
 * Shows the watermark over a plain picture and follows it from its place in the corner to its
 * dismissal. Settings and usage recorder are real objects over a test folder, an in-memory
 * keychain and a recorded event list; the QML scene gets them as required properties, so one click
 * can be traced to the setting, its signal and the event. The hover step must come before the
 * click, because the close button has no width until the pointer is on the mark.
 */
#include "StudioFixture.h"

#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/UsageRecorder.h"

#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

TEST(StudioWatermarkScreens, SitsInTheCornerAndClosesOnce)
{
    // The settings file lies in a folder made for this test, so the watermark setting starts from
    // its default. These objects are declared before the screen and so outlive the scene that uses
    // them.
    UserDefaults defaults(TestEnvironment::makeFolder(QStringLiteral("watermark")) + "/settings.json");
    InMemoryKeychain keychain;
    AppSettings settings(defaults, keychain);
    RecordedUsage events;
    UsageRecorder usage(events);
    ASSERT_TRUE(settings.studioWatermark());

    ScreenshotHarness screen;
    // A picture of 960 × 540 points: scale 0.5, the row 22 points from the right and 21 from the
    // bottom, so the label itself lies 52 × 0.5 and 46 × 0.5 points from the edges.
    QQuickItem *mark = screen.showQml(R"(
        Rectangle {
            width: 960; height: 540; color: "#3a4a5a"
            required property AppSettings settings
            required property UsageRecorder usage
            StudioWatermark { anchors.fill: parent; settings: parent.settings; usage: parent.usage }
        })", {{QStringLiteral("settings"), QVariant::fromValue<QObject *>(&settings)},
              {QStringLiteral("usage"), QVariant::fromValue<QObject *>(&usage)}},
        QSize(960, 540));
    ASSERT_TRUE(mark);
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("shown"));
    const QRectF label = screen.sceneRect(QStringLiteral("watermarkLabel"));
    // 52 × 0.5 = 26 and 46 × 0.5 = 23. That puts the label 4 points further in than the row's
    // right end and 2 above its bottom.
    EXPECT_NEAR(label.right(), 960 - 26, 0.5);
    EXPECT_NEAR(label.bottom(), 540 - 23, 0.5);
    // The close button is out of sight and takes no room (it stays in the Tab chain).
    QQuickItem *close = screen.find(QStringLiteral("watermarkClose"));
    EXPECT_EQ(close->width(), 0);
    EXPECT_EQ(close->opacity(), 0);

    QTest::mouseMove(screen.window(), label.center().toPoint());
    // Any width above 0 will do here; the final position is measured only after settle().
    ASSERT_TRUE(screen.waitUntil([&] { return close->width() > 0 && close->opacity() == 1; }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("hovered"));
    EXPECT_NEAR(screen.sceneRect(QStringLiteral("watermarkLabel")).right(), 960 - 26 - 20, 0.5)
        << "the close button pushes the label 20 points to the left";

    // Set up before the click, so that it counts every change the click makes to the setting.
    QSignalSpy written(&settings, &AppSettings::studioWatermarkChanged);
    handClick(screen.window(), screen.centreOf(QStringLiteral("watermarkClose")).toPoint());
    EXPECT_FALSE(settings.studioWatermark());
    EXPECT_EQ(written.size(), 1);
    EXPECT_EQ(events.named(QStringLiteral("watermark_closed")).size(), 1);
    EXPECT_FALSE(screen.find(QStringLiteral("watermarkRow"))->isVisible()) << "no watermark and no hover area";
}

} // namespace
} // namespace pelko::test
