#include "StandInServices.h"

#include "async/Sleep.h"
#include "export/FFmpegClient.h"
#include "pipeline/PipelineError.h"
#include "process/ProcessRunner.h"
#include "support/TestTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <signal.h>

using namespace pelko;
using namespace std::chrono_literals;

namespace {

// Live (non-zombie) processes of a group; an exited child may wait a moment to be reaped.
int liveMembersOfGroup(pid_t group)
{
    int count = 0;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + entry + "/stat");
        // Entries without a readable stat file are passed over, as is a process that exits between
        // the listing and this open.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The command name stands in parentheses and may itself contain spaces or a ')', so
        // splitting starts after the last ')'. From "42 (sh) S 1 40" the fields are S, 1 and 40:
        // state, parent and process group.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // A process that ends after the open can read as empty text, which splits into a single
        // field; the size check keeps index 2 in range.
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z")
            ++count;
    }
    return count;
}

// The order of the members is part of the setup: services must exist before the coordinator refers
// to them, and the coordinator must be built before steps can be bound.
class CoordinatorTest : public ::testing::Test {
protected:
    test::StandInServices services;
    // Declared before the coordinator, so that this nullptr is in place first and does not
    // overwrite the pointer stored while the coordinator is being built.
    test::StandInSteps *m_steps = nullptr;
    // The coordinator receives ownership of the steps through the returned unique_ptr. The raw
    // pointer kept here does not own them and must not be used after the coordinator is gone.
    PipelineCoordinator coordinator{services, [this](PipelineCoordinator &owner) {
                                        auto steps = std::make_unique<test::StandInSteps>(services);
                                        steps->coordinator = &owner;
                                        m_steps = steps.get();
                                        return steps;
                                    }};
    // Dereferences m_steps, so the factory has to have run inside the coordinator's constructor.
    // The member shares its name with the steps namespace, but a name before :: is looked up among
    // namespaces and types, so steps::Download still compiles in the tests.
    test::StandInSteps &steps = *m_steps;

    // Used for failed and cancelled jobs as well: the outcome is read from the job's state
    // afterwards, not from this wait.
    static void finish(const PipelineCoordinator::JobPointer &job) { test::await(job->task.join()); }

    // The referer tells the two kinds of link apart: without one the link counts as pasted, with
    // one as coming from the browser. RejectedPastedLinkGoesToTheBrowser depends on the
    // difference.
    static DownloadRequest link(std::optional<QString> referer = std::nullopt)
    {
        return DownloadRequest{"https://example.com/watch?v=1", DownloadQuality::Best, false, "zh-Hans", false, referer};
    }

    // Ties the job to the item by id, which is how the skip rules and subtitleWork() connect a job
    // with the item's tracks.
    PipelineCoordinator::JobPointer jobOf(const std::shared_ptr<MediaItem> &item, QList<PipelineStep> jobSteps)
    {
        return std::make_shared<PipelineJob>(item->title(), std::move(jobSteps), item->id());
    }
};

} // namespace

TEST_F(CoordinatorTest, NewestFirstAndCompletedJobsLeave)
{
    // A job without steps has nothing to run and still ends Completed, with progress 1.0 and a
    // finish time.
    auto a = std::make_shared<PipelineJob>("A", QList<PipelineStep>{});
    auto b = std::make_shared<PipelineJob>("B", QList<PipelineStep>{steps::Download{link()}});
    // The short sleep gives b some work to be measured and follows the token, so a cancel would
    // end it early.
    steps.bodies["download"] = [](PipelineJob &, CancelToken token) -> Task<> { co_await sleepFor(20ms, token); };
    coordinator.add(b);
    coordinator.add(a);
    EXPECT_EQ(coordinator.jobs().first(), a);
    finish(a);
    EXPECT_EQ(a->state(), PipelineJob::State::Completed);
    EXPECT_EQ(a->progress(), 1.0);
    EXPECT_TRUE(a->finishedAt().has_value());
    finish(b);
    EXPECT_TRUE(coordinator.jobs().isEmpty());
    // One event for two jobs: it belongs to b's download, since a has no step to report.
    ASSERT_EQ(services.eventsNamed("pipeline_step_completed").size(), 1);
    // The 20 ms of work count as 0 when read as whole seconds.
    EXPECT_EQ(services.eventsNamed("pipeline_step_completed")[0]["seconds"].toLongLong(), 0);
    EXPECT_EQ(services.eventsNamed("pipeline_step_completed")[0]["site"].toString(), "example.com");
    // No cookie browser is "none" here, where the launch's properties say "".
    EXPECT_EQ(services.eventsNamed("pipeline_step_completed")[0]["cookie_browser"].toString(), "none");
}

TEST_F(CoordinatorTest, FailureInTheSecondStepAndRetryResumesThere)
{
    auto item = services.addItem("Film");
    auto job = jobOf(item, {steps::Transcribe{"en", {}, {}}, steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}},
                            steps::Translate{"ja", LLMProviderID::OpenAI, {}}});
    // Counts across both jobs: attempt 1 fails the first job at zh-Hans, and attempts 2 and 3 are
    // the two translations of the retried job.
    int attempts = 0;
    steps.bodies["translate"] = [&](PipelineJob &j, CancelToken) -> Task<> {
        // The step index can serve as a stage index because each of these steps has exactly one
        // stage. Beginning the stage gives the failure a stage to be marked on.
        j.beginStage(j.stages()[j.currentStepIndex()].id);
        if (++attempts == 1)
            throw AppError("ERROR: Read timed out");
        // Nothing is awaited here, so this co_return is what makes the lambda a coroutine and lets
        // the exception travel through its Task.
        co_return;
    };
    coordinator.add(job);
    finish(job);
    EXPECT_EQ(job->state(), PipelineJob::State::Failed);
    EXPECT_EQ(job->failureTitle(), "网络错误");
    EXPECT_EQ(job->failureDetail(), "ERROR: Read timed out");
    EXPECT_EQ(job->statusText(), "网络错误");
    EXPECT_EQ(job->detailText(), "检查网络或代理后重试");
    // The finished step stays Done, the one that threw is Failed, and the one after it was never
    // begun.
    EXPECT_EQ(job->stages()[0].state, JobStage::State::Done);
    EXPECT_EQ(job->stages()[1].state, JobStage::State::Failed);
    EXPECT_EQ(job->stages()[2].state, JobStage::State::Pending);
    EXPECT_EQ(services.eventsNamed("pipeline_step_failed")[0]["reason"].toString(), "network");

    // Drops the first job's calls, so that the comparison below sees the retry alone.
    steps.calls.clear();
    coordinator.retry(job);
    ASSERT_EQ(coordinator.jobs().size(), 1);
    // The retry puts a new job in the old one's place, holding the steps from the failed one
    // onwards: three steps less the finished transcription leaves two. It keeps the media id, so
    // the results still go to the same item.
    auto again = coordinator.jobs().first();
    EXPECT_NE(again, job);
    EXPECT_EQ(again->steps().size(), 2);
    EXPECT_EQ(again->mediaID(), item->id());
    finish(again);
    EXPECT_EQ(steps.calls, (QStringList{"translate", "translate"}));
    EXPECT_EQ(again->state(), PipelineJob::State::Completed);
}

TEST_F(CoordinatorTest, SiteSubtitlesSkipOnlyWhatTheyCover)
{
    auto item = services.addItem("Film");
    SubtitleTrack ja;
    ja.languageCode = "ja";
    ja.fileName = "video.ja.srt";
    ja.origin = SubtitleOrigin::Platform;
    item->setSubtitleTracks({ja});
    // This job is never added; shouldSkip() gets it as context, for its other steps and its media
    // id.
    PipelineJob job("Film", {steps::Download{link()}, steps::Transcribe{"en", {}, {}},
                             steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}}, item->id());
    EXPECT_FALSE(coordinator.shouldSkip(job.steps()[1], job)); // a "ja" site track covers nothing here
    EXPECT_FALSE(coordinator.shouldSkip(job.steps()[2], job));

    // Copied from ja, so the track keeps its Platform origin, which the skip depends on.
    SubtitleTrack zh = ja;
    zh.languageCode = "zh-Hans";
    item->setSubtitleTracks({ja, zh});
    // The site's zh-Hans track is the one translation asked for. With that covered, nothing needs
    // the recognised text either, so both steps are skipped.
    EXPECT_TRUE(coordinator.shouldSkip(job.steps()[1], job));
    EXPECT_TRUE(coordinator.shouldSkip(job.steps()[2], job));

    PipelineJob two("Film", {steps::Download{link()}, steps::Transcribe{"en", {}, {}},
                             steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}, steps::Translate{"de", LLMProviderID::OpenAI, {}}},
                    item->id());
    EXPECT_FALSE(coordinator.shouldSkip(two.steps()[1], two)); // "de" still needs the original track

    // A site track in the original language replaces recognition even while translations are
    // outstanding, because they can work from it.
    SubtitleTrack original = ja;
    original.languageCode = "en";
    original.isOriginal = true;
    item->setSubtitleTracks({original});
    EXPECT_TRUE(coordinator.shouldSkip(two.steps()[1], two));
    original.origin.reset(); // no stored origin: recognised, not the site's
    item->setSubtitleTracks({original});
    EXPECT_FALSE(coordinator.shouldSkip(two.steps()[1], two));

    // The same zh-Hans track that caused a skip above does not cause one here: without a download
    // in the job, the translation was asked for on its own.
    PipelineJob redo("Film", {steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}}, item->id());
    item->setSubtitleTracks({zh});
    EXPECT_FALSE(coordinator.shouldSkip(redo.steps()[0], redo)); // no download step: never skipped
}

TEST_F(CoordinatorTest, OneRecognitionAtATime)
{
    auto item = services.addItem("Film");
    // Holding the step for 15 ms makes the three jobs overlap if they are let in together; a body
    // that returned at once could hide a missing gate.
    steps.bodies["transcribe"] = [](PipelineJob &, CancelToken token) -> Task<> { co_await sleepFor(15ms, token); };
    QList<PipelineCoordinator::JobPointer> jobs;
    for (int i = 0; i < 3; ++i) {
        jobs << jobOf(item, {steps::Transcribe{"en", {}, {}}});
        coordinator.add(jobs.last());
    }
    // Waiting starts after all three have been added, so they compete for the one turn.
    for (const auto &job : jobs)
        finish(job);
    EXPECT_EQ(steps.maxActiveTranscriptions, 1);
    EXPECT_EQ(steps.calls.size(), 3);
}

TEST_F(CoordinatorTest, CancelWhileWaitingForSetupLeavesNoRequest)
{
    // With yt-dlp missing, the job stops before its step body and waits for setup.
    services.statuses[ExternalTool::YtDlp] = ToolStatus::missing();
    auto job = std::make_shared<PipelineJob>("Link", QList<PipelineStep>{steps::Download{link()}});
    coordinator.add(job);
    // Gives the job's task time to reach that wait before its state is read.
    test::await(sleepFor(10ms));
    EXPECT_EQ(job->state(), PipelineJob::State::WaitingForSetup);
    EXPECT_EQ(job->statusText(), "等待安装组件");
    EXPECT_EQ(job->detailText(), "yt-dlp");
    ASSERT_TRUE(coordinator.setupRequest().has_value());
    EXPECT_EQ(coordinator.setupWaiterCount(), 1);

    // Cancelling has to take the waiter out as well. With no waiter left the setup request goes
    // too, so the user is not asked to install something that no job needs.
    coordinator.cancel(job);
    finish(job);
    EXPECT_EQ(job->state(), PipelineJob::State::Cancelled);
    EXPECT_EQ(job->statusText(), "已停止");
    // Unlike a completed job, a cancelled one gets no finish time.
    EXPECT_FALSE(job->finishedAt().has_value());
    EXPECT_TRUE(coordinator.jobs().isEmpty());
    EXPECT_EQ(coordinator.setupWaiterCount(), 0);
    EXPECT_FALSE(coordinator.setupRequest().has_value());
    const auto cancelled = services.eventsNamed("pipeline_step_cancelled");
    ASSERT_EQ(cancelled.size(), 1);
    EXPECT_TRUE(cancelled[0]["was_waiting_for_setup"].toBool());
    EXPECT_EQ(cancelled[0]["progress"].toDouble(), 0);
    // The wait comes before the body, so the download was never entered.
    EXPECT_TRUE(steps.calls.isEmpty());
}

TEST_F(CoordinatorTest, InstallRunWakesEveryWaiterWhoseNeedsAreMet)
{
    services.statuses[ExternalTool::YtDlp] = ToolStatus::missing();
    services.installedModels.clear();
    auto item = services.addItem("Film");
    auto download = std::make_shared<PipelineJob>("Link", QList<PipelineStep>{steps::Download{link()}});
    // Names the model "small" while the list of installed models is empty, so this job waits for a
    // model and the other one for yt-dlp.
    auto recognition = jobOf(item, {steps::Transcribe{"en", QString("small"), {}}});
    coordinator.add(download);
    coordinator.add(recognition);
    test::await(sleepFor(10ms));
    ASSERT_TRUE(coordinator.setupRequest().has_value());
    EXPECT_EQ(coordinator.setupRequest()->requirements.size(), 2); // merged: yt-dlp, then the model
    // A single run installs both merged requirements, and both jobs then carry on without being
    // added again.
    coordinator.installSetupRequirements();
    finish(download);
    finish(recognition);
    EXPECT_EQ(download->state(), PipelineJob::State::Completed);
    EXPECT_EQ(recognition->state(), PipelineJob::State::Completed);
    EXPECT_FALSE(coordinator.setupRequest().has_value());
    EXPECT_FALSE(coordinator.isInstallingSetup());
}

TEST_F(CoordinatorTest, RenderWithoutBurnInNeedsNoLibassAndAFailedInstallFailsTheExport)
{
    // This FFmpeg is installed and good enough for a sidecar export, but not for the burn-in
    // further down.
    services.statuses[ExternalTool::FFmpeg] = ToolStatus::installed({"/usr/bin/ffmpeg", "5", false, false});
    auto item = services.addItem("Film");
    ExportRequest sidecar;
    sidecar.subtitles = SubtitleDelivery::Sidecar;
    auto plain = jobOf(item, {steps::Render{sidecar}});
    coordinator.add(plain);
    finish(plain);
    EXPECT_EQ(plain->state(), PipelineJob::State::Completed);
    EXPECT_EQ(services.toolInstalls, 0);
    // A successful export leaves a notice too; an empty failure is what marks it as a success.
    ASSERT_TRUE(coordinator.exportNotice().has_value());
    EXPECT_FALSE(coordinator.exportNotice()->failure.has_value());
    EXPECT_EQ(coordinator.jobs().size(), 1); // renders stay for the export queue

    // From here an install fails. The burn-in job starts one by itself, without
    // installSetupRequirements(), and ends Failed with the install's message instead of waiting
    // for setup.
    services.installsSucceed = false;
    ExportRequest burn;
    burn.subtitles = SubtitleDelivery::BurnIn;
    auto burning = jobOf(item, {steps::Render{burn}});
    coordinator.add(burning);
    finish(burning);
    EXPECT_EQ(burning->state(), PipelineJob::State::Failed);
    EXPECT_EQ(burning->failureDetail(), "FFmpeg 下载失败，请检查网络后重试");
    EXPECT_EQ(coordinator.exportNotice()->failure, "FFmpeg 下载失败，请检查网络后重试");
}

// The real ffmpeg stopped by a full disk: the export notice and the job say so in Chinese; the
// report keeps ffmpeg's own line.
TEST_F(CoordinatorTest, AnExportStoppedByAFullDiskIsToldInChineseAndReportedWithFFmpegsLine)
{
    auto item = services.addItem("Film");
    steps.bodies["render"] = [](PipelineJob &, CancelToken token) -> Task<> {
        const FFmpegClient ffmpeg(QStandardPaths::findExecutable("ffmpeg"));
        // Writing to /dev/full fails with "no space left", so ffmpeg meets a full disk without one
        // being filled. The input is two seconds of generated video, and "-f mp4" is needed
        // because the output name has no extension to choose a format by.
        co_await ffmpeg.run({"-f", "lavfi", "-i", "testsrc2=s=320x240:d=2", "-c:v", "libx264", "-preset", "ultrafast",
                             "-f", "mp4", "/dev/full"},
                            std::nullopt, 2, {}, token);
    };
    auto job = jobOf(item, {steps::Render{ExportRequest{}}});
    coordinator.add(job);
    finish(job);
    EXPECT_EQ(job->state(), PipelineJob::State::Failed);
    EXPECT_EQ(job->failureDetail(), "ffmpeg 执行失败（退出码 1）：磁盘空间不足");
    ASSERT_TRUE(coordinator.exportNotice().has_value());
    EXPECT_EQ(coordinator.exportNotice()->failure, "ffmpeg 执行失败（退出码 1）：磁盘空间不足");
    ASSERT_TRUE(coordinator.exportNotice()->toolOutput.has_value());
    EXPECT_TRUE(coordinator.exportNotice()->toolOutput->endsWith("No space left on device"))
        << coordinator.exportNotice()->toolOutput->toStdString();
}

TEST_F(CoordinatorTest, CancellingARunningProcessEndsCancelledWithNoProcessLeft)
{
    auto item = services.addItem("Film");
    // Stays 0 until the launch callback runs, so 0 means that no process was started.
    pid_t leader = 0;
    steps.bodies["translate"] = [&](PipelineJob &, CancelToken token) -> Task<> {
        ProcessOptions options;
        // One sleep goes to the background, so the group holds more than one process. Ending just
        // the launched one would leave a sleep running for up to 30 seconds.
        options.arguments = {"-c", "sleep 30 & sleep 30"};
        options.terminationGrace = 200ms;
        // The leader's pid is also the id of its process group, which is what liveMembersOfGroup()
        // compares with.
        options.onLaunch = [&](const ProcessGroupHandle &group) { leader = group->leader(); };
        co_await ProcessRunner::run("/bin/sh", options, token);
    };
    auto job = jobOf(item, {steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}});
    coordinator.add(job);
    test::await(sleepFor(100ms));
    // Makes sure the cancel below meets a running process and not a job that has yet to launch
    // one.
    ASSERT_GT(leader, 0);
    job->task.cancel();
    finish(job);
    EXPECT_EQ(job->state(), PipelineJob::State::Cancelled);
    // Stopping the process must not be reported as a failed step.
    EXPECT_TRUE(services.eventsNamed("pipeline_step_failed").isEmpty());
    EXPECT_EQ(liveMembersOfGroup(leader), 0); // the whole group is gone
}

TEST_F(CoordinatorTest, RejectedPastedLinkGoesToTheBrowser)
{
    steps.bodies["download"] = [](PipelineJob &, CancelToken) -> Task<> {
        throw AppError("ERROR: Unsupported URL: https://example.com/watch?v=1");
        co_return;
    };
    auto pasted = std::make_shared<PipelineJob>("Link", QList<PipelineStep>{steps::Download{link()}});
    coordinator.add(pasted);
    finish(pasted);
    // The job leaves the list and its link is handed over for browsing. The step is still reported
    // as failed, with a flag that tells this case apart.
    EXPECT_TRUE(coordinator.jobs().isEmpty());
    EXPECT_EQ(coordinator.linkToBrowse(), QUrl("https://example.com/watch?v=1"));
    EXPECT_TRUE(services.eventsNamed("pipeline_step_failed")[0]["opened_in_browser"].toBool());

    // The same error for a link with a referer: it came from the browser, so the job fails instead
    // of sending the user back there.
    auto fromBrowser = std::make_shared<PipelineJob>("Link", QList<PipelineStep>{steps::Download{link(QString("https://example.com"))}});
    coordinator.add(fromBrowser);
    finish(fromBrowser);
    EXPECT_EQ(fromBrowser->state(), PipelineJob::State::Failed);
}

TEST_F(CoordinatorTest, LibraryCloseCancelsAndEmptiesTheList)
{
    // The sleep is far longer than the test, so the job can end in time only through its token.
    steps.bodies["download"] = [](PipelineJob &, CancelToken token) -> Task<> { co_await sleepFor(60s, token); };
    auto job = std::make_shared<PipelineJob>("Link", QList<PipelineStep>{steps::Download{link()}});
    coordinator.add(job);
    ASSERT_TRUE(services.willClose);
    services.willClose();
    // The list is empty as soon as the callback returns, before the job's task has been waited
    // for. The shared pointer held here keeps the job alive for finish().
    EXPECT_TRUE(coordinator.jobs().isEmpty());
    finish(job);
    EXPECT_EQ(job->state(), PipelineJob::State::Cancelled);
}

TEST_F(CoordinatorTest, SubtitleWorkAndExportSummary)
{
    auto item = services.addItem("Film");
    steps.bodies["transcribe"] = [](PipelineJob &, CancelToken token) -> Task<> { co_await sleepFor(60s, token); };
    auto job = jobOf(item, {steps::Transcribe{"en", {}, {}}, steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}});
    coordinator.add(job);
    test::await(sleepFor(10ms));
    // One entry for each subtitle track the job will produce: the transcription, already running,
    // gives the original, and the translation waits behind it.
    const auto work = subtitleWork(coordinator.jobs(), item->id());
    ASSERT_EQ(work.size(), 2);
    EXPECT_EQ(work[0].phase, SubtitleWork::Phase::Running);
    EXPECT_TRUE(work[0].id().endsWith("-original"));
    EXPECT_EQ(work[1].phase, SubtitleWork::Phase::Waiting);
    EXPECT_TRUE(work[1].id().endsWith("-zh-Hans"));
    job->task.cancel();
    finish(job);
    // The job is still listed after its task is cancelled, so the translation that never began can
    // be reported as Cancelled.
    EXPECT_EQ(subtitleWork(coordinator.jobs(), item->id())[1].phase, SubtitleWork::Phase::Cancelled);

    ExportRequest request;
    request.quality = ExportQuality::P1080;
    request.encoder = VideoEncoder::VideoToolbox;
    request.subtitles = SubtitleDelivery::BurnIn;
    request.frame = OutputFrame{};
    request.frame->ratio = FrameRatio::Portrait;
    request.watermark = true;
    // Built just for the summary and never added. The text follows a fixed order: quality,
    // encoder, subtitles, frame ratio, watermark.
    PipelineJob render("r", {steps::Render{request}});
    EXPECT_EQ(coordinator.exportSettingsSummary(render), "p1080 · videoToolbox · burnIn · portrait · watermark");
}

TEST_F(CoordinatorTest, AFailureIsLoggedWithoutTheKeyItsServiceEchoed)
{
    // The message handler is a plain function pointer, so its lambda cannot capture; a static list
    // can be reached without a capture.
    static QStringList logged;
    // The static outlives the test, so lines from an earlier run in the same process are dropped.
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        logged << text;
    });
    auto item = services.addItem("Film");
    auto job = jobOf(item, {steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}});
    steps.bodies["translate"] = [](PipelineJob &j, CancelToken) -> Task<> {
        j.beginStage(j.stages()[j.currentStepIndex()].id);
        throw AppError("HTTP 401: Incorrect API key provided: sk-proj-AbCdEf0123456789xyz");
        co_return;
    };
    coordinator.add(job);
    finish(job);
    // The handler applies to the whole process, so the previous one is put back as soon as the job
    // has ended, before any check can leave the test.
    qInstallMessageHandler(previous);
    EXPECT_EQ(job->state(), PipelineJob::State::Failed);
    const QString log = logged.join('\n');
    // Shows that the failure was logged at all; without this, the next check would also pass on an
    // empty log.
    EXPECT_TRUE(log.contains("failed in step")) << log.toStdString();
    // Looks for the part of the key after its prefix, so a log line that keeps the prefix would
    // still pass.
    EXPECT_FALSE(log.contains("AbCdEf0123456789xyz")) << log.toStdString();
}
