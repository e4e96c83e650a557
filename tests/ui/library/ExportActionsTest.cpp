/*
 * Runs film and clip exports through a real pipeline and checks file names, contents, notices and
 * the usage event. Each export picks its output names when it is called and keeps them reserved
 * until the files are written, so many tests start a second export or look at the names before
 * waiting. Videos are rendered with FFmpeg and measured; subtitle files are parsed again. Files
 * that a user already has must keep their contents, and clips or files that could not be exported
 * must be told in a note.
 */
#include "ExportActions.h"

#include "model/SRTCodec.h"
#include "pipeline/RealPipeline.h"
#include "support/ClipFixtures.h"
#include "support/SubtitleTrackFixtures.h"
#include "async/BlockingWait.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// The order of the members matters: actions is built from parts of pipeline, so pipeline has to be
// declared first and is destroyed last.
struct ExportActionsTest : ::testing::Test {
    RealPipeline pipeline;
    ExportActions actions{pipeline.coordinator, pipeline.settings, pipeline.library};
    ExportFilm film;
    QString folder = TestEnvironment::makeFolder(QStringLiteral("exports"));

    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
            GTEST_SKIP() << "FFmpeg is needed";
        const QString source = TestEnvironment::makeFolder(QStringLiteral("source")) + QStringLiteral("/Talk.mp4");
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::LongVideo), source);
        // The import is waited for here, because the tests use the item and its title right away.
        film.item = blockingWait(pipeline.library.importVideo(source, VideoImportMode::Copy));
        // Encoder and quality are fixed for each test; a test that needs another value sets it
        // before it exports.
        pipeline.settings.setExportEncoder(VideoEncoder::X264);
        pipeline.settings.setStudioExportQuality(ExportQuality::Original);
    }

    static QString nameOf(const std::shared_ptr<PipelineJob> &job)
    {
        // Reads the planned output from the request, so the name is known before a file exists.
        // The first step must be a Render, or std::get throws.
        const auto &render = std::get<steps::Render>(job->steps().first());
        return QFileInfo(render.request.output.toLocalFile()).fileName();
    }

    // An English transcript: 0–3 s, 2.5–6 s and 9–11 s.
    void addTranscript()
    {
        // The first two cues overlap between 2.5 and 3 s, and nothing is spoken from 6 to 9 s; the
        // clip tests rely on both.
        const QList<SubtitleCue> cues = {{1, 0, 3, QStringLiteral("Hello there")},
                                         {2, 2.5, 6, QStringLiteral("How are you")},
                                         {3, 9, 11, QStringLiteral("Goodbye")}};
        SubtitleTrack track{QStringLiteral("en"), {}, true, SubtitleTrack::makeFileName(QStringLiteral("en"), {}),
                            cues.size(), {}, {}, {}, {}, {}};
        // A failed ASSERT leaves only this helper, and the calling test goes on without a primary
        // track.
        ASSERT_TRUE(test::addSubtitleTrack(*film.item, track, cues));
        film.selection.primary = track.id();
    }

    // A file that cannot be opened reads as an empty string, just like an empty file, so callers
    // check for content and not only for the absence of an error.
    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Waits for the jobs one by one. The ASSERT returns from this helper at the first job that did
    // not complete, leaving the later ones unwaited, while the test itself goes on.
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
    // Both clips carry the same name, so names have to be kept apart within one export as well as
    // between the two.
    const QList<Clip> clips = {clip("Intro", 1, 2.5), clip("Intro", 4, 5)};
    const ClipExportResult first = actions.exportClipsVideo(film, clips, folder);
    // No file of the first export can be relied on to exist yet, so looking at the folder would
    // not be enough. The names held for the first export's jobs push these on to 3 and 4.
    const ClipExportResult second = actions.exportClipsVideo(film, clips, folder); // nothing written yet
    ASSERT_EQ(first.jobs.size(), 2);
    ASSERT_EQ(second.jobs.size(), 2);
    const QString title = film.item->title();
    EXPECT_EQ(nameOf(first.jobs[0]), title + QStringLiteral(" · Intro.mp4"));
    EXPECT_EQ(nameOf(first.jobs[1]), title + QStringLiteral(" · Intro 2.mp4"));
    EXPECT_EQ(nameOf(second.jobs[0]), title + QStringLiteral(" · Intro 3.mp4"));
    EXPECT_EQ(nameOf(second.jobs[1]), title + QStringLiteral(" · Intro 4.mp4"));
    // The job's title is built like the file name but without the extension.
    EXPECT_EQ(first.jobs[0]->title(), title + QStringLiteral(" · Intro"));

    finish(first.jobs + second.jobs);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    // The lengths follow from the clips, 2.5 − 1 = 1.5 and 5 − 4 = 1, once for each export. A
    // render may be off by 1/25 s plus 1 ms, 0.041 s in all.
    const QList<double> lengths = {1.5, 1.0, 1.5, 1.0};
    const auto all = first.jobs + second.jobs;
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_NEAR(probedDuration(all[i]->outputURL()->toLocalFile()), lengths[i], 1.0 / 25 + 1e-3)
            << nameOf(all[i]).toStdString();
    }

    // Once the renders are done their files are on disk, and a third export numbers after them.
    const ClipExportResult third = actions.exportClipsVideo(film, {clips.first()}, folder);
    EXPECT_EQ(nameOf(third.jobs[0]), title + QStringLiteral(" · Intro 5.mp4"));
    // Only the name was of interest, and it is fixed as soon as the call returns, so the render
    // need not finish.
    pipeline.coordinator.cancel(third.jobs[0]);
}

TEST_F(ExportActionsTest, ClipsWithoutLengthAreSkippedAndTheUserIsTold)
{
    // A clip from 5 to 3 has a negative length. It is dropped before a job is made, and the other
    // clip is still exported.
    const ClipExportResult result = actions.exportClipsVideo(film, {clip("Backwards", 5, 3), clip("Good", 1, 2)}, folder);
    ASSERT_EQ(result.jobs.size(), 1);
    EXPECT_EQ(nameOf(result.jobs[0]), film.item->title() + QStringLiteral(" · Good.mp4"));
    EXPECT_EQ(result.skippedNote, QStringLiteral("已跳过 1 个没有时长的片段：Backwards"));
    // The same note is returned to the caller and posted as the failure text of a notice, although
    // one render did start.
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
    // The wish for burn-in gives way when no primary track is selected: the request then says
    // None. With a track, the delivery setting is passed on as it is, and the watermark setting is
    // passed on in each row.
    const QList<Case> cases = {
        {"burn-in with subtitles", true, SubtitleDelivery::BurnIn, true, SubtitleDelivery::BurnIn, true},
        {"no primary track means none", false, SubtitleDelivery::BurnIn, false, SubtitleDelivery::None, false},
        {"sidecar kept", true, SubtitleDelivery::Sidecar, false, SubtitleDelivery::Sidecar, false},
    };
    for (const Case &c : cases) {
        // A copy, so that the selection of one row does not carry over to the next. The settings
        // are shared, which is why each row sets both of them again.
        ExportFilm f = film;
        f.selection.primary = c.hasPrimary ? std::optional(SubtitleTrack::originalID()) : std::nullopt;
        pipeline.settings.setStudioSubtitleDelivery(c.delivery);
        pipeline.settings.setStudioWatermark(c.watermark);
        // Only the request is built here; no job starts and nothing is written.
        const ExportRequest request = actions.makeExportRequest(f, QUrl::fromLocalFile(folder + "/x.mp4"), TimeRange{1, 2});
        EXPECT_EQ(request.subtitles, c.expectedSubtitles) << c.name;
        EXPECT_EQ(request.watermark, c.expectedWatermark) << c.name;
        EXPECT_EQ(request.selection, f.selection) << c.name;
        // The film sets neither a frame nor speaker following, so the request must not make them
        // up.
        EXPECT_FALSE(request.frame) << c.name;
        EXPECT_FALSE(request.followsSpeaker) << c.name;
        EXPECT_EQ(request.encoder, VideoEncoder::X264) << c.name;
    }
}

TEST_F(ExportActionsTest, TimelinesAreNumberedAndAFailedWriteReachesTheUser)
{
    pipeline.settings.setStudioExportsFCPXML(true);
    // This takes the exact name the timeline would have used first, so the export has to move on
    // to " 2".
    QFile user(QDir(folder).filePath(film.item->title() + QStringLiteral(".fcpxml")));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("mine");
    user.close();

    const ClipExportResult result = actions.exportClipsVideo(film, {clip("A", 0, 1)}, folder);
    ASSERT_TRUE(result.timelinePath);
    EXPECT_EQ(QFileInfo(*result.timelinePath).fileName(), film.item->title() + QStringLiteral(" 2.fcpxml"));
    // Four bytes is the length of "mine": the user's file was not overwritten.
    EXPECT_EQ(user.size(), 4);
    EXPECT_FALSE(pipeline.coordinator.exportNotice());
    pipeline.coordinator.cancel(result.jobs[0]);

    // A folder that went away: the renders will fail on their own, the timeline fails now.
    const QString gone = folder + QStringLiteral("/gone");
    const ClipExportResult failed = actions.exportClipsVideo(film, {clip("A", 0, 1)}, gone);
    // The timeline is written within the call itself, so its failure is known on return, while the
    // render job has been made all the same and still has to be cancelled.
    EXPECT_FALSE(failed.timelinePath);
    ASSERT_TRUE(pipeline.coordinator.exportNotice());
    EXPECT_TRUE(pipeline.coordinator.exportNotice()->failure->startsWith(QStringLiteral("FCPXML 时间线没有写成")));
    pipeline.coordinator.cancel(failed.jobs[0]);
}

TEST_F(ExportActionsTest, AFilmsSidecarNeverReplacesAUsersFileBesideTheChosenVideo)
{
    addTranscript();
    pipeline.settings.setStudioSubtitleDelivery(SubtitleDelivery::Sidecar);
    struct Case {
        const char *name;
        bool usersFile;
        const char *expectedSidecar;
    };
    // Only the sidecar changes its name when the name is taken. The video keeps the path that was
    // chosen, so the two can end up with different base names.
    const QList<Case> cases = {
        {"a user's SRT of the video's name stays", true, "Talk 2.srt"},
        {"a free name is the video's", false, "Talk.srt"},
    };
    for (const Case &c : cases) {
        // Each row gets a folder of its own, so the files of one cannot take names from the other.
        const QDir dir(TestEnvironment::makeFolder(QString::fromUtf8(c.name)));
        const QString users = dir.filePath(QStringLiteral("Talk.srt"));
        if (c.usersFile) {
            QFile file(users);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }
        const QString output = dir.filePath(QStringLiteral("Talk.mp4"));
        const QString sidecar = dir.filePath(QString::fromUtf8(c.expectedSidecar));

        const auto job = actions.exportFilmVideo(film, QUrl::fromLocalFile(output));
        // Has to be checked before the wait, while the export is still under way: the sidecar's
        // path is held although its file need not exist yet.
        EXPECT_TRUE(actions.reservedOutputs().contains(sidecar)) << c.name;
        finish({job});
        ASSERT_TRUE(job->outputURL()) << c.name;
        EXPECT_EQ(job->outputURL()->toLocalFile(), output) << c.name;
        // The whole film is rendered, about 10 s, and not a range of it.
        EXPECT_NEAR(probedDuration(output), 10, 1.0 / 25 + 1e-3) << c.name;
        if (c.usersFile)
            EXPECT_EQ(read(users), QStringLiteral("mine")) << c.name;
        const QList<SubtitleCue> cues = SRTCodec::parse(read(sidecar));
        ASSERT_FALSE(cues.isEmpty()) << c.name;
        EXPECT_EQ(cues.first().text, QStringLiteral("Hello there")) << c.name;
        // With the user's file there are two SRT files, otherwise one; a stray extra file would
        // show up here.
        EXPECT_EQ(dir.entryList({QStringLiteral("*.srt")}, QDir::Files).size(), c.usersFile ? 2 : 1) << c.name;
    }
}

TEST_F(ExportActionsTest, ClipSubtitleFilesStartAtZeroAreNumberedAndNeverReplaceAUsersFile)
{
    addTranscript();
    const QString title = film.item->title();
    QFile user(QDir(folder).filePath(title + QStringLiteral(" · Intro.srt")));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("mine");
    user.close();

    // The first clip starts inside the first cue, the second has no cue, the third no length.
    const QList<Clip> clips = {clip("Intro", 2, 5), clip("Silence", 6.5, 8.5), clip("Backwards", 5, 3),
                               clip("intro", 9.5, 12)};
    // The names are taken during the call and not when the task is waited for, which is what lets
    // the next call see them.
    Task<SubtitleExportResult> first = actions.exportClipsSubtitles(film, clips, folder, SubtitleFileFormat::Srt);
    // Started before the first has written anything: its names come after the first's.
    Task<SubtitleExportResult> second = actions.exportClipsSubtitles(film, {clips.first()}, folder, SubtitleFileFormat::Srt);
    const SubtitleExportResult written = blockingWait(std::move(first));
    const SubtitleExportResult again = blockingWait(std::move(second));

    ASSERT_EQ(written.written.size(), 2);
    EXPECT_EQ(QFileInfo(written.written[0]).fileName(), title + QStringLiteral(" · Intro 2.srt"));
    // Names are compared with their case, so "intro.srt" gets no number although "Intro.srt" is
    // there.
    EXPECT_EQ(QFileInfo(written.written[1]).fileName(), title + QStringLiteral(" · intro.srt"));
    ASSERT_EQ(again.written.size(), 1);
    EXPECT_EQ(QFileInfo(again.written[0]).fileName(), title + QStringLiteral(" · Intro 3.srt"));
    EXPECT_EQ(user.size(), 4);

    const QList<SubtitleCue> cues = SRTCodec::parse(read(written.written[0]));
    ASSERT_EQ(cues.size(), 2);
    // Cues are cut to the clip from 2 to 5 and moved back by 2: 0–3 leaves 2–3 and becomes 0–1,
    // and 2.5–6 leaves 2.5–5 and becomes 0.5–3.
    EXPECT_DOUBLE_EQ(cues[0].start, 0);  // the cue that began before the clip
    EXPECT_DOUBLE_EQ(cues[0].end, 1);
    EXPECT_EQ(cues[0].text, QStringLiteral("Hello there"));
    EXPECT_DOUBLE_EQ(cues[1].start, 0.5);
    EXPECT_DOUBLE_EQ(cues[1].end, 3);
    const QList<SubtitleCue> last = SRTCodec::parse(read(written.written[1]));
    ASSERT_EQ(last.size(), 1);
    // The clip from 9.5 to 12 meets the cue 9–11 in 9.5–11, which becomes 0–1.5; the end is not
    // stretched to the clip's.
    EXPECT_DOUBLE_EQ(last[0].start, 0);
    EXPECT_DOUBLE_EQ(last[0].end, 1.5);

    // The user hears of the clip without length and the one without subtitles; the folder
    // holds no file for either.
    EXPECT_EQ(written.note, QStringLiteral("已跳过 1 个没有时长的片段：Backwards\n"
                                           "1 个片段里没有字幕，没有写出文件：Silence"));
    EXPECT_TRUE(again.note.isEmpty());
    // The four are the user's own file, the two of the first export and the one of the second.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.srt")}, QDir::Files).size(), 4);
    // Once both tasks are done their names are released; from then on the files on disk keep the
    // names taken.
    EXPECT_TRUE(actions.reservedOutputs().isEmpty());
}

TEST_F(ExportActionsTest, SubtitleFilesThatCannotBeWrittenReachTheUserAsANotice)
{
    struct Case {
        const char *name;
        bool transcript;
        bool wholeFilm;
        const char *expected;
    };
    const QList<Case> cases = {
        {"clips into a folder that went away", true, false, "1 个字幕文件没有写成："},
        {"the film into a folder that went away", true, true, "1 个字幕文件没有写成："},
        {"the film without any cue", false, true, "1 个字幕文件没有写成：没有可导出的字幕"},
    };
    for (const Case &c : cases) {
        // The rows share one film, so the tracks of the row before have to go, or the row without
        // a transcript would still find cues.
        film.item->editSubtitleTracks([](QList<SubtitleTrack> &tracks) { tracks.clear(); });
        film.selection = {};
        // Without a transcript the selection still names "en", a track that is not there. The
        // export thus has a track to look for but no cue to write.
        if (c.transcript)
            addTranscript();
        else
            film.selection.primary = QStringLiteral("en");
        // The row without cues gets a folder that exists, so that the missing cues are the only
        // reason left for its failure.
        const QString place = c.transcript ? folder + QStringLiteral("/gone") : folder;
        const SubtitleExportResult result = blockingWait(
            c.wholeFilm ? actions.exportFilmSubtitles(film, place + QStringLiteral("/Talk.srt"), SubtitleFileFormat::Srt)
                        : actions.exportClipsSubtitles(film, {clip("A", 0, 4)}, place, SubtitleFileFormat::Srt));
        EXPECT_TRUE(result.written.isEmpty()) << c.name;
        // Only the start is compared, since for the missing folder the text after it is not fixed
        // by the table.
        EXPECT_TRUE(result.note.startsWith(QString::fromUtf8(c.expected))) << c.name << ": " << result.note.toStdString();
        ASSERT_TRUE(pipeline.coordinator.exportNotice()) << c.name;
        EXPECT_EQ(pipeline.coordinator.exportNotice()->failure, result.note) << c.name;
        EXPECT_EQ(pipeline.coordinator.exportNotice()->title, film.item->title()) << c.name;
    }
}

TEST_F(ExportActionsTest, TheWholeFilmAsASSIsSizedToTheVideoAndUncut)
{
    addTranscript();
    const QString path = folder + QStringLiteral("/Talk.ass");
    const SubtitleExportResult result = blockingWait(actions.exportFilmSubtitles(film, path, SubtitleFileFormat::Ass));
    ASSERT_EQ(result.written, QStringList{path});
    EXPECT_TRUE(result.note.isEmpty());
    const QString text = read(path);
    EXPECT_TRUE(text.contains(QStringLiteral("PlayResX:"))) << text.toStdString();
    // One Dialogue line for each of the three cues: nothing is cut or dropped.
    EXPECT_EQ(text.count(QStringLiteral("Dialogue:")), 3);
    // The third cue still starts at 9 s, where a clip export would have counted from the start of
    // the clip.
    EXPECT_TRUE(text.contains(QStringLiteral("0:00:09.00"))) << "times keep their place in the film";
    EXPECT_FALSE(pipeline.coordinator.exportNotice());
}

TEST_F(ExportActionsTest, TheStartedEventDescribesTheExport)
{
    using Content = ExportChoice::Content;
    using Kind = ExportChoice::Kind;
    pipeline.settings.setStudioSubtitleDelivery(SubtitleDelivery::Sidecar);
    pipeline.settings.setStudioExportQuality(ExportQuality::P720);
    pipeline.settings.setStudioExportsFCPXML(true);
    pipeline.settings.setStudioWatermark(true);
    struct Case {
        const char *name;
        Content content;
        Kind kind;
        bool transcript;
        int chosen;
        int count;
        const char *subtitles;
    };
    // A film counts as one however many clips are chosen, so 3 chosen gives 1. Subtitles are
    // "none" without a primary track even though the delivery setting says sidecar.
    const QList<Case> cases = {
        {"three clips as video", Content::Clips, Kind::Video, true, 3, 3, "sidecar"},
        {"the film counts one", Content::Film, Kind::Subtitles, true, 3, 1, "sidecar"},
        {"no transcript means none", Content::Clips, Kind::Video, false, 2, 2, "none"},
    };
    for (const Case &c : cases) {
        ExportFilm f = film;
        // Only the selection names the track; no transcript is added to the film. The event
        // therefore depends on what is selected and not on stored cues.
        f.selection.primary = c.transcript ? std::optional(QStringLiteral("en")) : std::nullopt;
        // Cleared for each row, so the size check proves that one call records exactly one event.
        pipeline.usage.events.clear();
        actions.recordStarted(f, c.content, c.kind, c.chosen);
        ASSERT_EQ(pipeline.usage.events.size(), 1) << c.name;
        const auto &[event, properties] = pipeline.usage.events.first();
        EXPECT_EQ(event, QStringLiteral("export_started")) << c.name;
        const QVariantMap expected = {
            {QStringLiteral("content"), c.content == Content::Clips ? QStringLiteral("clips") : QStringLiteral("film")},
            {QStringLiteral("kind"), c.kind == Kind::Video ? QStringLiteral("video") : QStringLiteral("subtitles")},
            {QStringLiteral("count"), c.count},
            {QStringLiteral("subtitles"), QString::fromUtf8(c.subtitles)},
            {QStringLiteral("quality"), QStringLiteral("p720")},
            {QStringLiteral("fcpxml"), true},
            {QStringLiteral("watermark"), true},
        };
        // The whole map is compared, so an additional property fails the test just as a missing
        // one does.
        EXPECT_EQ(properties, expected) << c.name;
    }
}
