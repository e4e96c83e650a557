/*
 * Turns made-up progress reports into the stages and texts a job shows, with no process or network
 * involved. Each test builds a job, applies reports to it and reads back its stages, percentage
 * and lines of text. Reports on one job build on each other, so their order matters. The expected
 * texts are in Chinese.
 */
#include "pipeline/DownloadProgress.h"
#include "pipeline/PipelineJob.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(DownloadProgress, TwoPartsWithTimeLeft)
{
    PipelineJob job("t", {steps::Download{{"https://x/v", DownloadQuality::Best, false, "", false, std::nullopt}}});
    // Part 1 of 2 is half done. progress() gives 0.5 for the stage alone, while the status counts
    // it against the whole download: 0.85 × 0.5 = 0.425, cut to 42%. The 200 s left read as 3:20.
    applyDownloadProgress(job, {"downloading", 500000, 1000000, 250000.0, 200}, 1, 2, DownloadQuality::Best);
    EXPECT_EQ(job.stages()[1].state, JobStage::State::Active);
    EXPECT_EQ(job.progress(), 0.5);
    EXPECT_EQ(job.statusText(), "42% · 剩 3:20"); // (0.85 × 0.5) / 1.0 of the download stages
    EXPECT_EQ(job.detailText(), "500 KB / 1 MB · 250 KB/s");

    applyDownloadProgress(job, {"finished", {}, {}, {}, {}}, 1, 2, DownloadQuality::Best);
    EXPECT_EQ(job.stages()[1].state, JobStage::State::Active); // part 1 finished: still video
    EXPECT_EQ(job.statusText(), "处理中");
    EXPECT_EQ(job.detailText(), "");

    // Without a total there is no percentage, so a plain label takes its place. 3725 s is 1 h 2
    // min 5 s.
    applyDownloadProgress(job, {"downloading", 10, {}, {}, 3725}, 2, 2, DownloadQuality::Best);
    EXPECT_EQ(job.stages()[2].state, JobStage::State::Active);
    EXPECT_EQ(job.statusText(), "下载中 · 剩 1:02:05");
    EXPECT_FALSE(job.progress().has_value());
    EXPECT_EQ(job.detailText(), "10 字节");

    // Only the end of the last part moves the job on to the next stage.
    applyDownloadProgress(job, {"finished", {}, {}, {}, {}}, 2, 2, DownloadQuality::Best);
    EXPECT_EQ(job.stages()[3].state, JobStage::State::Active);
}

TEST(DownloadProgress, SinglePartSkipsAudioAndAudioOnlyKeepsStages)
{
    PipelineJob job("t", {steps::Download{{"https://x/v", DownloadQuality::Best, false, "", false, std::nullopt}}});
    applyDownloadProgress(job, {"downloading", 1, 0, {}, 0}, 1, 1, DownloadQuality::Best);
    EXPECT_EQ(job.stages()[2].state, JobStage::State::Skipped);
    EXPECT_EQ(job.statusText(), "下载中"); // a total of 0 is no total

    PipelineJob audio("t", {steps::Download{{"https://x/v", DownloadQuality::AudioOnly, false, "", false, std::nullopt}}});
    applyDownloadProgress(audio, {"downloading", 1, 2, {}, {}}, 1, 1, DownloadQuality::AudioOnly);
    for (const JobStage &stage : audio.stages())
        EXPECT_EQ(stage.state, JobStage::State::Pending);
}

TEST(RemainingTime, SecondsThenMinutesRoundedUp)
{
    // Seconds are cut down but never below 1, while minutes round up: 61 s becomes 2 minutes.
    const std::pair<double, const char *> cases[] = {{0.4, "1 秒"}, {59.9, "59 秒"}, {60, "1 分钟"}, {61, "2 分钟"}, {3600, "60 分钟"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(remainingTimeText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(StepProgress, LabelPercentAndEstimate)
{
    PipelineJob job("t", {steps::Render{}});
    // Half done after 90 s leaves about 90 s, which rounds up to 2 minutes. At 3% and at 100% no
    // estimate is shown.
    job.stageStartedAt = QDateTime::currentDateTimeUtc().addSecs(-90);
    applyStepProgress(job, "渲染", 0.5);
    EXPECT_EQ(job.statusText(), "渲染 50%");
    EXPECT_EQ(job.detailText(), "约 2 分钟");
    applyStepProgress(job, "渲染", 0.03);
    EXPECT_EQ(job.detailText(), "");
    applyStepProgress(job, "渲染", 1.0);
    EXPECT_EQ(job.statusText(), "渲染 100%");
    EXPECT_EQ(job.detailText(), "");
}
