// The studio's notice for a film that plays online, over a coordinator whose video download
// runs until it is stopped.
#include "StudioOnlineNotice.h"

#include "async/Sleep.h"
#include "pipeline/JobQueries.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "pipeline/StandInServices.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// One row of the table: online and removed describe the film, shown, title and offersDownload are
// what the notice must answer. The title holds UTF-8 bytes and is decoded where it is compared.
struct NoticeText {
    const char *name;
    bool online;
    bool removed;
    bool shown;
    const char *title;
    bool offersDownload;
};

class StudioOnlineNoticeTest : public ::testing::TestWithParam<NoticeText> {};

// Every film gets the same web address, even the local one, for which no notice is expected. What
// makes a film online here is the video id, and the issue is set apart from it.
MediaItem::Ptr film(bool online, bool removed)
{
    auto item = MediaItem::create(QUuid::createUuid(), QStringLiteral("访谈"), QStringLiteral("https://www.bilibili.com/video/BV1x"),
                                  QUrl::fromLocalFile(QStringLiteral("/tmp/f")), QDateTime::currentDateTimeUtc());
    if (online)
        item->setOnlineVideoID(QStringLiteral("BV1x"));
    if (removed)
        item->setOnlineIssue(OnlineIssue::Removed);
    return item;
}

TEST_P(StudioOnlineNoticeTest, SaysWhatTheFilmsClipsAreCutFrom)
{
    const NoticeText &row = GetParam();
    // Declared in this order so that the notice goes before the coordinator it points to, and the
    // coordinator before its services.
    StandInServices services;
    PipelineCoordinator pipeline{services};
    StudioOnlineNotice notice(film(row.online, row.removed), &pipeline);
    EXPECT_EQ(notice.shown(), row.shown);
    EXPECT_EQ(notice.title(), QString::fromUtf8(row.title));
    EXPECT_EQ(notice.offersDownload(), row.offersDownload);
    if (row.removed)
        EXPECT_EQ(notice.detail(), "B 站上已删除或设为私享 · 声音和字幕还在");
}

// The row's name becomes the end of the test's name, so it must be unique and made of ASCII
// letters, digits or underscores, as GoogleTest asks.
INSTANTIATE_TEST_SUITE_P(Films, StudioOnlineNoticeTest,
                         ::testing::Values(NoticeText{"local", false, false, false, "", false},
                                           NoticeText{"online", true, false, true, "剪辑用的是声音", true},
                                           NoticeText{"removed", true, true, true, "视频已下架", false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StudioOnlineNotice, FollowsTheVideoDownloadItStarts)
{
    StandInServices services;
    // Filled in by the factory below and used right after the coordinator is built, so the factory
    // must have run by then. The coordinator owns the steps; this pointer is good only while the
    // pipeline lives.
    StandInSteps *steps = nullptr;
    PipelineCoordinator pipeline{services, [&](PipelineCoordinator &owner) {
                                     auto made = std::make_unique<StandInSteps>(services);
                                     made->coordinator = &owner;
                                     steps = made.get();
                                     return made;
                                 }};
    // The body is a coroutine and captures nothing: captures would live in the lambda object, not
    // in the coroutine's own frame. Its sleep outlasts the test, so the job stays running until
    // its token is cancelled.
    steps->bodies["download_video"] = [](PipelineJob &, CancelToken token) -> Task<> {
        co_await sleepFor(std::chrono::hours(1), token);
    };
    const MediaItem::Ptr item = film(true, false);
    // Unlike the table test, this one starts a job, so the services get the item under its id.
    services.items.insert(item->id(), item);
    StudioOnlineNotice notice(item, &pipeline);
    EXPECT_EQ(notice.detail(), "导出带画面的片段前，先下载视频");

    notice.downloadVideo();
    ASSERT_EQ(pipeline.jobs().size(), 1);
    EXPECT_EQ(notice.title(), "正在下载视频");
    EXPECT_FALSE(notice.offersDownload());
    notice.downloadVideo(); // nothing offered: no second download
    EXPECT_EQ(pipeline.jobs().size(), 1);

    // Stopped: the list keeps the job, and the notice offers the download again.
    QSignalSpy changed(&notice, &StudioOnlineNotice::changed);
    pipeline.jobs().first()->task.cancel();
    // The cancelled job winds up through the event loop, which qWaitFor keeps turning for at most
    // five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice.offersDownload(); }, 5000));
    EXPECT_EQ(notice.title(), "剪辑用的是声音");
}

} // namespace
