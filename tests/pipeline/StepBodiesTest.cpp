// The recognition, translation and render bodies on a film imported from a local file: their
// refusals, the wait for a translation service and the tracks they leave.
#include "RealPipeline.h"

#include "async/Sleep.h"
#include "pipeline/PipelineJob.h"
#include "speech/SpeechModel.h"
#include "speech/WhisperError.h"

#include <QTest>

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Gives each test a fresh pipeline with one imported film and a loopback translation service. The
// translator is declared before the pipeline and so is destroyed after it, which keeps the server
// there while the pipeline shuts down.
struct StepBodies : ::testing::Test {
    LoopbackServer translator;
    RealPipeline pipeline;
    MediaItem::Ptr film;

    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests can rely on film
        // being set.
        if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
            GTEST_SKIP() << "FFmpeg is needed";
        // This just prepares the replies. The pipeline does not know the server until a test calls
        // useTranslationServer, and the tests of a missing service depend on that.
        translator.route("/v1/chat/completions", [](const HttpRequest &request) { return translationReply(request); });
        const QString source = TestEnvironment::makeFolder(QStringLiteral("source")) + QStringLiteral("/talk.mp4");
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), source);
        // The film gets its own copy of the video, so a test can delete that file without touching
        // the shared fixture.
        film = blockingWait(pipeline.library.importVideo(source, VideoImportMode::Copy));
    }

    // Leaves the film with an original track of one cue. It returns after the save has finished,
    // so a job started next finds the track.
    void addOriginal(const QString &language)
    {
        SubtitleTrackContent content;
        content.cues = {SubtitleCue{1, 0.2, 1.4, QStringLiteral("Good morning.")}};
        content.languageCode = language;
        content.isOriginal = true;
        blockingWait(pipeline.library.saveSubtitleTrack(content, film));
    }

    // For jobs that end by themselves: the callers check the final state right after it returns. A
    // job expected to wait for setup is added to the coordinator directly instead.
    std::shared_ptr<PipelineJob> run(PipelineStep step)
    {
        auto job = std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{step}, film->id());
        pipeline.run(job);
        return job;
    }
};

steps::Transcribe mossRecognition() { return {QStringLiteral("auto"), QStringLiteral("moss-q5_k_m"), std::nullopt}; }
steps::Translate intoChinese() { return {QStringLiteral("zh-Hans"), LLMProviderID::OpenAI, {}}; }

TEST_F(StepBodies, RecognitionSavesTheOriginalTrackOrFailsWithoutSpeech)
{
    installMossStandIn(pipeline.models, QStringLiteral("Bonjour à tous, merci d'être venus ce soir pour la réunion."));
    const auto job = run(mossRecognition());
    ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    const auto original = film->originalTrack();
    ASSERT_TRUE(original);
    EXPECT_EQ(original->origin, SubtitleOrigin::Recognized);
    EXPECT_EQ(original->source->whisperModel, QStringLiteral("moss-q5_k_m"));
    EXPECT_EQ(original->source->spokenLanguage, QStringLiteral("auto"));
    // The step left the line break choice open with nullopt, yet the saved track states a definite
    // value.
    EXPECT_FALSE(original->source->smartLineBreaks);
    EXPECT_TRUE(QFileInfo::exists(film->folderPath() + QLatin1Char('/') + original->fileName));

    // The second script reports success with no segments, so the failure comes from finding no
    // speech and not from an engine error. The environment variable points the next recognition at
    // this file.
    QFile silence(TestEnvironment::makeFolder(QStringLiteral("silent")) + QStringLiteral("/script.json"));
    ASSERT_TRUE(silence.open(QIODevice::WriteOnly));
    silence.write(R"({"status": 0, "segments": []})");
    silence.close();
    qputenv("PELKO_CTRANSCRIBE_SCRIPT", QFile::encodeName(silence.fileName()));
    const auto silent = run(mossRecognition());
    EXPECT_EQ(silent->state(), PipelineJob::State::Failed);
    EXPECT_EQ(silent->failureDetail(), QStringLiteral("没有识别到语音"));
    // A failed recognition must not remove or replace the track that the first run saved.
    EXPECT_EQ(film->originalTrack(), original);
}

// A whisper model in a build without the whisper engine: no download would let it run, so
// the job ends at once with the reason instead of waiting for a model to be installed.
TEST_F(StepBodies, AWhisperRecognitionWithoutTheEngineFailsAtOnceWithTheReason)
{
    pipeline.models.setWhisperEngineAvailable(false);
    auto job = std::make_shared<PipelineJob>(
        film->title(), QList<PipelineStep>{steps::Transcribe{QStringLiteral("en"), SpeechModel::defaultModel().id, std::nullopt}},
        film->id());
    bool waited = false;
    // The end state alone cannot show whether the job passed through the waiting state, so each
    // change is watched. The connection is made before the job is added, so that no early change
    // is missed.
    QObject::connect(job.get(), &PipelineJob::stateChanged, [&] { waited = waited || job->state() == PipelineJob::State::WaitingForSetup; });
    pipeline.coordinator.add(job);
    const bool ended = QTest::qWaitFor([&] { return job->state() == PipelineJob::State::Failed || job->state() == PipelineJob::State::Completed; }, 10000);
    // A job that is still waiting after the ten seconds is cancelled before the assertion leaves
    // the test, because the lambda above refers to locals of this function.
    if (!ended)
        pipeline.coordinator.cancelAll();
    ASSERT_TRUE(ended) << "state " << int(job->state());
    EXPECT_EQ(job->state(), PipelineJob::State::Failed);
    EXPECT_EQ(job->failureDetail(), WhisperError::engineMissingText());
    EXPECT_FALSE(waited);
    EXPECT_FALSE(film->originalTrack());
}

TEST_F(StepBodies, StepsRefuseAFilmWhoseVideoIsGone)
{
    addOriginal(QStringLiteral("en"));
    // The file is deleted and the item is marked as well, so the disk and the model agree that the
    // video is gone.
    QFile::remove(film->folderPath() + QLatin1Char('/') + *film->videoFileName());
    film->setIsVideoMissing(true);
    // With a recognition model in place, the refusal can come from the missing video and not from
    // a missing model.
    installMossStandIn(pipeline.models, QStringLiteral("Hello there."));
    ExportRequest clip;
    clip.output = QUrl::fromLocalFile(TestEnvironment::makeFolder(QStringLiteral("exports")) + QStringLiteral("/a.mp4"));
    for (const PipelineStep &step : {PipelineStep(mossRecognition()), PipelineStep(steps::Render{clip})}) {
        const auto job = run(step);
        EXPECT_EQ(job->state(), PipelineJob::State::Failed) << stepName(step).toStdString();
        EXPECT_EQ(job->failureDetail(), QStringLiteral("视频文件不存在")) << stepName(step).toStdString();
    }
}

TEST_F(StepBodies, ABurnInWithoutSubtitlesIsRefusedAndASidecarRenderGoesOn)
{
    ExportRequest clip;
    clip.encoder = VideoEncoder::X264;
    clip.quality = ExportQuality::Original;
    // The selection names the original track although this film has none. The delivery keeps its
    // default, which is to burn in, so there is nothing to draw.
    clip.selection.primary = SubtitleTrack::originalID();
    clip.output = QUrl::fromLocalFile(TestEnvironment::makeFolder(QStringLiteral("exports")) + QStringLiteral("/a.mp4"));
    const auto burn = run(steps::Render{clip});
    EXPECT_EQ(burn->failureDetail(), QStringLiteral("没有可烧录的字幕"));
    // The refusal must come before an output file has been left behind.
    EXPECT_FALSE(QFileInfo::exists(clip.output.toLocalFile()));

    // Just the delivery changes. Missing subtitles do not stop this render, because the picture
    // does not depend on them.
    clip.subtitles = SubtitleDelivery::Sidecar;
    const auto sidecar = run(steps::Render{clip});
    EXPECT_EQ(sidecar->state(), PipelineJob::State::Completed) << sidecar->failureDetail().toStdString();
    EXPECT_TRUE(QFileInfo::exists(clip.output.toLocalFile()));
    // The video stands alone in the folder: no empty subtitle file is written next to it.
    EXPECT_EQ(QDir(QFileInfo(clip.output.toLocalFile()).path()).entryList(QDir::Files), QStringList{"a.mp4"});
}

TEST_F(StepBodies, AFollowSpeakerExportSearchesForPeopleAndThenQueues)
{
    ExportRequest clip;
    clip.encoder = VideoEncoder::X264;
    clip.quality = ExportQuality::Original;
    clip.frame = OutputFrame{FrameRatio::Portrait, FrameFill::Crop, 0.5};
    clip.followsSpeaker = true;
    clip.subtitles = SubtitleDelivery::None;
    clip.output = QUrl::fromLocalFile(TestEnvironment::makeFolder(QStringLiteral("exports")) + QStringLiteral("/p.mp4"));
    auto job = std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{steps::Render{clip}}, film->id());
    QStringList texts;
    QObject::connect(job.get(), &PipelineJob::statusTextChanged, [&] {
        // Repeats in a row are dropped, so the entry after a text is the next different one: A, A,
        // B is kept as A, B.
        if (texts.isEmpty() || texts.last() != job->statusText())
            texts << job->statusText();
    });
    pipeline.run(job);
    ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    const qsizetype searching = texts.indexOf(QStringLiteral("正在找画面里的人"));
    ASSERT_GE(searching, 0) << texts.join(QLatin1Char('|')).toStdString();
    // The search for people comes before the wait for a render slot, so the queue text must follow
    // it directly. If the search text were the last entry, value() would give an empty string and
    // the check would fail without reading past the end.
    EXPECT_EQ(texts.value(searching + 1), QStringLiteral("排队中")) << texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(StepBodies, TranslationNeedsAnOriginalAndSkipsTheSameLanguage)
{
    // No translation service is set up yet, and the job still ends with this refusal. The original
    // is therefore checked before the wait for a service; otherwise this run would stay waiting.
    const auto none = run(intoChinese());
    EXPECT_EQ(none->failureDetail(), QStringLiteral("没有原文字幕"));

    addOriginal(QStringLiteral("en"));
    pipeline.useTranslationServer(translator.url(QStringLiteral("/v1")).toString());
    // "en-GB" counts as the same language as the "en" original, so the step completes without a
    // request and without a second track.
    const auto same = run(steps::Translate{QStringLiteral("en-GB"), LLMProviderID::OpenAI, {}});
    EXPECT_EQ(same->state(), PipelineJob::State::Completed);
    EXPECT_TRUE(translator.requests().isEmpty());
    EXPECT_EQ(film->subtitleTracks().size(), 1);
}

TEST_F(StepBodies, TranslationWaitsForAServiceAndGoesOnOnceOneIsReady)
{
    addOriginal(QStringLiteral("en"));
    auto job = std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{intoChinese()}, film->id());
    // Added without waiting for its end, since the job cannot finish until the service is set up
    // further down.
    pipeline.coordinator.add(job);
    // Polls for at most 100 times 20 ms, about two seconds; the assertion below reports a job that
    // never began to wait.
    for (int waited = 0; job->state() != PipelineJob::State::WaitingForSetup && waited < 100; ++waited)
        blockingWait(sleepFor(std::chrono::milliseconds(20)));
    ASSERT_EQ(job->state(), PipelineJob::State::WaitingForSetup);
    EXPECT_EQ(job->statusText(), QStringLiteral("等待翻译接口"));
    EXPECT_TRUE(job->detailText().contains(QStringLiteral("OpenAI"))) << job->detailText().toStdString();
    // Keeps the job waiting for more than a second, so that a wait which reported itself
    // repeatedly would show up in the count of setup_needed below.
    blockingWait(sleepFor(std::chrono::milliseconds(1200)));

    pipeline.useTranslationServer(translator.url(QStringLiteral("/v1")).toString());
    try {
        // Joining a failed job can throw. The exception is swallowed so that the state check below
        // reports the failure together with its detail.
        blockingWait(job->task.join());
    } catch (...) {
    }
    EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    const auto track = film->track(QStringLiteral("zh-Hans"));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->source->provider, QStringLiteral("openai"));
    EXPECT_EQ(track->source->model, QStringLiteral("gpt-test"));
    int needed = 0;
    int resolved = 0;
    for (const auto &[event, properties] : pipeline.usage.events) {
        // Each comparison adds 0 or 1, so the sums count the events: one when the wait began and
        // one when it ended.
        needed += event == QLatin1String("setup_needed");
        resolved += event == QLatin1String("setup_resolved");
    }
    EXPECT_EQ(needed, 1);
    EXPECT_EQ(resolved, 1);
}

} // namespace
