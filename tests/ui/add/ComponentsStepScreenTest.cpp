// The components step in a real window over the real tool manager: a failed install shows its
// message in coral with 反馈 and 重试, a running one its bar, a missing one its size.
#include "ComponentsStepModel.h"
#include "WorkflowFixture.h"

#include "common/Darkroom.h"
#include "shell/AppNavigation.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"
#include "support/TabWalk.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

const QByteArray stepInBackdrop = R"(
Item {
    id: root
    required property ToolManager tools
    required property AppSettings settings
    required property AppNavigation navigation
    OnboardingBackdrop { anchors.fill: parent }
    ComponentsStepView {
        objectName: "step"
        anchors.centerIn: parent
        width: 500
        tools: root.tools; settings: root.settings; navigation: root.navigation
        pointer: MascotPointer {}
    }
}
)";

TEST(ComponentsStepScreen, FailedRunningAndMissingTools)
{
    WorkflowFixture fixture;
    AppNavigation navigation;
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml(stepInBackdrop,
                               {{"tools", QVariant::fromValue<QObject *>(&fixture.tools)},
                                {"settings", QVariant::fromValue<QObject *>(&fixture.pipeline.settings)},
                                {"navigation", QVariant::fromValue<QObject *>(&navigation)}},
                               {960, 600}));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("componentsPrimary")->isEnabled(); }, 20'000));
    auto *model = screen.window()->findChild<ComponentsStepModel *>();
    ASSERT_TRUE(model);

    // Both missing: their sizes, the download of both, the skip link.
    fixture.makeMissing(ExternalTool::YtDlp);
    fixture.makeMissing(ExternalTool::FFmpeg);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("componentsPrimary")->property("text") == "下载（约 107 MB）"; }));
    screen.grab("missing");
    EXPECT_EQ(screen.find("componentsFooter")->property("text").toString(), "跳过，用到时再下载");
    EXPECT_TRUE(screen.find("componentsFooter")->isVisible());
    // Each control takes the keys in turn with its ring, the skip link too.
    ASSERT_TRUE(screen.activate());
    const auto expectWalkReaches = [&](QStringList names) {
        const QList<TabStop> stops = walkWithTab(screen, nullptr, 10);
        const QString seen = stopNames(stops);
        for (const TabStop &stop : stops) {
            names.removeAll(stop.name);
            EXPECT_GT(stop.ringInk, 30) << stop.name.toStdString() << " in " << seen.toStdString();
        }
        EXPECT_TRUE(names.isEmpty()) << names.join(", ").toStdString() << " not in " << seen.toStdString();
    };
    expectWalkReaches({"componentsBack", "componentsPrimary", "componentsSkip"});

    fixture.makeFailed(ExternalTool::YtDlp);
    fixture.makeWorking(ExternalTool::FFmpeg);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("componentsPrimary")->property("text") == "下载（约 37 MB）"; }));
    ASSERT_TRUE(screen.waitUntil([&] {
        return screen.find("componentRow-1")->property("entry").toMap().value("statusText") == "50%";
    }));
    screen.grab("failed");
    QQuickItem *failedRow = screen.find("componentRow-0");
    EXPECT_EQ(ScreenshotHarness::find("componentCaption", failedRow)->property("text").toString(), "安装失败：网络不通");
    EXPECT_GT(screen.countPixels(screen.sceneRect(ScreenshotHarness::find("componentCaption", failedRow)), Darkroom::coral(), 40), 20);
    EXPECT_TRUE(ScreenshotHarness::find("componentRetry", failedRow)->isVisible());
    // The running install shows its bar, not the spinner.
    QQuickItem *runningRow = screen.find("componentRow-1");
    EXPECT_GT(screen.countPixels(screen.sceneRect(runningRow), Darkroom::amber(), 30), 40);
    expectWalkReaches({"componentFeedback", "componentRetry", "componentsPrimary"});

    // 反馈 hands on what the report is about; 重试 starts the install again.
    QSignalSpy feedback(model, &ComponentsStepModel::feedbackRequested);
    QQuickItem *link = ScreenshotHarness::find("componentFeedback", failedRow);
    ASSERT_TRUE(link && link->isVisible());
    handClick(screen.window(), screen.sceneRect(link).center().toPoint());
    ASSERT_EQ(feedback.size(), 1);
    EXPECT_EQ(feedback[0][1].toString(), "component_failed");
    EXPECT_EQ(feedback[0][2].toStringList(), (QStringList{"安装 yt-dlp", "安装失败：网络不通"}));
    EXPECT_FALSE(feedback[0][0].toUuid().isNull());
}

} // namespace
} // namespace pelko::test
