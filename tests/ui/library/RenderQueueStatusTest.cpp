#include "RenderQueueStatus.h"

#include <gtest/gtest.h>

using namespace pelko;
using Phase = RenderJobSnapshot::Phase;
using LabelKind = RenderQueue::LabelKind;
using LineKind = RenderQueue::LineKind;

namespace {

const QUuid filmA = QUuid::createUuid();
const QUuid filmB = QUuid::createUuid();

RenderJobSnapshot job(Phase phase, std::optional<QUuid> media = filmA)
{
    RenderJobSnapshot s;
    s.phase = phase;
    s.mediaID = media;
    return s;
}
RenderJobSnapshot rendering(double progress, std::optional<QUuid> media = filmA)
{
    RenderJobSnapshot s = job(Phase::active, media);
    s.isRendering = true;
    s.progress = progress;
    return s;
}
RenderJobSnapshot waiting(int place, std::optional<QUuid> media = filmA)
{
    RenderJobSnapshot s = job(Phase::active, media);
    s.place = place;
    return s;
}
RenderJobSnapshot installing(std::optional<double> fraction)
{
    RenderJobSnapshot s = job(Phase::active);
    s.install = RenderInstall{fraction, QStringLiteral("FFmpeg")};
    return s;
}

} // namespace

TEST(RenderQueueLabel, TheFirstRuleThatAppliesDecides)
{
    struct Case {
        const char *name;
        QList<RenderJobSnapshot> queue;
        std::optional<QUuid> media;
        LabelKind kind;
        const char *text;
        const char *extra;
    };
    const QList<Case> cases = {
        {"empty queue hides the button", {}, filmA, LabelKind::hidden, "", ""},
        {"one completed", {job(Phase::completed)}, filmA, LabelKind::done, "导出完成", ""},
        {"three finished", {job(Phase::completed), job(Phase::completed), job(Phase::cancelled)}, filmA, LabelKind::done,
         "已导出 3 个", ""},
        {"a failure among finished", {job(Phase::completed), job(Phase::failed), job(Phase::completed)}, filmA,
         LabelKind::failed, "导出失败", ""},
        {"another film renders", {rendering(0.379, filmB)}, filmA, LabelKind::rendering, "渲染 37%", ""},
        {"own film waits behind it", {rendering(0.5, filmB), waiting(2)}, filmA, LabelKind::waiting, "排队中 · 第 2 个",
         ""},
        {"own render preferred", {rendering(0.2, filmB), rendering(0.91)}, filmA, LabelKind::rendering, "渲染 91%", "+1"},
        {"three active", {rendering(0.42), waiting(2), waiting(3)}, filmA, LabelKind::rendering, "渲染 42%", "+2"},
        {"installing with progress", {installing(0.5)}, filmA, LabelKind::installing, "安装 FFmpeg 50%", ""},
        {"installing without progress", {installing(std::nullopt)}, filmA, LabelKind::installing, "安装 FFmpeg", ""},
        {"nothing rendering yet", {job(Phase::active)}, filmA, LabelKind::preparing, "准备渲染", ""},
        {"no identifier matches only none", {rendering(0.1, std::nullopt), rendering(0.6)}, std::nullopt,
         LabelKind::rendering, "渲染 10%", "+1"},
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
    const QDateTime now = QDateTime(QDate(2026, 5, 2), QTime(12, 0));
    RenderJobSnapshot withDetail = rendering(0.42);
    withDetail.detailText = QStringLiteral("00:12 / 00:30");
    RenderJobSnapshot failedDetail = job(Phase::failed);
    failedDetail.failureTitle = QStringLiteral("FFmpeg 出错");
    failedDetail.detailText = QStringLiteral("磁盘已满");
    RenderJobSnapshot failedTitle = failedDetail;
    failedTitle.detailText.clear();
    RenderJobSnapshot done = job(Phase::completed);
    done.finishedAt = now.addSecs(-180);
    RenderJobSnapshot yesterday = done;
    yesterday.finishedAt = now.addDays(-1);
    RenderJobSnapshot preparing = job(Phase::active);
    preparing.statusText = QStringLiteral("准备中");

    struct Case {
        const char *name;
        RenderJobSnapshot job;
        LineKind kind;
        const char *text;
        double fraction;
    };
    const QList<Case> cases = {
        {"waiting second", waiting(2), LineKind::waiting, "排队中 · 第 2 个", 0},
        {"rendering without detail", rendering(0.42), LineKind::progress, "42%", 0.42},
        {"rendering with detail", withDetail, LineKind::progress, "42% · 00:12 / 00:30", 0.42},
        {"a fraction above one", rendering(1.3), LineKind::progress, "100%", 1},
        {"a negative fraction", rendering(-0.2), LineKind::progress, "0%", 0},
        {"downloading a component", installing(0.3), LineKind::progress, "30% · 正在下载 FFmpeg", 0.3},
        {"installing a component", installing(std::nullopt), LineKind::spinner, "正在安装 FFmpeg…", 0},
        {"preparing", preparing, LineKind::spinner, "准备中", 0},
        {"completed minutes ago", done, LineKind::completed, "导出完成 · 3 分钟前", 0},
        {"completed yesterday", yesterday, LineKind::completed, "导出完成 · 昨天", 0},
        {"cancelled", job(Phase::cancelled), LineKind::cancelled, "已停止", 0},
        {"failed with detail", failedDetail, LineKind::failed, "导出失败 · 磁盘已满", 0},
        {"failed without detail", failedTitle, LineKind::failed, "导出失败 · FFmpeg 出错", 0},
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
    const QList<RenderJobSnapshot> mixed = {rendering(0.1), waiting(2), job(Phase::completed), job(Phase::failed),
                                            job(Phase::cancelled)};
    EXPECT_EQ(activeCountText(mixed), QStringLiteral("2 个进行中"));
    EXPECT_TRUE(offersClearFinished(mixed));
    const QList<RenderJobSnapshot> active = {rendering(0.1), waiting(2)};
    EXPECT_FALSE(offersClearFinished(active));
    EXPECT_TRUE(activeCountText({job(Phase::completed)}).isEmpty());
}
