#include "ExportActions.h"

#include "pipeline/RealPipeline.h"
#include "support/ClipFixtures.h"
#include "async/BlockingWait.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

struct ExportActionsTest : ::testing::Test {
    RealPipeline pipeline;
    ExportActions actions{pipeline.coordinator, pipeline.settings, pipeline.library};
    ExportFilm film;
    QString folder = TestEnvironment::makeFolder(QStringLiteral("exports"));

    void SetUp() override
    {
        if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
            GTEST_SKIP() << "FFmpeg is needed";
        const QString source = TestEnvironment::makeFolder(QStringLiteral("source")) + QStringLiteral("/Talk.mp4");
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::LongVideo), source);
        film.item = blockingWait(pipeline.library.importVideo(source, VideoImportMode::Copy));
        pipeline.settings.setExportEncoder(VideoEncoder::X264);
        pipeline.settings.setStudioExportQuality(ExportQuality::Original);
    }

    static QString nameOf(const std::shared_ptr<PipelineJob> &job)
    {
        const auto &render = std::get<steps::Render>(job->steps().first());
        return QFileInfo(render.request.output.toLocalFile()).fileName();
    }

    void finish(const QList<std::shared_ptr<PipelineJob>> &jobs)
    {
        for (const auto &job : jobs) {
            blockingWait(job->task.join());
            ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
        }
    }
};

} // namespace

TEST_F(ExportActionsTest, TwoExportsBackToBackIntoOneFolderWriteDistinctFiles)
{
    const QList<Clip> clips = {clip("Intro", 1, 2.5), clip("Intro", 4, 5)};
    const ClipExportResult first = actions.exportClipsVideo(film, clips, folder);
    const ClipExportResult second = actions.exportClipsVideo(film, clips, folder); // nothing written yet
    ASSERT_EQ(first.jobs.size(), 2);
    ASSERT_EQ(second.jobs.size(), 2);
    const QString title = film.item->title();
    EXPECT_EQ(nameOf(first.jobs[0]), title + QStringLiteral(" · Intro.mp4"));
    EXPECT_EQ(nameOf(first.jobs[1]), title + QStringLiteral(" · Intro 2.mp4"));
    EXPECT_EQ(nameOf(second.jobs[0]), title + QStringLiteral(" · Intro 3.mp4"));
    EXPECT_EQ(nameOf(second.jobs[1]), title + QStringLiteral(" · Intro 4.mp4"));
    EXPECT_EQ(first.jobs[0]->title(), title + QStringLiteral(" · Intro"));

    finish(first.jobs + second.jobs);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    const QList<double> lengths = {1.5, 1.0, 1.5, 1.0};
    const auto all = first.jobs + second.jobs;
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_NEAR(probedDuration(all[i]->outputURL()->toLocalFile()), lengths[i], 1.0 / 25 + 1e-3)
            << nameOf(all[i]).toStdString();
    }

    // Once the renders are done their files are on disk, and a third export numbers after them.
    const ClipExportResult third = actions.exportClipsVideo(film, {clips.first()}, folder);
    EXPECT_EQ(nameOf(third.jobs[0]), title + QStringLiteral(" · Intro 5.mp4"));
    pipeline.coordinator.cancel(third.jobs[0]);
}

TEST_F(ExportActionsTest, ClipsWithoutLengthAreSkippedAndTheUserIsTold)
{
    const ClipExportResult result = actions.exportClipsVideo(film, {clip("Backwards", 5, 3), clip("Good", 1, 2)}, folder);
    ASSERT_EQ(result.jobs.size(), 1);
    EXPECT_EQ(nameOf(result.jobs[0]), film.item->title() + QStringLiteral(" · Good.mp4"));
    EXPECT_EQ(result.skippedNote, QStringLiteral("已跳过 1 个没有时长的片段：Backwards"));
    ASSERT_TRUE(pipeline.coordinator.exportNotice());
    EXPECT_EQ(pipeline.coordinator.exportNotice()->failure, result.skippedNote);
    pipeline.coordinator.cancel(result.jobs[0]);
}

TEST_F(ExportActionsTest, RequestsFollowTheSettingsAndTheFilm)
{
    struct Case {
        const char *name;
        bool hasPrimary;
        SubtitleDelivery delivery;
        bool watermark;
        SubtitleDelivery expectedSubtitles;
        bool expectedWatermark;
    };
    const QList<Case> cases = {
        {"burn-in with subtitles", true, SubtitleDelivery::BurnIn, true, SubtitleDelivery::BurnIn, true},
        {"no primary track means none", false, SubtitleDelivery::BurnIn, false, SubtitleDelivery::None, false},
        {"sidecar kept", true, SubtitleDelivery::Sidecar, false, SubtitleDelivery::Sidecar, false},
    };
    for (const Case &c : cases) {
        ExportFilm f = film;
        f.selection.primary = c.hasPrimary ? std::optional(SubtitleTrack::originalID()) : std::nullopt;
        pipeline.settings.setStudioSubtitleDelivery(c.delivery);
        pipeline.settings.setStudioWatermark(c.watermark);
        const ExportRequest request = actions.makeExportRequest(f, QUrl::fromLocalFile(folder + "/x.mp4"), TimeRange{1, 2});
        EXPECT_EQ(request.subtitles, c.expectedSubtitles) << c.name;
        EXPECT_EQ(request.watermark, c.expectedWatermark) << c.name;
        EXPECT_EQ(request.selection, f.selection) << c.name;
        EXPECT_FALSE(request.frame) << c.name;
        EXPECT_FALSE(request.followsSpeaker) << c.name;
        EXPECT_EQ(request.encoder, VideoEncoder::X264) << c.name;
    }
}

TEST_F(ExportActionsTest, TimelinesAreNumberedAndAFailedWriteReachesTheUser)
{
    pipeline.settings.setStudioExportsFCPXML(true);
    QFile user(QDir(folder).filePath(film.item->title() + QStringLiteral(".fcpxml")));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("mine");
    user.close();

    const ClipExportResult result = actions.exportClipsVideo(film, {clip("A", 0, 1)}, folder);
    ASSERT_TRUE(result.timelinePath);
    EXPECT_EQ(QFileInfo(*result.timelinePath).fileName(), film.item->title() + QStringLiteral(" 2.fcpxml"));
    EXPECT_EQ(user.size(), 4);
    EXPECT_FALSE(pipeline.coordinator.exportNotice());
    pipeline.coordinator.cancel(result.jobs[0]);

    // A folder that went away: the renders will fail on their own, the timeline fails now.
    const QString gone = folder + QStringLiteral("/gone");
    const ClipExportResult failed = actions.exportClipsVideo(film, {clip("A", 0, 1)}, gone);
    EXPECT_FALSE(failed.timelinePath);
    ASSERT_TRUE(pipeline.coordinator.exportNotice());
    EXPECT_TRUE(pipeline.coordinator.exportNotice()->failure->startsWith(QStringLiteral("FCPXML 时间线没有写成")));
    pipeline.coordinator.cancel(failed.jobs[0]);
}
