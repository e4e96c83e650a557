/*
 * Checks the bookkeeping inside a PipelineJob without running anything. A job's steps are expanded
 * into a flat list of stages when it is built; beginning, skipping and completing stages then
 * moves their states, and progress belongs to the active stage. Weighted progress combines chosen
 * stages into one number for a progress bar. Setters stay silent when the value is unchanged, so
 * views are not updated for nothing.
 */
#include "pipeline/PipelineJob.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace pelko;

namespace {

DownloadRequest link(DownloadQuality quality = DownloadQuality::Best)
{
    return DownloadRequest{"https://example.com/v", quality, false, "zh-Hans", false, std::nullopt};
}

QStringList ids(const PipelineJob &job)
{
    QStringList list;
    for (const JobStage &stage : job.stages())
        list << stage.id.rawValue();
    return list;
}

} // namespace

TEST(PipelineJob, StageListsFollowTheSteps)
{
    PipelineJob best("t", {steps::Download{link()}});
    EXPECT_EQ(ids(best), (QStringList{"parse", "video", "audio", "process"}));
    // An audio download drops the video stage and keeps the order of the others.
    PipelineJob audio("t", {steps::Download{link(DownloadQuality::AudioOnly)}});
    EXPECT_EQ(ids(audio), (QStringList{"parse", "audio", "process"}));
    EXPECT_EQ(audio.stages().last().title, "处理");

    TranslateOptions variant;
    // The variant is added to the stage id after a '#', which keeps two translations into the same
    // language apart. Without a variant the id ends with the language.
    variant.variant = "openai-gpt";
    PipelineJob translations("t", {steps::Transcribe{"en", {}, {}}, steps::Translate{"zh-Hans", LLMProviderID::OpenAI, variant},
                                   steps::Translate{"ja", LLMProviderID::OpenAI, {}}});
    EXPECT_EQ(ids(translations), (QStringList{"transcribe", "translate-zh-Hans#openai-gpt", "translate-ja"}));
    EXPECT_TRUE(translations.stages()[1].title.endsWith("字幕"));

    // With no steps there is no current step and the weighted progress is 0, so callers must be
    // ready for a null pointer.
    PipelineJob empty("t", {});
    EXPECT_TRUE(empty.stages().isEmpty());
    EXPECT_EQ(empty.currentStep(), nullptr);
    EXPECT_EQ(empty.weightedProgress(PipelineJob::downloadStageIDs()), 0);
}

TEST(PipelineJob, WeightedProgressOfTheDownloadStages)
{
    PipelineJob job("t", {steps::Download{link()}});
    // The expected values fit weights of 0 for parse, 0.85 for video, 0.12 for audio and 0.03 for
    // process. Half of the audio then gives 0.85 + 0.06 = 0.91.
    job.beginStage(StageKind::Audio); // parse and video become done
    job.setProgress(0.5);
    EXPECT_NEAR(job.weightedProgress(PipelineJob::downloadStageIDs()), 0.91, 1e-9);

    PipelineJob skipped("t", {steps::Download{link()}});
    // A skipped stage leaves the total as well as the sum: 0.06 of the remaining 0.15 is 0.4.
    skipped.skipStage(StageKind::Video);
    skipped.beginStage(StageKind::Audio);
    skipped.setProgress(0.5);
    EXPECT_NEAR(skipped.weightedProgress(PipelineJob::downloadStageIDs()), 0.4, 1e-9);

    // Progress is limited to the range 0 to 1: 1.7 counts as a full audio stage, 0.12 / 0.15 =
    // 0.8, and -1 counts as none.
    skipped.setProgress(1.7);
    EXPECT_NEAR(skipped.weightedProgress(PipelineJob::downloadStageIDs()), 0.8, 1e-9);
    skipped.setProgress(-1);
    EXPECT_NEAR(skipped.weightedProgress(PipelineJob::downloadStageIDs()), 0.0, 1e-9);

    // None of the download stages exist in this job, so asking for them gives 0.
    PipelineJob other("t", {steps::Transcribe{"en", {}, {}}});
    other.beginStage(StageKind::Transcribe);
    other.setProgress(0.5);
    EXPECT_EQ(other.weightedProgress(PipelineJob::downloadStageIDs()), 0);
    EXPECT_NEAR(other.weightedProgress({StageKind::Transcribe}), 0.5, 1e-9); // unknown ids weigh 1
}

TEST(PipelineJob, BeginStageKeepsAnActiveStageAndSkippedOnes)
{
    PipelineJob job("t", {steps::Download{link()}});
    job.skipStage(StageKind::Parse);
    job.beginStage(StageKind::Video);
    job.setProgress(0.3);
    // Beginning the stage that is already active changes nothing; otherwise repeated calls would
    // reset its progress.
    job.beginStage(StageKind::Video);
    EXPECT_EQ(job.progress(), 0.3);
    // Jumping ahead closes the stages in between, even audio, which was never begun, but leaves a
    // skipped one as it is.
    job.beginStage(StageKind::Process);
    EXPECT_EQ(job.stages()[0].state, JobStage::State::Skipped);
    EXPECT_EQ(job.stages()[1].state, JobStage::State::Done);
    EXPECT_EQ(job.stages()[2].state, JobStage::State::Done);
    EXPECT_EQ(job.stages()[3].state, JobStage::State::Active);
    // A newly begun stage has no progress until one is set, which is different from 0.
    EXPECT_FALSE(job.progress().has_value());
    // Stages the job does not have.
    job.beginStage(StageKind::Render);
    job.skipStage(StageID::translation("ja"));
    EXPECT_EQ(job.stages()[3].state, JobStage::State::Active);
}

TEST(PipelineJob, CompletingAStepTouchesOnlyItsOwnStages)
{
    // Two steps with the same stage ids: the second translation keeps its state.
    PipelineJob job("t", {steps::Translate{"ja", LLMProviderID::OpenAI, {}}, steps::Translate{"ja", LLMProviderID::OpenAI, {}}});
    // The argument is the index of a step, so equal stage ids in another step are not touched.
    job.completeStages(0);
    EXPECT_EQ(job.stages()[0].state, JobStage::State::Done);
    EXPECT_EQ(job.stages()[1].state, JobStage::State::Pending);
}

TEST(PipelineJob, EqualWritesAreSilent)
{
    PipelineJob job("t", {});
    QSignalSpy status(&job, &PipelineJob::statusTextChanged);
    job.setStatusText("a");
    job.setStatusText("a");
    EXPECT_EQ(status.count(), 1);
    QSignalSpy blockers(&job, &PipelineJob::blockersChanged);
    job.setBlockers({SetupRequirement::forTool(ExternalTool::FFmpeg)});
    // A second list built from scratch: the comparison is by value, so equal content raises no
    // signal.
    job.setBlockers({SetupRequirement::forTool(ExternalTool::FFmpeg)});
    EXPECT_EQ(blockers.count(), 1);
}

TEST(SetupRequirement, IdsAreStable)
{
    EXPECT_EQ(SetupRequirement::whisperModel("large-v3-turbo-q5_0").id(), "model-large-v3-turbo-q5_0");
    EXPECT_EQ(SetupRequirement::forTool(ExternalTool::QuickJS).id(), "tool-quickJS");
    EXPECT_EQ(SetupRequirement::forTool(ExternalTool::FFmpeg).id(), "tool-ffmpeg");
    EXPECT_EQ(SetupRequirement::subtitleCapableFFmpeg().id(), "tool-ffmpeg-libass");
    EXPECT_EQ(SetupRequirement::translation().id(), "translation-service");
    // Both concern FFmpeg, but they must stay distinct: a plain FFmpeg does not meet the need for
    // libass.
    EXPECT_NE(SetupRequirement::forTool(ExternalTool::FFmpeg), SetupRequirement::subtitleCapableFFmpeg());
}
