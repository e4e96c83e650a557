// The road of one download through the real step bodies: yt-dlp against a loopback server,
// recognition by the MOSS stand-in library, translation by a loopback completion server, and a
// render of a clip.
#include "RealPipeline.h"

#include "async/Sleep.h"
#include "library/DiskQueue.h"
#include "library/MediaProbeTasks.h"
#include "model/SRTCodec.h"
#include "pipeline/PipelineJob.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// The same fixture bytes are the body the loopback site serves and the expected size in the
// replacement test, so a downloaded film can be compared with its source.
QByteArray videoBytes()
{
    QFile file(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The files of `folder` once the library's queued writes are done: a record being saved shows
// its temporary file beside it until then.
QStringList filesOf(const QString &folder)
{
    DiskQueue::library().barrier();
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Builds the three-step job with fixed positions: 0 downloads, 1 transcribes, 2 translates. The
// failure test reads a current step index of 2 as "stopped at translation", so a step inserted
// before the last one would change that check. The job carries no film id, because its film comes
// into being during the download.
std::shared_ptr<PipelineJob> roadJob(const QString &link, const QString &target)
{
    DownloadRequest request;
    request.url = link;
    request.quality = DownloadQuality::Best;
    request.subtitleLanguage = target;
    return std::make_shared<PipelineJob>(link, QList<PipelineStep>{steps::Download{request},
                                                                    steps::Transcribe{QStringLiteral("en"), QStringLiteral("moss-q5_k_m"), std::nullopt},
                                                                    steps::Translate{target, LLMProviderID::OpenAI, {}}});
}

// GoogleTest constructs a new fixture for each test, so no route, setting or film passes from one
// test to the next. The pipeline is declared after both servers and is therefore destroyed before
// them, while the addresses it was given still have a server behind them.
struct Road : ::testing::Test {
    LoopbackServer site;
    LoopbackServer translator;
    RealPipeline pipeline;

    void SetUp() override
    {
        // A skip in SetUp returns before the routes and the model are in place, and GoogleTest
        // then leaves out the test body as well.
        if (!pipeline.tools.status(ExternalTool::YtDlp).isInstalled() || !pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
            GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
        site.route("/clip.mp4", HttpResponse::file(videoBytes(), "video/mp4"));
        // The route is the full path of a completion call. The tests hand the settings only the
        // part up to /v1, and the client adds the rest.
        translator.route("/v1/chat/completions", [](const HttpRequest &request) { return translationReply(request); });
        installMossStandIn(pipeline.models, QStringLiteral("Hello there, this is a test of the speech engine."));
    }

    QString link() const { return site.url(QStringLiteral("/clip.mp4")).toString(); }
};

TEST_F(Road, ALinkBecomesAFilmWithItsOriginalAndTranslatedTracks)
{
    pipeline.useTranslationServer(translator.url(QStringLiteral("/v1")).toString());
    const auto job = roadJob(link(), QStringLiteral("zh-Hans"));
    // run() blocks until the job's task ends and swallows whatever it throws, so the job's state
    // and failure detail are the only signs of how it went.
    pipeline.run(job);

    ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    ASSERT_EQ(pipeline.library.items().size(), 1);
    const MediaItem::Ptr film = pipeline.library.items().first();
    // The save is waited for here and filesOf() then drains the disk queue, so item.json is in its
    // final form when the folder is listed.
    blockingWait(pipeline.library.saveAndWait(film));
    const QStringList files = filesOf(film->folderPath());
    const auto original = film->originalTrack();
    ASSERT_TRUE(original);
    EXPECT_EQ(original->origin, SubtitleOrigin::Recognized);
    // The original track's file name is taken from the track itself, while the translated one is
    // expected under the fixed pattern of video, language and srt.
    for (const QString &name : {QStringLiteral("item.json"), QStringLiteral("video.mp4"), QStringLiteral("cover.jpg"),
                                original->fileName, QStringLiteral("video.zh-Hans.srt")})
        EXPECT_TRUE(files.contains(name)) << name.toStdString() << files.join(" ").toStdString();
    const auto translated = film->track(QStringLiteral("zh-Hans"));
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->origin, SubtitleOrigin::Translated);
    const QList<SubtitleCue> cues = SRTCodec::parseFile(film->folderPath() + QStringLiteral("/video.zh-Hans.srt"));
    ASSERT_FALSE(cues.isEmpty());
    // Only translationReply() puts this prefix before a line, so finding it in the file shows that
    // the cue went out to the loopback server and came back.
    EXPECT_TRUE(cues.first().text.startsWith(QStringLiteral("译："))) << cues.first().text.toStdString();
    // The record on disk names both tracks.
    QFile record(film->folderPath() + QStringLiteral("/item.json"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QByteArray json = record.readAll();
    EXPECT_TRUE(json.contains("video.zh-Hans.srt"));
    EXPECT_TRUE(json.contains(original->fileName.toUtf8()));
}

// A medium the browser found on a page becomes the page's film; a pasted medium keeps its name.
TEST_F(Road, AMediumFoundOnAPageIsNamedAfterThePage)
{
    // Each row gives the page address and title of a request, then the title and source expected
    // of the film. With a page title the film takes it, trimmed of its outer spaces; without one
    // it falls back to "clip", from /clip.mp4. The source is the page where there is one,
    // otherwise the link itself.
    struct Case {
        std::optional<QString> pageURL;
        std::optional<QString> pageTitle;
        QString title;
        QString source;
    };
    // No route is registered for this page: it serves as an address to be recorded, not as
    // something to download.
    const QString page = site.url(QStringLiteral("/walk")).toString();
    for (const Case &c : {Case{page, QStringLiteral(" 江边散步 "), QStringLiteral("江边散步"), page},
                          Case{page, std::nullopt, QStringLiteral("clip"), page},
                          Case{std::nullopt, std::nullopt, QStringLiteral("clip"), link()}}) {
        SCOPED_TRACE(c.title.toStdString());
        DownloadRequest request;
        request.url = link();
        request.quality = DownloadQuality::Best;
        request.referer = c.pageURL;
        request.pageURL = c.pageURL;
        request.pageTitle = c.pageTitle;
        const auto job = std::make_shared<PipelineJob>(link(), QList<PipelineStep>{steps::Download{request}});
        pipeline.run(job);
        ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
        // The three cases share one library, so the film is looked up by the job's own media id;
        // the first item would be the film of the first case each time. The id is dereferenced
        // only after the job is known to have completed.
        const MediaItem::Ptr film = pipeline.library.item(*job->mediaID());
        ASSERT_TRUE(film);
        EXPECT_EQ(film->title(), c.title);
        // The job started with the link as its title and must have taken over the film's.
        EXPECT_EQ(job->title(), c.title);
        EXPECT_EQ(film->sourceURL().value_or(QString()), c.source);
    }
}

TEST_F(Road, ATranslationFailureKeepsTheFilmAndARetryTranslatesOnly)
{
    pipeline.useTranslationServer(QStringLiteral("http://127.0.0.1:9/v1")); // nothing listens there
    const auto job = roadJob(link(), QStringLiteral("zh-Hans"));
    pipeline.run(job);

    ASSERT_EQ(job->state(), PipelineJob::State::Failed);
    // Steps count from zero, so 2 is the translation: the download and the recognition had already
    // succeeded.
    EXPECT_EQ(job->currentStepIndex(), 2);
    EXPECT_FALSE(job->failureTitle().isEmpty());
    EXPECT_EQ(pipeline.usage.lastFailureReason(), QStringLiteral("network"));
    ASSERT_EQ(pipeline.library.items().size(), 1);
    const MediaItem::Ptr film = pipeline.library.items().first();
    // What the earlier steps produced stays in the library after the failure; only the translated
    // track is absent.
    ASSERT_TRUE(film->originalTrack());
    EXPECT_FALSE(film->track(QStringLiteral("zh-Hans")));
    // The count is taken as a baseline rather than assumed to be 1, so the check after the retry
    // holds however many requests yt-dlp makes for one download.
    const int downloads = site.requestsTo(QStringLiteral("/clip.mp4")).size();

    // The working server has to be set before the retried job runs, or the translation would meet
    // the same dead address again.
    pipeline.useTranslationServer(translator.url(QStringLiteral("/v1")).toString());
    pipeline.coordinator.retry(job);
    ASSERT_EQ(pipeline.coordinator.jobs().size(), 1);
    // The job to run is read back from the coordinator. It holds one step, the translation, since
    // the first two need no repeating.
    const auto again = pipeline.coordinator.jobs().first();
    ASSERT_EQ(again->steps().size(), 1);
    pipeline.run(again);
    EXPECT_EQ(again->state(), PipelineJob::State::Completed) << again->failureDetail().toStdString();
    // The film pointer dates from before the retry, so the new track must have been added to that
    // same film and not to a second one.
    EXPECT_TRUE(film->track(QStringLiteral("zh-Hans")));
    EXPECT_EQ(site.requestsTo(QStringLiteral("/clip.mp4")).size(), downloads);
    EXPECT_EQ(pipeline.library.items().size(), 1);
}

// The processes of this test whose command line names `text`.
QStringList processesNaming(const QString &text)
{
    // Entries of /proc that are not process numbers convert to 0 and are passed over, and a
    // process that ends between the listing and the open is skipped because its file no longer
    // opens. Arguments in cmdline are separated by NUL bytes, so the text has to lie within a
    // single argument to be found.
    QStringList found;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (pid.toInt() > 0 && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toUtf8()))
            found << pid;
    }
    return found;
}

TEST_F(Road, CancellingDuringTheDownloadLeavesNoProcessAndNoFilm)
{
    HttpResponse slow = HttpResponse::file(videoBytes(), "video/mp4");
    // The low rate keeps the transfer going long enough to be cancelled halfway; at full speed a
    // small clip could be finished between two polls of the loop below.
    slow.bytesPerSecond = 8000;
    site.route("/slow.mp4", slow);
    const QString slowLink = site.url(QStringLiteral("/slow.mp4")).toString();
    const auto job = roadJob(slowLink, QStringLiteral("zh-Hans"));
    // The job is added directly because run() would block until its end and leave no moment to
    // cancel it.
    pipeline.coordinator.add(job);
    // Cancelled once yt-dlp reports its first bytes.
    for (int waited = 0; !job->download() && job->isActive() && waited < 300; ++waited)
        blockingWait(sleepFor(std::chrono::milliseconds(50)));
    // The loop gives up after 300 waits of 50 ms, about 15 s, or as soon as the job is no longer
    // active. This assertion separates those endings from a download that really began, and guards
    // the handle dereferenced later.
    ASSERT_TRUE(job->download());
    // The folder and the process handle are copied before the cancellation, so the checks
    // afterwards do not depend on what the job still holds by then.
    const QString staging = job->partialDownloadFolder.value_or(QString());
    const ProcessGroupHandle downloader = job->download();
    pipeline.coordinator.cancel(job);
    // Joining a cancelled task may throw; the exception is dropped because the state checked next
    // tells the outcome.
    try {
        blockingWait(job->task.join());
    } catch (...) {
    }
    EXPECT_EQ(job->state(), PipelineJob::State::Cancelled);
    // The handle stands for the whole process group, so a child started by yt-dlp would count as
    // well as yt-dlp itself. The search by staging path that follows is a second check,
    // independent of the handle.
    EXPECT_FALSE(downloader->hasMembers());
    EXPECT_TRUE(processesNaming(staging).isEmpty());
    EXPECT_TRUE(pipeline.library.items().isEmpty());
    // Folders may disappear slightly after the task has ended, so they are given up to 100 waits
    // of 20 ms, about 2 s, before the final checks.
    for (int waited = 0; (QFileInfo::exists(staging) || !QDir(pipeline.library.rootPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) && waited < 100; ++waited)
        blockingWait(sleepFor(std::chrono::milliseconds(20)));
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_EQ(QDir(pipeline.library.rootPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
}

TEST_F(Road, AClipOfTheFilmRendersToAPlayableFile)
{
    pipeline.useTranslationServer(translator.url(QStringLiteral("/v1")).toString());
    DownloadRequest request;
    request.url = link();
    request.quality = DownloadQuality::Best;
    const auto download = std::make_shared<PipelineJob>(link(), QList<PipelineStep>{steps::Download{request},
        steps::Transcribe{QStringLiteral("en"), QStringLiteral("moss-q5_k_m"), std::nullopt}});
    pipeline.run(download);
    ASSERT_EQ(download->state(), PipelineJob::State::Completed) << download->failureDetail().toStdString();
    const MediaItem::Ptr film = pipeline.library.items().first();

    ExportRequest clip;
    clip.selection.primary = SubtitleTrack::originalID();
    clip.quality = ExportQuality::Original;
    clip.encoder = VideoEncoder::X264;
    clip.subtitles = SubtitleDelivery::Sidecar;
    clip.range = TimeRange{0.4, 1.6};
    clip.output = QUrl::fromLocalFile(TestEnvironment::makeFolder(QStringLiteral("exports")) + QStringLiteral("/clip.mp4"));
    // The film's id is passed as the third argument because a render works on a film that already
    // exists, unlike a download that creates one.
    const auto render = std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{steps::Render{clip}}, film->id());
    pipeline.run(render);

    ASSERT_EQ(render->state(), PipelineJob::State::Completed) << render->failureDetail().toStdString();
    EXPECT_EQ(render->outputURL(), clip.output);
    EXPECT_FALSE(render->isWaitingForRender());
    const MediaProbe::Result probed = blockingWait(MediaProbe::duration(clip.output.toLocalFile()));
    // The tolerance accepts 1.05 s to 1.35 s, as a cut rarely falls exactly on frame and audio
    // packet boundaries.
    EXPECT_NEAR(probed.duration, 1.2, 0.15);
    EXPECT_TRUE(probed.pictureSize);
    // Sidecar delivery writes the subtitles beside the video under the same base name: clip.mp4
    // gets clip.srt.
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(clip.output.toLocalFile()).dir().filePath(QStringLiteral("clip.srt"))));
}

} // namespace

TEST(StepNames, SiteAndEngineNamesBecomeSafeNamePieces)
{
    EXPECT_EQ(PipelineSteps::safeNamePiece(QStringLiteral("zh-Hans")), QStringLiteral("zh-Hans"));
    // Dots and slashes are dropped rather than replaced, so a name cannot climb out of its folder;
    // the next case shows a space going the same way, while the hyphen of "zh-Hans" stays.
    EXPECT_EQ(PipelineSteps::safeNamePiece(QStringLiteral("../../etc")), QStringLiteral("etc"));
    EXPECT_EQ(PipelineSteps::safeNamePiece(QStringLiteral("a/b c")), QStringLiteral("abc"));
    // When nothing usable remains the result is no value instead of an empty name, which leaves
    // the caller to choose a substitute.
    EXPECT_EQ(PipelineSteps::safeNamePiece(QStringLiteral("///")), std::nullopt);
    VideoMetadata metadata;
    metadata.id = QStringLiteral("../x");
    // With no extractor key the first piece falls back to "web", and "../x" shrinks to "x". The
    // pieces are joined by spaces, with the quality last.
    EXPECT_EQ(PipelineSteps::stagingFolderName(metadata, DownloadQuality::Best), QStringLiteral("web x best"));
    metadata.extractorKey = QStringLiteral("You/Tube");
    metadata.id = QStringLiteral("abc123");
    EXPECT_EQ(PipelineSteps::stagingFolderName(metadata, DownloadQuality::AudioOnly), QStringLiteral("YouTube abc123 audioOnly"));
}

namespace {

// Inherits the servers, the tool check and the model set-up from Road. Its jobs fill a film that
// already exists, where Road's download step creates one.
struct VideoDownload : Road {
    MediaItem::Ptr onlineFilm()
    {
        const MediaItem::Ptr film = pipeline.library.createItem(QStringLiteral("Online"), link());
        // The online id serves as the marker in these tests: a successful download clears it, and
        // a failed one must leave it as it was.
        film->setOnlineVideoID(QStringLiteral("abc"));
        return film;
    }
    std::shared_ptr<PipelineJob> jobFor(const MediaItem::Ptr &film, const QString &url)
    {
        DownloadRequest request;
        request.url = url;
        request.quality = DownloadQuality::Best;
        return std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{steps::DownloadVideo{request}}, film->id());
    }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper: the
    // calling test carries on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST_F(VideoDownload, TheNewVideoReplacesTheOldOneAndTheFilmBecomesLocal)
{
    const MediaItem::Ptr film = onlineFilm();
    writeFile(film->folderPath() + QStringLiteral("/video.mp4"), "old");
    film->setVideoFileName(QStringLiteral("video.mp4"));
    const auto job = jobFor(film, link());
    pipeline.run(job);

    ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    EXPECT_EQ(film->videoFileName(), QStringLiteral("video.mp4"));
    EXPECT_FALSE(film->onlineVideoID());
    EXPECT_EQ(film->thumbnailFileName(), QStringLiteral("cover.jpg"));
    // The old file held three bytes, so a size equal to the fixture's shows that its content was
    // replaced under the unchanged name.
    EXPECT_EQ(QFileInfo(film->folderPath() + QStringLiteral("/video.mp4")).size(), videoBytes().size());
    // The list is compared whole, so a leftover partial file or a second video in the folder would
    // fail the test too.
    EXPECT_EQ(filesOf(film->folderPath()), (QStringList{"cover.jpg", "item.json", "video.mp4"}));
}

TEST_F(VideoDownload, AFailedDownloadKeepsTheFilmAndItsVideo)
{
    const MediaItem::Ptr film = onlineFilm();
    writeFile(film->folderPath() + QStringLiteral("/video.mp4"), "old");
    film->setVideoFileName(QStringLiteral("video.mp4"));
    // The site has no route for this path, so there is no video to be had from it.
    const auto job = jobFor(film, site.url(QStringLiteral("/missing.mp4")).toString());
    pipeline.run(job);

    EXPECT_EQ(job->state(), PipelineJob::State::Failed);
    EXPECT_EQ(film->onlineVideoID(), QStringLiteral("abc"));
    QFile old(film->folderPath() + QStringLiteral("/video.mp4"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

// The disk fills as yt-dlp writes: its partial file is a link to /dev/full, whose every write
// fails with ENOSPC as a full disk's does.
TEST_F(VideoDownload, ADownloadOntoAFullDiskSaysSoAndRemovesItsPartialAtOnce)
{
    const MediaItem::Ptr film = onlineFilm();
    // The name repeats the one the step builds for its staging folder: "video", the film's id in
    // upper case without braces, and the quality. If the two differed, the link planted below
    // would lie in an unused folder and the download would succeed.
    const QString staging = pipeline.library.partialDownloadFolder(
        QStringLiteral("video %1 best").arg(film->id().toString(QUuid::WithoutBraces).toUpper()));
    ASSERT_TRUE(QDir().mkpath(staging));
    // The ".part" suffix is what yt-dlp gives a file in progress, so it opens this link and its
    // writes go to the full device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), staging + QStringLiteral("/video.mp4.part")));
    const auto job = jobFor(film, link());
    pipeline.run(job);

    ASSERT_EQ(job->state(), PipelineJob::State::Failed);
    // The user gets the application's own wording for lack of disk space, and the system's English
    // error text must not show through.
    EXPECT_TRUE(job->failureDetail().contains(QStringLiteral("磁盘空间不足"))) << job->failureDetail().toStdString();
    EXPECT_FALSE(job->failureDetail().contains(QStringLiteral("No space left"))) << job->failureDetail().toStdString();
    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_FALSE(job->partialDownloadFolder);
    EXPECT_EQ(film->onlineVideoID(), QStringLiteral("abc"));
}

TEST_F(VideoDownload, ALinkedOriginalOutsideTheLibraryIsNeverRemoved)
{
    const MediaItem::Ptr film = onlineFilm();
    const QString outside = TestEnvironment::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("/mine.mp4");
    writeFile(outside, "the user's own file");
    // The film refers to this file by its full path, not by a name within its own folder, and that
    // difference is what has to spare it when the new video takes its place.
    film->setLinkedVideoPath(outside);
    const auto job = jobFor(film, link());
    pipeline.run(job);

    ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(film->folderPath() + QStringLiteral("/video.mp4")));
}

} // namespace
