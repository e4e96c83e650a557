/*
 * Checks what a film's card says about an online video and what a failed job puts into a feedback
 * report. Jobs are built in memory, pushed into a state through their setters, and then handed to
 * Plates::onlineNotice, Plates::videoFetch or JobFeedback::of, whose results are compared field by
 * field. Nothing is downloaded or run, so the rows can combine states freely, such as a running
 * download of a removed film.
 */
#include "JobFeedback.h"
#include "JobShapes.h"
#include "OnlineNoticePlates.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pelko;
using namespace pelko::test;
using Kind = PlateContent::Kind;

namespace {

// Builds a job whose only step is the download of a bilibili video, with the quality set on the
// request. The plate's detail opens with the label of that quality, for example 1080p for
// Compatible1080.
std::shared_ptr<PipelineJob> videoDownload(DownloadQuality quality)
{
    DownloadRequest request = downloadOf(QStringLiteral("https://www.bilibili.com/video/BV1xx411c7mD"));
    request.quality = quality;
    return std::make_shared<PipelineJob>(QStringLiteral("片子"), QList<PipelineStep>{steps::DownloadVideo{request}},
                                         QUuid::createUuid());
}

struct NoticeCase {
    const char *what;
    bool downloading;
    DownloadQuality quality;
    const char *detailText;
    const char *statusText;
    bool removed;
    MediaSource source;
    Kind kind;
    const char *title;
    const char *detail;
};

class OnlineNoticeOnACard : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(OnlineNoticeOnACard, ShowsTheVideoDownloadFirstThenTheRemovedVideo)
{
    const NoticeCase &c = GetParam();
    const auto job = videoDownload(c.quality);
    job->setDetailText(QString::fromUtf8(c.detailText));
    job->setStatusText(QString::fromUtf8(c.statusText));
    // The job is built for all rows but passed only when the row is downloading; a null pointer is
    // how the notice learns that no download runs. The local shared_ptr keeps the job alive
    // through the call.
    const PlateContent plate = Plates::onlineNotice({c.downloading ? job.get() : nullptr, c.removed, c.source});
    EXPECT_EQ(plate.kind, c.kind) << c.what;
    EXPECT_EQ(plate.title, QString::fromUtf8(c.title)) << c.what;
    EXPECT_EQ(plate.detail, QString::fromUtf8(c.detail)) << c.what;
    EXPECT_FALSE(plate.offersFeedback) << c.what; // the notices carry no feedback link
    if (c.kind == Kind::VideoFetch) {
        EXPECT_TRUE(plate.showsProgress) << c.what;
        // Asserted rather than expected, because first() on an empty list would be undefined.
        ASSERT_EQ(plate.buttons.size(), 1);
        EXPECT_EQ(plate.buttons.first(), (PlateContent::Button{PlateContent::Action::StopVideoDownload, "停止", false}));
    } else {
        EXPECT_FALSE(plate.showsProgress) << c.what;
        EXPECT_TRUE(plate.buttons.isEmpty()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Notices, OnlineNoticeOnACard, ::testing::Values(
    NoticeCase{"a running download with its own detail", true, DownloadQuality::Compatible1080, "12.4 MB / 80 MB",
               "下载中", false, MediaSource::YouTube, Kind::VideoFetch, "正在下载视频", "1080p · 12.4 MB / 80 MB"},
    NoticeCase{"without a detail the status stands in", true, DownloadQuality::Best, "", "排队中", false,
               MediaSource::YouTube, Kind::VideoFetch, "正在下载视频", "最高画质 · 排队中"},
    // A download of a removed film still shows as the download.
    NoticeCase{"downloading beats removed", true, DownloadQuality::Compatible720, "", "解析中", true,
               MediaSource::Bilibili, Kind::VideoFetch, "正在下载视频", "720p · 解析中"},
    NoticeCase{"a removed YouTube film", false, {}, "", "", true, MediaSource::YouTube, Kind::VideoRemoved,
               "视频已下架", "YouTube上已删除或设为私享"},
    NoticeCase{"a removed bilibili film says B 站", false, {}, "", "", true, MediaSource::Bilibili,
               Kind::VideoRemoved, "视频已下架", "B 站上已删除或设为私享"},
    NoticeCase{"an online film that plays shows nothing", false, {}, "", "", false, MediaSource::YouTube, Kind::None,
               "", ""}));

TEST(VideoFetchPlate, ReadsTheDownloadsProgressFiniteAndClampedAndOtherJobsTheirDetail)
{
    const auto job = videoDownload(DownloadQuality::Compatible1080);
    ASSERT_EQ(stateLetters(*job), "ppp"); // video, audio, process
    shapeStages(*job, "app");              // the video arriving
    // With the video stage active, its progress fills the first 0.85 of the bar: 0.5 gives 0.5 ×
    // 0.85 = 0.425. Input is clamped to 0..1 before that, so 1.7 gives 0.85 and -3.0 gives 0, and
    // NaN reads as 0 instead of reaching the bar.
    for (const auto &[progress, expected] : {std::pair{0.5, 0.425}, {1.7, 0.85}, {-3.0, 0.0},
                                             {std::numeric_limits<double>::quiet_NaN(), 0.0}}) {
        job->setProgress(progress);
        const PlateContent plate = Plates::videoFetch(*job);
        ASSERT_TRUE(plate.progress) << progress;
        EXPECT_NEAR(*plate.progress, expected, 1e-9) << progress;
    }
    // A job whose first step is no video download shows its detail alone.
    PipelineJob other(QStringLiteral("x"), roadSteps());
    // No quality label is put in front here, unlike the "1080p · " of a download card.
    other.setDetailText(QStringLiteral("3.2 MB/s"));
    EXPECT_EQ(Plates::videoFetch(other).detail, QStringLiteral("3.2 MB/s"));
}

struct FeedbackCase {
    const char *what;
    QList<PipelineStep> steps;
    int stepIndex;
    bool failed;
    const char *detail;
    const char *source;
    QStringList lines;
};

class PlateFeedback : public ::testing::TestWithParam<FeedbackCase> {};

TEST_P(PlateFeedback, NamesTheFailureItsStepAndItsFirstLine)
{
    const FeedbackCase &c = GetParam();
    PipelineJob job(QStringLiteral("影片"), c.steps);
    // Must match the row's step list, since both the source and the step name in the first line
    // follow from it; 7 lies past the end and stands for having no current step.
    job.setCurrentStepIndex(c.stepIndex);
    if (c.failed)
        job.setFailed(QStringLiteral("失败了"), QString::fromUtf8(c.detail));
    const JobFeedback feedback = JobFeedback::of(job);
    EXPECT_EQ(feedback.source, QString::fromUtf8(c.source)) << c.what;
    EXPECT_EQ(feedback.lines, c.lines) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Jobs, PlateFeedback, ::testing::Values(
    FeedbackCase{"a download names its host without www.", roadSteps(), 0, true, "\n  ERROR: 403 \nmore",
                 "download_failed", {"失败了 · 下载 · youtube.com", "ERROR: 403"}},
    FeedbackCase{"a download of a link without a host", roadSteps(QStringLiteral("not a link")), 0, true, "boom",
                 "download_failed", {"失败了 · 下载", "boom"}},
    FeedbackCase{"recognition", roadSteps(), 1, true, "model crashed", "transcribe_failed",
                 {"失败了 · 识别字幕", "model crashed"}},
    FeedbackCase{"no current step", roadSteps(), 7, true, "", "download_failed", {"失败了"}},
    FeedbackCase{"a job that did not fail", roadSteps(), 0, false, "", "general", {}}));

TEST(PlateFeedback, AKeyTheProviderEchoedNeverLeavesInTheReport)
{
    PipelineJob job(QStringLiteral("影片"), roadSteps());
    // Index 2 is the translation step of roadSteps, hence the source translate_failed below.
    job.setCurrentStepIndex(2);
    job.setFailed(QStringLiteral("失败了"), QStringLiteral("Incorrect API key provided: sk-abcdefghijklmnopqrstuvwx"));
    const JobFeedback feedback = JobFeedback::of(job);
    EXPECT_EQ(feedback.source, QStringLiteral("translate_failed"));
    ASSERT_EQ(feedback.lines.size(), 2);
    EXPECT_TRUE(feedback.lines[1].startsWith(QStringLiteral("Incorrect API key provided: "))) << feedback.lines[1].toStdString();
    // Looks for a 16-letter run from inside the key, so the test leaves open how the key is masked
    // but fails if its body gets through. The line before it makes sure that the readable part of
    // the message survives.
    EXPECT_FALSE(feedback.lines[1].contains(QStringLiteral("abcdefghijklmnop"))) << feedback.lines[1].toStdString();
}

} // namespace
