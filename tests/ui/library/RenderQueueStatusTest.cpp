/*
 * Pins down how snapshots of render jobs become what the render queue shows: one label for its
 * button, one status line for each job, the header's count, the offer to clear finished jobs, and
 * the progress of a tool install. Small builders make the snapshots, each setting just the fields
 * its state needs. Most tests walk a table of cases, pass each input to a pure derivation and
 * compare the whole result. No job runs, and the one clock value is passed in, so results depend
 * on the tables alone.
 */
#include "RenderQueueStatus.h"
#include "pipeline/SetupRequirement.h"
#include "process/ToolStatus.h"

#include <gtest/gtest.h>

using namespace pelko;
using Phase = RenderJobSnapshot::Phase;
using LabelKind = RenderQueue::LabelKind;
using LineKind = RenderQueue::LineKind;

namespace {

// Random ids, made once per run. The cases use them just to tell one film's jobs from another's,
// so their values never matter.
const QUuid filmA = QUuid::createUuid();
const QUuid filmB = QUuid::createUuid();

// The film defaults to filmA, so a case names one only when ownership matters. An explicit nullopt
// makes a job that belongs to no film.
RenderJobSnapshot job(Phase phase, std::optional<QUuid> media = filmA)
{
    RenderJobSnapshot s;
    s.phase = phase;
    s.mediaID = media;
    return s;
}
RenderJobSnapshot rendering(double progress, std::optional<QUuid> media = filmA)
{
    RenderJobSnapshot s = job(Phase::Active, media);
    s.isRendering = true;
    s.progress = progress;
    return s;
}
// The place is shown as given: waiting(2) reads "第 2 个", with no shift from a zero-based index.
RenderJobSnapshot waiting(int place, std::optional<QUuid> media = filmA)
{
    RenderJobSnapshot s = job(Phase::Active, media);
    s.place = place;
    return s;
}
// A nullopt fraction stands for an install whose progress is unknown. The label then drops the
// percentage and the status line becomes a spinner.
RenderJobSnapshot installing(std::optional<double> fraction)
{
    RenderJobSnapshot s = job(Phase::Active);
    s.install = RenderInstall{fraction, QStringLiteral("FFmpeg")};
    return s;
}

} // namespace

// The label speaks for the given film first. If filmB renders while filmA waits, filmA sees its
// place in the queue, but with no job of its own it sees filmB's progress. Among finished jobs,
// one failure outweighs the completed ones.
TEST(RenderQueueLabel, TheFirstRuleThatAppliesDecides)
{
    struct Case {
        const char *name;
        QList<RenderJobSnapshot> queue;
        // The film the label is derived for. Without one, just jobs that have no film count as its
        // own, so the 10% render is chosen over filmA's 60%.
        std::optional<QUuid> media;
        LabelKind kind;
        const char *text;
        // Counts the other active jobs beside a render: three active jobs give "+2". It stays
        // empty when there are none, and also when the label shows a waiting place.
        const char *extra;
    };
    // Percentages are cut, not rounded: 0.379 reads 37%. The count of finished jobs includes the
    // cancelled one, so two completed and one cancelled give 3.
    const QList<Case> cases = {
        {"empty queue hides the button", {}, filmA, LabelKind::Hidden, "", ""},
        {"one completed", {job(Phase::Completed)}, filmA, LabelKind::Done, "导出完成", ""},
        {"three finished", {job(Phase::Completed), job(Phase::Completed), job(Phase::Cancelled)}, filmA, LabelKind::Done,
         "已导出 3 个", ""},
        {"a failure among finished", {job(Phase::Completed), job(Phase::Failed), job(Phase::Completed)}, filmA,
         LabelKind::Failed, "导出失败", ""},
        {"another film renders", {rendering(0.379, filmB)}, filmA, LabelKind::Rendering, "渲染 37%", ""},
        {"own film waits behind it", {rendering(0.5, filmB), waiting(2)}, filmA, LabelKind::Waiting, "排队中 · 第 2 个",
         ""},
        {"own render preferred", {rendering(0.2, filmB), rendering(0.91)}, filmA, LabelKind::Rendering, "渲染 91%", "+1"},
        {"three active", {rendering(0.42), waiting(2), waiting(3)}, filmA, LabelKind::Rendering, "渲染 42%", "+2"},
        {"installing with progress", {installing(0.5)}, filmA, LabelKind::Installing, "安装 FFmpeg 50%", ""},
        {"installing without progress", {installing(std::nullopt)}, filmA, LabelKind::Installing, "安装 FFmpeg", ""},
        {"nothing rendering yet", {job(Phase::Active)}, filmA, LabelKind::Preparing, "准备渲染", ""},
        {"no identifier matches only none", {rendering(0.1, std::nullopt), rendering(0.6)}, std::nullopt,
         LabelKind::Rendering, "渲染 10%", "+1"},
    };
    for (const Case &c : cases) {
        const RenderQueueLabel label = RenderQueueLabel::derive(c.queue, c.media);
        EXPECT_EQ(label.kind, c.kind) << c.name;
        EXPECT_EQ(label.text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(label.extra, QString::fromUtf8(c.extra)) << c.name;
    }
}

TEST(RenderQueueLine, StatusLinesByState)
{
    // A fixed noon keeps the relative times stable: three minutes earlier is still the same day,
    // and one day earlier is plainly yesterday.
    const QDateTime now = QDateTime(QDate(2026, 5, 2), QTime(12, 0));
    RenderJobSnapshot withDetail = rendering(0.42);
    withDetail.detailText = QStringLiteral("00:12 / 00:30");
    RenderJobSnapshot failedDetail = job(Phase::Failed);
    failedDetail.failureTitle = QStringLiteral("FFmpeg 出错");
    failedDetail.detailText = QStringLiteral("磁盘已满");
    // Keeps the failure title but loses the detail, so the line has to fall back to the title.
    // With both set, the detail wins.
    RenderJobSnapshot failedTitle = failedDetail;
    failedTitle.detailText.clear();
    RenderJobSnapshot done = job(Phase::Completed);
    done.finishedAt = now.addSecs(-180);
    RenderJobSnapshot yesterday = done;
    yesterday.finishedAt = now.addDays(-1);
    RenderJobSnapshot preparing = job(Phase::Active);
    preparing.statusText = QStringLiteral("准备中");

    struct Case {
        const char *name;
        RenderJobSnapshot job;
        LineKind kind;
        const char *text;
        double fraction;
    };
    // A progress line clamps its fraction before writing the text, so 1.3 gives 1 and "100%", and
    // -0.2 gives 0 and "0%". An install with a known fraction is a progress line too; every other
    // kind leaves the fraction at 0.
    const QList<Case> cases = {
        {"waiting second", waiting(2), LineKind::Waiting, "排队中 · 第 2 个", 0},
        {"rendering without detail", rendering(0.42), LineKind::Progress, "42%", 0.42},
        {"rendering with detail", withDetail, LineKind::Progress, "42% · 00:12 / 00:30", 0.42},
        {"a fraction above one", rendering(1.3), LineKind::Progress, "100%", 1},
        {"a negative fraction", rendering(-0.2), LineKind::Progress, "0%", 0},
        {"downloading a component", installing(0.3), LineKind::Progress, "30% · 正在下载 FFmpeg", 0.3},
        {"installing a component", installing(std::nullopt), LineKind::Spinner, "正在安装 FFmpeg…", 0},
        {"preparing", preparing, LineKind::Spinner, "准备中", 0},
        {"completed minutes ago", done, LineKind::Completed, "导出完成 · 3 分钟前", 0},
        {"completed yesterday", yesterday, LineKind::Completed, "导出完成 · 昨天", 0},
        {"cancelled", job(Phase::Cancelled), LineKind::Cancelled, "已停止", 0},
        {"failed with detail", failedDetail, LineKind::Failed, "导出失败 · 磁盘已满", 0},
        {"failed without detail", failedTitle, LineKind::Failed, "导出失败 · FFmpeg 出错", 0},
    };
    for (const Case &c : cases) {
        const RenderQueueLine line = RenderQueueLine::derive(c.job, now);
        EXPECT_EQ(line.kind, c.kind) << c.name;
        EXPECT_EQ(line.text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_DOUBLE_EQ(line.fraction, c.fraction) << c.name;
    }
}

TEST(RenderQueueLine, HeaderCountAndFooter)
{
    // Of these five jobs the rendering and the waiting one are active, hence 2. The other three
    // are finished, whichever way they ended, and make clearing worthwhile.
    const QList<RenderJobSnapshot> mixed = {rendering(0.1), waiting(2), job(Phase::Completed), job(Phase::Failed),
                                            job(Phase::Cancelled)};
    EXPECT_EQ(activeCountText(mixed), QStringLiteral("2 个进行中"));
    EXPECT_TRUE(offersClearFinished(mixed));
    const QList<RenderJobSnapshot> active = {rendering(0.1), waiting(2)};
    EXPECT_FALSE(offersClearFinished(active));
    // With nothing active the text is empty rather than a count of zero.
    EXPECT_TRUE(activeCountText({job(Phase::Completed)}).isEmpty());
}

TEST(RenderQueueInstall, FollowsTheFirstBlockerWhoseToolIsBeingInstalled)
{
    using Req = SetupRequirement;
    // Builds the status lookup that installStatus calls. The inner lambda captures by copy because
    // it outlives this call's parameters, and a tool given no status reads as missing.
    const auto tools = [](std::optional<ToolStatus> ffmpeg, std::optional<ToolStatus> ytDlp) {
        return [=](ExternalTool tool) {
            const auto &status = tool == ExternalTool::FFmpeg ? ffmpeg : tool == ExternalTool::YtDlp ? ytDlp : std::nullopt;
            return status.value_or(ToolStatus::missing());
        };
    };
    // The two working states differ in whether progress is known. Their own texts must not show up
    // in the result, which names the blockers instead.
    const ToolStatus half = ToolStatus::working(0.5, QStringLiteral("下载中"));
    const ToolStatus unknown = ToolStatus::working(std::nullopt, QStringLiteral("解压中"));
    struct Case {
        const char *name;
        bool waitingForSetup;
        QList<SetupRequirement> blockers;
        std::function<ToolStatus(ExternalTool)> statusOf;
        std::optional<RenderInstall> expected;
    };
    // In the case with three blockers, translation is no tool and is passed over, so yt-dlp is the
    // first one being installed. Its unknown progress is taken although FFmpeg stands at 0.5,
    // while the name still joins all three. With translation alone the result is nullopt, even
    // though both tools are working.
    const QList<Case> cases = {
        {"FFmpeg with subtitles downloading", true, {Req::subtitleCapableFFmpeg()}, tools(half, {}),
         RenderInstall{0.5, QStringLiteral("FFmpeg")}},
        {"no progress yet", true, {Req::subtitleCapableFFmpeg()}, tools(unknown, {}), RenderInstall{std::nullopt, QStringLiteral("FFmpeg")}},
        {"a job that is not waiting for setup", false, {Req::subtitleCapableFFmpeg()}, tools(half, {}), std::nullopt},
        {"the tool is only missing", true, {Req::forTool(ExternalTool::FFmpeg)}, tools({}, {}), std::nullopt},
        {"models and services stand for no tool; all blockers are named", true,
         {Req::translation(), Req::forTool(ExternalTool::YtDlp), Req::subtitleCapableFFmpeg()}, tools(half, unknown),
         RenderInstall{std::nullopt, QStringLiteral("翻译接口、yt-dlp、FFmpeg")}},
        {"only a model", true, {Req::translation()}, tools(half, half), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(installStatus(c.waitingForSetup, c.blockers, c.statusOf), c.expected) << c.name;
}
