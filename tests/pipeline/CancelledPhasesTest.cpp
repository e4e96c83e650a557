// A job cancelled while any step body waits, in whichever phase, ends cancelled: never as a
// completed job, never as a failed one. Each case runs the real body until it reaches its phase
// and cancels the job from the event loop while the body is suspended there.
#include "RealPipeline.h"

#include "pipeline/PipelineJob.h"

#include <QTimer>

#include <vector>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Selects the single step that makeJob puts into the job.
enum class Body { download, downloadVideo, transcribe, translate, render };
// Names the semaphore the test empties beforehand; with none, the body gets its permit without
// queueing.
enum class Gate { none, transcription, render, download };

struct PhaseCase {
    const char *name;
    Body body;
    // Whether the job has reached the phase; checked on each change the job announces.
    std::function<bool(const PipelineJob &, const LoopbackServer &translator)> reached;
    Gate heldGate = Gate::none;   // its every permit taken by the test first, so the body queues for it
    bool translationServer = true; // false: the translation waits for a service
};

// Compares the exact text shown to the user, so rewording a status in the application leaves the
// phase unrecognised and fails the case.
bool status(const PipelineJob &job, const char *text) { return job.statusText() == QString::fromUtf8(text); }

// A stage that the job does not have counts as inactive, so this can be asked at any time, even
// before the stages exist.
bool stageActive(const PipelineJob &job, StageKind kind)
{
    for (const JobStage &stage : job.stages()) {
        if (stage.id == StageID(kind))
            return stage.state == JobStage::State::Active;
    }
    return false;
}

QByteArray videoBytes()
{
    QFile file(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The servers are declared before the pipeline and so are destroyed after it, which keeps them
// available for as long as the pipeline can still have connections open.
class CancelledPhase : public ::testing::TestWithParam<PhaseCase> {
protected:
    LoopbackServer site;
    LoopbackServer translator;
    RealPipeline pipeline;

    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running. It applies to every case,
        // whichever step it uses.
        if (!pipeline.tools.status(ExternalTool::YtDlp).isInstalled() || !pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
            GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
        HttpResponse video = HttpResponse::file(videoBytes(), "video/mp4");
        // Slows the transfer so that the download is still under way when the cancel arrives: at
        // this rate 1 MB takes about 2.5 seconds.
        video.bytesPerSecond = 400'000;
        site.route("/clip.mp4", video);
        // One page offers both the video and an English caption track, so a single download job
        // can pass through the video phase and the subtitle phase.
        site.route("/watch", HttpResponse::text(200, R"(<html><head><title>Talk</title></head><body>
<video src="/clip.mp4"><track kind="subtitles" srclang="en" label="English" src="/talk.en.vtt"></video>
</body></html>)", "text/html; charset=utf-8"));
        HttpResponse captions = HttpResponse::text(200, "WEBVTT\n\n00:00.500 --> 00:01.800\nHello there.\n", "text/vtt");
        // Answers that never come in a test's time: the cancel, not the answer, ends the phase,
        // however late a loaded machine delivers it.
        captions.delayMs = 60000;
        site.route("/talk.en.vtt", captions);
        translator.route("/v1/chat/completions", [this](const HttpRequest &request) {
            // The arrival of a request is not among the job's signals, so the check is triggered
            // from here. The queued call runs it later from the coordinator's event loop, not
            // inside this handler. The callback is tested first because calling an empty
            // std::function throws.
            QMetaObject::invokeMethod(&pipeline.coordinator, [this] { if (m_poke) m_poke(); }, Qt::QueuedConnection);
            HttpResponse reply = translationReply(request);
            reply.delayMs = 60000;
            return reply;
        });
        installMossStandIn(pipeline.models, QStringLiteral("Hello there, this is a test of the speech engine."));
        // The engine runs until it is told to stop, as a long film would.
        QFile script(QFile::decodeName(qgetenv("PELKO_CTRANSCRIBE_SCRIPT")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QJsonObject plan = QJsonDocument::fromJson(script.readAll()).object();
        // An open QFile cannot be opened again, so it has to be closed before the rewrite.
        script.close();
        plan.insert(QStringLiteral("wait_for_abort"), true);
        // The plan is written back whole with one key added. Truncating removes the old text,
        // which could otherwise remain after a shorter new one.
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QJsonDocument(plan).toJson());
    }

    // Checks the case's phase again; the translation server pokes it when a request arrives.
    std::function<void()> m_poke;

    // Puts a film with a video and a saved English track into the library, so that a translation
    // has cues to send and a render has a track to select.
    MediaItem::Ptr importedFilm()
    {
        // The fixture is copied to a folder of its own, so the import works on that copy and not
        // on the shared file.
        const QString source = TestEnvironment::makeFolder(QStringLiteral("source")) + QStringLiteral("/talk.mp4");
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), source);
        MediaItem::Ptr film = blockingWait(pipeline.library.importVideo(source, VideoImportMode::Copy));
        SubtitleTrackContent content;
        content.cues = {SubtitleCue{1, 0.2, 1.4, QStringLiteral("Good morning.")}};
        content.languageCode = QStringLiteral("en");
        // The render request selects the original track, and this is the track marked as such.
        content.isOriginal = true;
        blockingWait(pipeline.library.saveSubtitleTrack(content, film));
        return film;
    }

    // Each job has exactly one step. A plain download starts without a film, while the other
    // bodies are tied to the id of one that is already in the library.
    std::shared_ptr<PipelineJob> makeJob(Body body)
    {
        DownloadRequest request;
        request.url = site.url(QStringLiteral("/watch")).toString();
        request.quality = DownloadQuality::Best;
        // Without this the download would have no reason to fetch captions, and the site subtitle
        // phase would not be reached.
        request.platformSubtitles = true;
        request.subtitleLanguage = QStringLiteral("en");
        if (body == Body::download)
            return std::make_shared<PipelineJob>(request.url, QList<PipelineStep>{steps::Download{request}});
        if (body == Body::downloadVideo) {
            // The item is created while the request still holds the watch page's address; only
            // then is the request pointed at the clip. Swapping the two would record the clip's
            // address for the film.
            const MediaItem::Ptr film = pipeline.library.createItem(QStringLiteral("Online"), request.url);
            film->setOnlineVideoID(QStringLiteral("abc"));
            request.url = site.url(QStringLiteral("/clip.mp4")).toString();
            return std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{steps::DownloadVideo{request}}, film->id());
        }
        const MediaItem::Ptr film = importedFilm();
        // The default for transcribe; the translate and render branches below replace it.
        PipelineStep step = steps::Transcribe{QStringLiteral("en"), QStringLiteral("moss-q5_k_m"), std::nullopt};
        if (body == Body::translate)
            step = steps::Translate{QStringLiteral("zh-Hans"), LLMProviderID::OpenAI, {}};
        if (body == Body::render) {
            ExportRequest clip;
            clip.selection.primary = SubtitleTrack::originalID();
            // A software encoder, so the case does not depend on the graphics hardware of the
            // machine.
            clip.encoder = VideoEncoder::X264;
            clip.output = QUrl::fromLocalFile(TestEnvironment::makeFolder(QStringLiteral("exports")) + QStringLiteral("/clip.mp4"));
            step = steps::Render{clip};
        }
        return std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{step}, film->id());
    }
};

TEST_P(CancelledPhase, EndsCancelled)
{
    const PhaseCase &c = GetParam();
    // Left out for the one case that waits for a service; with a server set up, that job would go
    // on to send its request.
    if (c.translationServer)
        pipeline.useTranslationServer(translator.url(QStringLiteral("/v1")).toString());
    // Holding these permits is what keeps the body in the queue; clearing the vector gives them
    // back.
    std::vector<AsyncSemaphore::Permit> held;
    if (c.heldGate != Gate::none) {
        AsyncSemaphore &gate = c.heldGate == Gate::transcription ? pipeline.coordinator.transcriptionGate()
                               : c.heldGate == Gate::render      ? pipeline.coordinator.renderGate()
                                                                 : pipeline.coordinator.downloadGate();
        // Takes whatever the gate has left, so the test does not depend on how many permits it was
        // built with.
        while (gate.availablePermits() > 0)
            held.push_back(blockingWait(gate.acquire()));
    }
    const auto job = makeJob(c.body);
    bool reached = false;
    // Runs on many signals and on requests to the translator, but the flag lets only the first
    // match schedule a cancel.
    const auto check = [&] {
        if (reached || !c.reached(*job, translator))
            return;
        reached = true;
        // From the event loop, once the body has suspended in this phase.
        QTimer::singleShot(0, &pipeline.coordinator, [&] {
            // Cancelling comes before releasing the permits. The other way round, the queued body
            // could get its permit and leave the phase that is being tested.
            pipeline.coordinator.cancel(job);
            held.clear();
        });
    };
    // Has to be set before the job runs, because the server's handler does nothing while it is
    // empty.
    m_poke = check;
    // The list works only because these signals share one signature, which gives their pointers
    // the same type. With the job as context, the connections end together with it.
    for (auto signal : {&PipelineJob::stateChanged, &PipelineJob::stagesChanged, &PipelineJob::statusTextChanged,
                        &PipelineJob::progressChanged, &PipelineJob::isWaitingForRenderChanged})
        QObject::connect(job.get(), signal, job.get(), check);
    // Started last, so that a phase reached right away is not missed. The check holds references
    // to locals of this test, which stay valid while run is on the stack.
    pipeline.run(job);

    // No cancel is sent if the phase is not recognised, so this tells such a case apart from a
    // cancel that ended the job in the wrong state.
    EXPECT_TRUE(reached) << c.name;
    EXPECT_EQ(job->state(), PipelineJob::State::Cancelled) << c.name << ": " << job->failureDetail().toStdString();
}

// A phase is recognised by its status text, by its active stage, or by what the translation server
// received. Recognition and FFmpeg must also report progress, because an active stage alone does
// not show that the engine is already working. The case waiting for a service spells out
// Gate::none just to reach the field after it.
INSTANTIATE_TEST_SUITE_P(EveryAwaitedPhase, CancelledPhase, ::testing::Values(
    PhaseCase{"download: queued behind three others", Body::download, [](const PipelineJob &j, const LoopbackServer &) { return status(j, "排队中"); }, Gate::download},
    PhaseCase{"video download: queued behind three others", Body::downloadVideo, [](const PipelineJob &j, const LoopbackServer &) { return status(j, "排队中"); }, Gate::download},
    PhaseCase{"download: metadata", Body::download, [](const PipelineJob &j, const LoopbackServer &) { return status(j, "解析中"); }},
    PhaseCase{"download: video", Body::download, [](const PipelineJob &j, const LoopbackServer &) { return status(j, "连接中"); }},
    PhaseCase{"download: file into the film folder", Body::download, [](const PipelineJob &j, const LoopbackServer &) { return stageActive(j, StageKind::Process); }},
    PhaseCase{"download: site subtitles", Body::download, [](const PipelineJob &j, const LoopbackServer &) { return status(j, "获取字幕"); }},
    PhaseCase{"video download: video", Body::downloadVideo, [](const PipelineJob &j, const LoopbackServer &) { return status(j, "连接中"); }},
    PhaseCase{"video download: file into the film folder", Body::downloadVideo, [](const PipelineJob &j, const LoopbackServer &) { return stageActive(j, StageKind::Process); }},
    PhaseCase{"recognition: queued", Body::transcribe, [](const PipelineJob &j, const LoopbackServer &) { return status(j, "排队中"); }, Gate::transcription},
    PhaseCase{"recognition: engine", Body::transcribe, [](const PipelineJob &j, const LoopbackServer &) { return stageActive(j, StageKind::Transcribe) && j.hasProgress(); }},
    PhaseCase{"translation: waiting for a service", Body::translate, [](const PipelineJob &j, const LoopbackServer &) { return status(j, "等待翻译接口"); }, Gate::none, false},
    PhaseCase{"translation: request", Body::translate, [](const PipelineJob &, const LoopbackServer &t) { return !t.requests().isEmpty(); }},
    PhaseCase{"render: queued", Body::render, [](const PipelineJob &j, const LoopbackServer &) { return j.isWaitingForRender(); }, Gate::render},
    PhaseCase{"render: FFmpeg", Body::render, [](const PipelineJob &j, const LoopbackServer &) { return stageActive(j, StageKind::Render) && j.hasProgress(); }}));

} // namespace
