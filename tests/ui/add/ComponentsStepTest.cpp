/*
 * Tests the step that installs the two tools, in three layers. page() and statusLabel() are
 * checked with statuses made by hand. installMissing() and finish() then run over a real
 * ToolManager, with a recorder in place of the usage events. Last, ComponentsStepModel is driven
 * through its setters and activatePrimary(), and its view map must follow the statuses. A finish
 * is refused until the tools have been checked, and a started install changes what the page
 * offers.
 */
#include "ComponentsStep.h"
#include "ComponentsStepModel.h"

#include "WorkflowFixture.h"
#include "platform/UsageEvents.h"
#include "shell/AppNavigation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::ComponentsStep;
using Kind = StatusLabel::Kind;

namespace {

ToolStatus installed() { return ToolStatus::installed({QStringLiteral("/usr/bin/tool"), std::nullopt, false, true}); }

// One page to expect for a pair of tool statuses. hasStarted is an input like the two statuses: it
// tells page() that an install was begun, which the statuses alone no longer show once both tools
// are installed.
struct PageCase {
    const char *name;
    ToolStatus ytDlp;
    ToolStatus ffmpeg;
    bool hasStarted;
    const char *primary;
    bool primaryEnabled;
    Footer footer;
    bool pendingSubtitle; // "以下组件需要下载一次…" rather than "需要的组件都已就绪。"
    bool happy;
    bool busy;
    Kind ytDlpKind;
    Kind ffmpegKind;
};
class ComponentsPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(ComponentsPage, FollowsTheStatuses)
{
    const PageCase &c = GetParam();
    const Page p = page([&c](ExternalTool tool) { return tool == ExternalTool::YtDlp ? c.ytDlp : c.ffmpeg; },
                        c.hasStarted);
    EXPECT_EQ(p.primaryTitle, QString::fromUtf8(c.primary));
    // The table has no column for this flag; it must agree with the title, so a button that reads
    // 下载 is also one that downloads.
    EXPECT_EQ(p.primaryDownloads, p.primaryTitle.startsWith(QStringLiteral("下载")));
    EXPECT_EQ(p.primaryEnabled, c.primaryEnabled);
    EXPECT_EQ(p.footer, c.footer);
    EXPECT_EQ(p.footerText.isEmpty(), c.footer == Footer::none);
    EXPECT_EQ(p.subtitle, c.pendingSubtitle ? QStringLiteral("以下组件需要下载一次，之后都在本机运行。")
                                            : QStringLiteral("需要的组件都已就绪。"));
    EXPECT_EQ(p.allInstalled, c.happy);
    EXPECT_EQ(p.isBusy, c.busy);
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.rows[0].status.kind, c.ytDlpKind);
    EXPECT_EQ(p.rows[1].status.kind, c.ffmpegKind);
}

const ToolStatus missing = ToolStatus::missing();
const ToolStatus checking = ToolStatus::checking();
const ToolStatus working = ToolStatus::working(std::nullopt, QStringLiteral("正在下载…"));
const ToolStatus failed = ToolStatus::failed(QStringLiteral("网络不通"));

// The button adds up the tools that are missing or failed: 37 + 70 = 107 for both, 70 for FFmpeg
// alone, 37 for a failed yt-dlp while FFmpeg installs. With nothing to download it reads 开始使用, and
// it is off while the tools are being checked. The last case differs from the first in hasStarted
// alone, and only the subtitle changes.
INSTANTIATE_TEST_SUITE_P(Statuses, ComponentsPage, ::testing::Values(
    PageCase{"BothInstalled", installed(), installed(), false, "开始使用", true, Footer::none, false, true, false,
             Kind::ready, Kind::ready},
    PageCase{"BothMissing", missing, missing, false, "下载（约 107 MB）", true, Footer::skipLink, true, false, false,
             Kind::size, Kind::size},
    PageCase{"OnlyFFmpegMissing", installed(), missing, false, "下载（约 70 MB）", true, Footer::skipLink, true, false,
             false, Kind::ready, Kind::size},
    PageCase{"CheckingWaitsBeforeStarting", checking, checking, false, "开始使用", false, Footer::none, false, false,
             false, Kind::checking, Kind::checking},
    PageCase{"MissingWhileOtherChecksStillOffersDownload", checking, missing, false, "下载（约 70 MB）", true,
             Footer::skipLink, true, false, false, Kind::checking, Kind::size},
    PageCase{"BothInstalling", working, working, true, "开始使用", true, Footer::backgroundNote, true, false, true,
             Kind::progress, Kind::progress},
    PageCase{"FailedBesideInstalling", failed, working, true, "下载（约 37 MB）", true, Footer::skipLink, true, false,
             true, Kind::failed, Kind::progress},
    PageCase{"InstalledAfterStartKeepsSubtitle", installed(), installed(), true, "开始使用", true, Footer::none, true,
             true, false, Kind::ready, Kind::ready}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ComponentsRows, ShowTheToolAndItsFailure)
{
    const Page p = page([](ExternalTool tool) { return tool == ExternalTool::YtDlp ? failed : missing; }, false);
    EXPECT_EQ(p.rows[0].title, QStringLiteral("下载器 yt-dlp"));
    EXPECT_EQ(p.rows[0].systemImage, QStringLiteral("arrow.down.circle"));
    EXPECT_EQ(p.rows[0].failure, QStringLiteral("网络不通"));
    EXPECT_EQ(p.rows[1].title, QStringLiteral("FFmpeg"));
    EXPECT_EQ(p.rows[1].caption, QStringLiteral("合并音视频、导出字幕视频"));
    EXPECT_TRUE(p.rows[1].failure.isEmpty());
    EXPECT_EQ(p.rows[1].status.text, QStringLiteral("70 MB"));
}

struct ProgressCase {
    std::optional<double> fraction;
    // Empty when no usable fraction is known; the label then has no text either.
    std::optional<double> shown;
    const char *text;
};
class ComponentsProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ComponentsProgress, TruncatesThePercentage)
{
    const ProgressCase &c = GetParam();
    const StatusLabel label = statusLabel(ToolStatus::working(c.fraction, {}), 0);
    EXPECT_EQ(label.kind, Kind::progress);
    EXPECT_EQ(label.progress, c.shown);
    EXPECT_EQ(label.text, QString::fromUtf8(c.text));
}

// 0.999 shows 99%, not a rounded 100%, so 100% is left to a full fraction. 1.5 is cut to 1.0, and
// NaN counts as unknown; since NaN never equals itself, passing it on would fail the comparison.
INSTANTIATE_TEST_SUITE_P(Fractions, ComponentsProgress, ::testing::Values(
    ProgressCase{std::nullopt, std::nullopt, ""}, ProgressCase{0.0, 0.0, "0%"}, ProgressCase{0.999, 0.999, "99%"},
    ProgressCase{1.0, 1.0, "100%"}, ProgressCase{std::nan(""), std::nullopt, ""}, ProgressCase{1.5, 1.0, "100%"}));

// Keeps the captured events in order, with their properties, so that a test can tell how many were
// sent and what they said.
struct RecordedEvents : UsageEvents {
    bool isStarted() const override { return true; }
    void capture(const QString &event, const QVariantMap &properties) override { events.append({event, properties}); }
    QList<std::pair<QString, QVariantMap>> events;
};

// Over the real tool manager: Debian's /usr/bin tools count as installed.
class ComponentsActions : public ::testing::Test {
protected:
    test::WorkflowFixture fixture;
    AppNavigation navigation;
    RecordedEvents usage;
    // A reference into fixture, which must be declared above it because members are initialised in
    // the order of declaration.
    ToolManager &tools = fixture.tools;
};

TEST_F(ComponentsActions, SystemToolsNeedNoDownload)
{
    const Page p = page([this](ExternalTool tool) { return tools.status(tool); }, false);
    EXPECT_TRUE(p.allInstalled);
    EXPECT_EQ(p.primaryTitle, QStringLiteral("开始使用"));
    installMissing(tools);
    EXPECT_FALSE(tools.hasOperation(ExternalTool::YtDlp));
    EXPECT_FALSE(tools.hasOperation(ExternalTool::FFmpeg));
}

TEST_F(ComponentsActions, InstallsOnlyTheMissingTool)
{
    fixture.makeMissing(ExternalTool::FFmpeg);
    installMissing(tools);
    EXPECT_TRUE(tools.status(ExternalTool::YtDlp).isInstalled());
    EXPECT_FALSE(tools.hasOperation(ExternalTool::YtDlp));
    // Read straight after the call, without waiting: the status turns to working before
    // installMissing() returns.
    EXPECT_TRUE(tools.status(ExternalTool::FFmpeg).isWorking());
}

TEST_F(ComponentsActions, SkippingWhileInstallingRecordsNotAllInstalled)
{
    fixture.makeWorking(ExternalTool::YtDlp);
    fixture.makeMissing(ExternalTool::FFmpeg);
    // Starts on another page, so that the library expected below shows that finish() switched to
    // it.
    navigation.setSidebar(SidebarItem::browser());
    EXPECT_TRUE(finish(tools, navigation, fixture.pipeline.settings, usage));
    ASSERT_EQ(usage.events.size(), 1);
    EXPECT_EQ(usage.events[0].first, QStringLiteral("onboarding_completed"));
    EXPECT_EQ(usage.events[0].second, (QVariantMap{{QStringLiteral("installed_all"), false}}));
    EXPECT_EQ(navigation.sidebar(), SidebarItem::library());
    EXPECT_TRUE(fixture.pipeline.settings.hasCompletedOnboarding());
    EXPECT_TRUE(tools.status(ExternalTool::YtDlp).isWorking()); // the install goes on
}

TEST_F(ComponentsActions, FinishingWaitsForTheCheck)
{
    // Cleared first, so that the false expected below shows that finish() left the setting alone.
    fixture.pipeline.settings.setHasCompletedOnboarding(false);
    // A second manager that has not checked its tools yet. Its custom paths read as empty and
    // ignore writes, so no path set by a user plays a part.
    ToolManager unchecked{CustomToolPaths{[](ExternalTool) { return QString(); }, [](ExternalTool, const QString &) {}},
                          std::make_shared<ToolInstaller>(AppDirectories::toolsFolder())};
    EXPECT_FALSE(finish(unchecked, navigation, fixture.pipeline.settings, usage));
    EXPECT_TRUE(usage.events.isEmpty());
    EXPECT_FALSE(fixture.pipeline.settings.hasCompletedOnboarding());
    test::await(unchecked.prepareTools());
    EXPECT_TRUE(finish(unchecked, navigation, fixture.pipeline.settings, usage));
    EXPECT_EQ(usage.events.value(0).second, (QVariantMap{{QStringLiteral("installed_all"), true}}));
    // Cancels before waiting, so that the wait does not sit through a whole operation and none is
    // left running when the local manager is destroyed.
    for (ExternalTool tool : allCases<ExternalTool>()) {
        unchecked.cancelOperation(tool);
        test::await(unchecked.waitForOperation(tool));
    }
}

// The view's model follows the real tool manager: a tool going missing offers its download,
// Return starts it, and once only installs run Return finishes the onboarding.
TEST_F(ComponentsActions, ModelFollowsTheToolsThroughReturn)
{
    fixture.pipeline.settings.setHasCompletedOnboarding(false);
    ComponentsStepModel model;
    model.setUsageEvents(&usage);
    model.setSettingsObject(&fixture.pipeline.settings);
    model.setNavigationObject(&navigation);
    model.setToolsObject(&tools);
    EXPECT_EQ(model.view().value("primaryTitle").toString(), QStringLiteral("开始使用"));
    EXPECT_EQ(model.view().value("subtitle").toString(), QStringLiteral("需要的组件都已就绪。"));

    // Made after the setters, so that signals from the setup are not counted.
    QSignalSpy changes(&model, &ComponentsStepModel::viewChanged);
    fixture.makeMissing(ExternalTool::FFmpeg);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(model.view().value("primaryTitle").toString(), QStringLiteral("下载（约 70 MB）"));
    const QVariantMap ffmpegRow = model.view().value("rows").toList().value(1).toMap();
    EXPECT_EQ(ffmpegRow.value("status").toString(), QStringLiteral("size"));
    EXPECT_EQ(ffmpegRow.value("statusText").toString(), QStringLiteral("70 MB"));

    // The button read 下载, so this call starts the install; the same call further down finds
    // nothing left to download and finishes the step.
    model.activatePrimary();
    EXPECT_TRUE(model.hasStarted());
    EXPECT_TRUE(tools.status(ExternalTool::FFmpeg).isWorking());
    EXPECT_FALSE(tools.hasOperation(ExternalTool::YtDlp));
    EXPECT_EQ(model.view().value("primaryTitle").toString(), QStringLiteral("开始使用"));
    EXPECT_EQ(model.view().value("footer").toString(), QStringLiteral("backgroundNote"));
    EXPECT_EQ(model.view().value("subtitle").toString(), QStringLiteral("以下组件需要下载一次，之后都在本机运行。"));

    model.activatePrimary();
    EXPECT_TRUE(fixture.pipeline.settings.hasCompletedOnboarding());
    // The value is true although FFmpeg was still installing when last checked: with no tool
    // missing, a running install does not make it false. In the skipping test above it is false
    // because FFmpeg is missing.
    EXPECT_EQ(usage.events.value(0).second, (QVariantMap{{QStringLiteral("installed_all"), true}}));
}

TEST_F(ComponentsActions, ShowingTheStepChecksTheToolsBeforeStarting)
{
    ComponentsStepModel model;
    model.setSettingsObject(&fixture.pipeline.settings);
    model.setNavigationObject(&navigation);
    model.setToolsObject(&tools);
    QSignalSpy changes(&model, &ComponentsStepModel::viewChanged);
    model.setShown(true);
    // The check already shows when setShown() returns, so the button is off before the test waits
    // for anything.
    EXPECT_EQ(model.view().value("rows").toList().value(0).toMap().value("status").toString(), QStringLiteral("checking"));
    EXPECT_FALSE(model.view().value("primaryEnabled").toBool());
    // The check may report in several changes, so the button is read again after each one. wait()
    // returns false when its time runs out, which ends the test instead of looping for ever.
    while (!model.view().value("primaryEnabled").toBool())
        ASSERT_TRUE(changes.wait());
    EXPECT_EQ(model.view().value("rows").toList().value(1).toMap().value("status").toString(), QStringLiteral("ready"));
    model.setShown(false);
}

} // namespace
