/*
 * Runs the real import service against media fixtures and compares three views of the result: the
 * film object, the files in its folder and the record on disk. A test opens a fresh library,
 * awaits an import, and flushes the disk queue before it trusts anything on disk, because records
 * are written behind the call. Embedded subtitles join later still and need a wait of their own.
 * The remaining tests call the subtitle reader directly, without a library, to pin its limits, its
 * text conversion and how much of a file it reads.
 */
#include "LibraryTestSupport.h"

#include "platform/EmbeddedSubtitles.h"
#include "support/MediaFixtures.h"

#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {
// Gives a fixture the name a test needs, since the film's title and the extension of its stored
// video derive from the source's name. The copy also lets a test check that the source survives an
// import.
QString sourceCopy(const QString &name, MediaFixtures::Kind kind = MediaFixtures::Kind::VideoWithSound)
{
    const QString path = TestEnvironment::makeFolder(QStringLiteral("sources-") + name) + QLatin1Char('/') + name;
    QFile::copy(MediaFixtures::path(kind), path);
    return path;
}

// Hidden entries count too, so a leftover dot file breaks a comparison. Sorting by name lets the
// result be compared with a fixed list.
QStringList contents(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

TEST(Import, ByCopyMakesAFolderWithRecordVideoAndCover)
{
    OpenLibrary library;
    const QString source = sourceCopy(QStringLiteral("Holiday.MOV"));
    const MediaItem::Ptr film = await(library.service->importVideo(source, VideoImportMode::Copy));
    library.flush();
    EXPECT_EQ(film->title(), QStringLiteral("Holiday"));
    // The folder is named by the title and the first eight digits of the id in capitals: an id
    // starting 3f2504e0 gives "Holiday [3F2504E0]".
    EXPECT_EQ(QFileInfo(film->folderPath()).fileName(), QStringLiteral("Holiday [%1]").arg(film->id().toString(QUuid::WithoutBraces).toUpper().left(8)));
    // The stored video keeps only the source's extension, in lower case: Holiday.MOV becomes
    // video.mov. The exact list also rules out temporary files.
    EXPECT_EQ(contents(film->folderPath()), (QStringList{QStringLiteral("cover.jpg"), QStringLiteral("item.json"), QStringLiteral("video.mov")}));
    EXPECT_FALSE(film->isImporting());
    EXPECT_NEAR(film->duration(), 2.0, 0.1);
    const MediaItemRecord record = library.recordOnDisk(film);
    EXPECT_EQ(record.video, QStringLiteral("video.mov"));
    EXPECT_EQ(record.cover, QStringLiteral("cover.jpg"));
    EXPECT_TRUE(QFile::exists(source));

    // The same source may be imported twice. The second import gets a folder of its own and
    // neither returns nor overwrites the first film.
    const MediaItem::Ptr again = await(library.service->importVideo(source, VideoImportMode::Copy));
    EXPECT_NE(again->folderPath(), film->folderPath());
}

TEST(Import, ByLinkLeavesTheFileWhereItIs)
{
    OpenLibrary library;
    const QString source = sourceCopy(QStringLiteral("clip.mp4"));
    // The path goes in with a "/./" in it, and the link must come out without it: it is compared
    // below with the plain source path.
    const MediaItem::Ptr film = await(library.service->importVideo(QFileInfo(source).absolutePath() + QStringLiteral("/./clip.mp4"), VideoImportMode::Link));
    library.flush();
    EXPECT_EQ(film->linkedVideoPath(), source);
    EXPECT_TRUE(film->linkedVideoBookmark());
    // A linked film still has a folder with a record and a cover; only the video stays outside.
    EXPECT_EQ(contents(film->folderPath()), (QStringList{QStringLiteral("cover.jpg"), QStringLiteral("item.json")}));
    EXPECT_EQ(library.recordOnDisk(film).linkedVideo, source);

    // Turning the link into a copy keeps the same film object. The link is dropped, the video
    // lands in the folder as video.mp4, and the source is not moved.
    await(library.service->copyIntoLibrary(film));
    library.flush();
    EXPECT_FALSE(film->isLinked());
    EXPECT_EQ(film->videoFileName(), QStringLiteral("video.mp4"));
    EXPECT_TRUE(QFile::exists(film->folderPath() + QStringLiteral("/video.mp4")));
    EXPECT_TRUE(QFile::exists(source));
}

TEST(Import, AudioGetsADurationAndNoCover)
{
    OpenLibrary library;
    const MediaItem::Ptr film = await(library.service->importVideo(sourceCopy(QStringLiteral("song.mp3"), MediaFixtures::Kind::AudioWithCover),
                                                                   VideoImportMode::Copy));
    // The bound is loose because only a plausible duration matters here. The picture embedded in
    // the sound file must not become a cover, neither in the film nor on disk.
    EXPECT_GT(film->duration(), 1.5);
    EXPECT_FALSE(film->thumbnailFileName());
    EXPECT_FALSE(QFile::exists(film->folderPath() + QStringLiteral("/cover.jpg")));
}

TEST(Import, AFailedOrCancelledCopyLeavesNothingBehind)
{
    OpenLibrary library;
    EXPECT_THROW(await(library.service->importVideo(TestEnvironment::root() + QStringLiteral("/gone.mp4"), VideoImportMode::Copy)),
                 AppError);
    // The token is cancelled before the import starts, so this covers an import that is already
    // unwanted when it begins.
    CancelSource cancel;
    cancel.cancel();
    EXPECT_THROW(await(library.service->importVideo(sourceCopy(QStringLiteral("a.mp4")), VideoImportMode::Copy, cancel.token())),
                 CancelledError);
    library.flush();
    EXPECT_TRUE(library.service->items().isEmpty());
    // The root must look as it did when the library was created: no film folder, not even an empty
    // one. The flush above comes first so that a late write could not slip past this check.
    EXPECT_EQ(contents(library.root), QStringList{QStringLiteral("library.json")});
}

// The first `fraction` of a media file, as a download cut short or a copy broken off leaves it.
QByteArray headOf(const QString &path, double fraction)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The length is rounded down to whole bytes: 0.3 of 1001 bytes keeps 300. A fraction of 1.0
    // returns the whole file, which is how the table below copies a fixture unchanged.
    return bytes.left(qsizetype(bytes.size() * fraction));
}

// One row of the table below. A row fills either `bytes` or `make`; when `make` is set, `bytes`
// stays empty and must not be called, as an empty std::function throws.
struct SourceFile {
    const char *name;
    std::function<QByteArray()> bytes; // none: `make` puts the file in place
    bool importable;
    const char *reason = nullptr;      // for a refused one: else "not playable"
    std::function<void(const QString &path)> make = {};
};

// Runs a program that makes a fixture.
void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program could not start or ran longer than 60
    // seconds. Throwing ends the test with the program's own error text instead of letting it go
    // on without its fixture.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString());
}

// Files people really have under a media name, through the real import by copy and by link:
// what FFmpeg cannot play is refused by name and leaves nothing behind; what it can play stays.
TEST(Import, OnlyFilesWithAVideoOrAudioStreamBecomeFilms)
{
    // Names must differ between rows, because all sources of one round share a folder. A refused
    // row's name also appears in the message expected for it.
    const QList<SourceFile> table = {
        {"empty.mp4", [] { return QByteArray(); }, false},
        {"notes.mp4", [] { return QByteArray("会议记录\n1. 下周交稿\n"); }, false},
        // The default MP4 keeps its stream header (moov) at the end: its first 30 % has none.
        {"header at end, first 30 %.mp4", [] { return headOf(MediaFixtures::path(MediaFixtures::Kind::LongVideo), 0.3); }, false},
        // With the header in front, a cut-off file still plays what it holds.
        {"header in front, first 60 %.mp4",
         [] {
             // The clip is made here because the cut needs its header in front: "+faststart" puts
             // it there, so the first 60 % holds the header and part of the pictures.
             return headOf(MediaFixtures::make(QStringLiteral("faststart.mp4"),
                                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("testsrc=size=320x240:rate=25:duration=10"),
                                                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                                QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                                QStringLiteral("-movflags"), QStringLiteral("+faststart")}),
                           0.6);
         },
         true},
        {"sound only.m4a", [] { return headOf(MediaFixtures::path(MediaFixtures::Kind::AudioOnly), 1.0); }, true},
        // What the probe finds decides, not the name: a picture called a video is no film, a
        // video called anything is one.
        {"red card.mp4", {}, false, nullptr,
         [](const QString &path) { run(QStringLiteral("convert"), {"-size", "64x64", "xc:red", "png:" + path}); }},
        {"clip.dat", [] { return headOf(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), 1.0); }, true},
        // A named pipe is refused before anything opens it: an open would wait for a writer.
        {"pipe.mp4", {}, false, "「pipe.mp4」是命名管道，不是视频或音频文件，不能导入",
         [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"folder.mp4", {}, false, "「folder.mp4」是文件夹，不是视频或音频文件",
         [](const QString &path) { QDir().mkpath(path); }},
    };
    // Both modes run the whole table, each with its own library and source folder, so the count of
    // films starts from zero in each round.
    for (const VideoImportMode mode : {VideoImportMode::Copy, VideoImportMode::Link}) {
        OpenLibrary library;
        const QString folder = TestEnvironment::makeFolder(QStringLiteral("odd-%1").arg(int(mode)));
        qsizetype films = 0;
        for (const SourceFile &source : table) {
            SCOPED_TRACE(std::string(source.name) + (mode == VideoImportMode::Copy ? " by copy" : " by link"));
            const QString path = folder + QLatin1Char('/') + QString::fromUtf8(source.name);
            if (source.make)
                source.make(path);
            else
                writeFile(path, source.bytes());
            if (source.importable) {
                const MediaItem::Ptr film = await(library.service->importVideo(path, mode));
                EXPECT_GT(film->duration(), 0);
                ++films;
                // An accepted row skips the checks for refusals. Its film is counted in `films`,
                // which the next refused row and the folder count at the end compare with the
                // library.
                continue;
            }
            // EXPECT_THROW would discard the exception, and the message is what matters here. An
            // exception of another type is not caught and fails the test.
            try {
                await(library.service->importVideo(path, mode));
                ADD_FAILURE() << "imported";
            } catch (const AppError &error) {
                EXPECT_EQ(error.userMessage(), source.reason ? QString::fromUtf8(source.reason)
                                                             : QStringLiteral("「%1」不是可以播放的视频或音频文件").arg(QString::fromUtf8(source.name)));
            }
            // A refusal must leave the list as it was, with the films accepted so far still in it.
            EXPECT_EQ(library.service->items().size(), films);
        }
        library.flush();
        // Three rows are importable, so four entries are expected. A folder left by a refused file
        // would raise the number even if the film list looked right.
        EXPECT_EQ(contents(library.root).size(), films + 1); // the film folders and library.json
    }
}

// The subtitle streams inside a video are the film's tracks "视频自带", with their text and
// times, so the subtitle menu lists them; the first stands as the original, so that a
// translation starts from it. They join the film after it is in the library.
TEST(Import, EmbeddedSubtitleStreamsBecomeTracksOfTheFilm)
{
    OpenLibrary library;
    const MediaItem::Ptr film = await(library.service->importVideo(
        sourceCopy(QStringLiteral("two subtitles.mkv"), MediaFixtures::Kind::TwoEmbeddedSubtitles), VideoImportMode::Link));
    // importVideo may finish before the subtitle streams are read. Without this wait the track
    // list could still be empty or incomplete below.
    await(library.service->waitForEmbeddedSubtitles(film));
    EXPECT_FALSE(library.service->isReadingEmbeddedSubtitles(film->id()));
    library.flush();
    const QList<SubtitleTrack> tracks = film->subtitleTracks();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0].languageCode, QStringLiteral("en"));
    // The film's track uses the two-letter code, while the reader reports the stream's own "chi",
    // as checked further down.
    EXPECT_EQ(tracks[1].languageCode, QStringLiteral("zh"));
    EXPECT_TRUE(tracks[0].isOriginal);
    EXPECT_FALSE(tracks[1].isOriginal);
    EXPECT_EQ(tracks[0].originLabel(), QStringLiteral("原声 · 视频自带"));
    for (const SubtitleTrack &track : tracks) {
        EXPECT_EQ(track.effectiveOrigin(), SubtitleOrigin::Platform);
        EXPECT_EQ(track.lineCount, 1);
        EXPECT_TRUE(QFile::exists(film->folderPath() + QLatin1Char('/') + track.fileName)) << track.fileName.toStdString();
    }
    // Comparing whole tracks shows that they were saved with the film, including which one is the
    // original.
    EXPECT_EQ(library.recordOnDisk(film).subtitles, tracks);
    const EmbeddedSubtitles::Contents contents =
        EmbeddedSubtitles::read(MediaFixtures::path(MediaFixtures::Kind::TwoEmbeddedSubtitles));
    ASSERT_EQ(contents.streams.size(), 2);
    EXPECT_EQ(contents.streams[1].language, QStringLiteral("chi"));
    // A line is its start and end in seconds and its text: this one runs from 0.5 to 3.5.
    EXPECT_EQ(contents.streams[1].lines, (QList<EmbeddedSubtitles::Line>{{0.5, 3.5, QStringLiteral("你好中文")}}));
}

// A film imported before its embedded tracks could stand as the original takes its first one
// when the library reads it, on disk too; a download's site tracks stay as the site gave them.
TEST(Import, AFilmImportedEarlierTakesItsFirstEmbeddedTrackAsTheOriginal)
{
    // The two rounds differ only in the record's source address, which is what marks a film as
    // downloaded. The same tracks must then give opposite results.
    for (const bool downloaded : {false, true}) {
        SCOPED_TRACE(downloaded ? "downloaded" : "imported");
        OpenLibrary library;
        const MediaItem::Ptr film = await(library.service->importVideo(
            sourceCopy(QStringLiteral("older.mkv"), MediaFixtures::Kind::TwoEmbeddedSubtitles), VideoImportMode::Link));
        await(library.service->waitForEmbeddedSubtitles(film));
        library.flush();
        // The older state is made by hand: take the record just written, clear the original mark
        // on both tracks and put it back. The flush above has to come first, or a queued write
        // could replace the edited record.
        MediaItemRecord record = library.recordOnDisk(film);
        ASSERT_EQ(record.subtitles.size(), 2);
        for (SubtitleTrack &track : record.subtitles)
            track.isOriginal = false;
        if (downloaded)
            record.sourceURL = QStringLiteral("https://videos.example/watch/1");
        writeFile(film->folderPath() + QStringLiteral("/item.json"), record.encode());
        // The rescan reads the edited record, and choosing an original may queue a new write. The
        // flush lets the check on disk see it.
        library.rescan();
        library.flush();
        const MediaItem::Ptr read = library.service->item(film->id());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->originalTrack().has_value(), !downloaded);
        EXPECT_EQ(library.recordOnDisk(read).subtitles.first().isOriginal, !downloaded);
        // Only the imported film has an original track; for the downloaded one the optional is
        // empty and must not be dereferenced.
        if (!downloaded)
            EXPECT_EQ(read->originalTrack()->languageCode, QStringLiteral("en"));
    }
}

QString mixedSubtitlesFilm() { return MediaFixtures::path(MediaFixtures::Kind::MixedSubtitles); }

// The file's default flag outranks the order of its streams: English comes first, but French is
// the default and becomes the original. Picture subtitles yield no lines and are only counted.
TEST(Import, TheFilesDefaultTextStreamIsTheOriginalAndPicturesAreCounted)
{
    const QString path = mixedSubtitlesFilm();
    const EmbeddedSubtitles::Contents contents = EmbeddedSubtitles::read(path);
    ASSERT_EQ(contents.streams.size(), 2);
    EXPECT_EQ(contents.pictureStreams, 1);
    EXPECT_FALSE(contents.streams[0].isDefault);
    EXPECT_TRUE(contents.streams[1].isDefault);
    EXPECT_EQ(contents.streams[0].lines, (QList<EmbeddedSubtitles::Line>{{0.5, 1.5, "HELLO"}, {2.0, 2.8, "BYE"}}));
    EXPECT_EQ(contents.streams[1].lines, (QList<EmbeddedSubtitles::Line>{{1.0, 2.0, "Bonjour\nle monde"}}));
    // The census must agree with the full reading on both counts.
    const EmbeddedSubtitles::Census census = EmbeddedSubtitles::census(path);
    EXPECT_EQ(census.textStreams, 2);
    EXPECT_EQ(census.pictureStreams, 1);

    OpenLibrary library;
    // The fixture itself is imported, without a copy, which works because a link leaves the file
    // in place.
    const MediaItem::Ptr film = await(library.service->importVideo(path, VideoImportMode::Link));
    await(library.service->waitForEmbeddedSubtitles(film));
    ASSERT_EQ(film->subtitleTracks().size(), 2);
    ASSERT_TRUE(film->originalTrack());
    EXPECT_EQ(film->originalTrack()->languageCode, QStringLiteral("fr"));
    EXPECT_FALSE(film->track(QStringLiteral("en"))->isOriginal);
}

// The limits, and a reading asked to stop, keep what a file holds from costing the import its
// time and memory: what is left out is counted.
TEST(EmbeddedSubtitles, StreamsBeyondTheLimitsAreCountedNotRead)
{
    const QString path = mixedSubtitlesFilm();
    // `given` holds the largest number of streams and the largest number of bytes for one stream.
    // The two counters keep apart what was left out for either reason: with room for one stream,
    // English is read and French counts as one too many; with twelve bytes, French counts as too
    // large.
    const struct {
        const char *limits;
        EmbeddedSubtitles::Limits given;
        QStringList languages;
        int tooMany;
        int tooLarge;
    } table[] = {
        {"one stream", {1, 1 << 20}, {"eng"}, 1, 0},
        // The SubRip packets hold a few bytes, the ASS event its whole line.
        {"twelve bytes a stream", {32, 12}, {"eng"}, 0, 1},
        {"none", {0, 1 << 20}, {}, 2, 0},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.limits);
        const EmbeddedSubtitles::Contents contents = EmbeddedSubtitles::read(path, {}, row.given);
        QStringList languages;
        for (const EmbeddedSubtitles::Stream &stream : contents.streams)
            languages << stream.language;
        EXPECT_EQ(languages, row.languages);
        EXPECT_EQ(contents.tooManyStreams, row.tooMany);
        EXPECT_EQ(contents.tooLargeStreams, row.tooLarge);
        // The limits apply to text streams; the picture stream is counted in every row, even when
        // no text stream may be read.
        EXPECT_EQ(contents.pictureStreams, 1);
    }
    // The callback asks for a stop from the first time it is called, so no stream comes back.
    EXPECT_TRUE(EmbeddedSubtitles::read(path, [] { return true; }).streams.isEmpty());
}

// The bytes this process has read from files so far.
qint64 bytesReadByThisProcess()
{
    // This file exists on Linux only. Elsewhere the result is -1, which the test below rejects
    // before it measures anything.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // "rchar" counts the bytes handed over by read calls, also those served from the page
        // cache, so a film that was just written is still measured. Six characters, "rchar:", are
        // skipped before the number.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// A long film with two subtitle lines: their packets are read, not the pictures around them.
TEST(EmbeddedSubtitles, ALargeMatroskaFilmIsNotReadWholeForItsSubtitles)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("large-film"));
    writeFile(folder + QStringLiteral("/two.srt"),
              "1\n00:00:05,000 --> 00:00:07,000\nFIRST\n\n2\n00:00:50,000 --> 00:00:52,000\nLAST\n");
    // Raw pictures: 115 kB a frame, about 80 MB in all.
    const QString film = MediaFixtures::make(QStringLiteral("large-with-two-lines.mkv"),
        {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=12:duration=60", "-i", folder + "/two.srt", "-map", "0:v",
         "-map", "1:s", "-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-c:s", "srt"});
    const qint64 size = QFileInfo(film).size();
    // 320 x 240 pixels at 1.5 bytes make 115,200 bytes a frame; 720 frames make about 83 MB. A
    // much smaller film would make the comparison below meaningless.
    ASSERT_GT(size, 60'000'000);
    // Taken after the film is made and its size is known, so that little besides the subtitle
    // reading falls between the two counts.
    const qint64 before = bytesReadByThisProcess();
    ASSERT_GE(before, 0);
    const EmbeddedSubtitles::Contents contents = EmbeddedSubtitles::read(film);
    const qint64 read = bytesReadByThisProcess() - before;
    ASSERT_EQ(contents.streams.size(), 1);
    EXPECT_EQ(contents.streams[0].lines, (QList<EmbeddedSubtitles::Line>{{5, 7, "FIRST"}, {50, 52, "LAST"}}));
    // The lines lie at 5 and 50 seconds, so the reader has to get past most of the film to find
    // the second. A quarter, about 21 MB here, leaves room for headers, buffers and whatever else
    // the process reads meanwhile.
    EXPECT_LT(read, size / 4) << read << " of " << size << " bytes read";
}

// Override blocks in braces vanish, \h becomes a space, and \N and \n break the line. In the
// second row two breaks in a row leave one, and the spaces around "c" go. A line made only of
// overrides becomes empty, and commas stay.
TEST(EmbeddedSubtitles, AssEventsReadAsPlainLines)
{
    const struct {
        const char *ass;
        const char *plain;
    } table[] = {
        {"{\\i1}Hello{\\i0}\\Nworld", "Hello\nworld"},
        {"a\\hb\\n\\N  c  ", "a b\nc"},
        {"{\\pos(10,20)}", ""},
        {"逗号, 照样在", "逗号, 照样在"},
    };
    for (const auto &row : table)
        EXPECT_EQ(EmbeddedSubtitles::plainText(QString::fromUtf8(row.ass)), QString::fromUtf8(row.plain)) << row.ass;
}

TEST(Import, ADownloadedVideoReplacesTheFilmsVideo)
{
    OpenLibrary library;
    // The film exists before it has any video, as a download does while it runs.
    const MediaItem::Ptr film = library.service->createItem(QStringLiteral("Download"), QStringLiteral("https://example.com/v"));
    await(library.service->installVideo(film, sourceCopy(QStringLiteral("first.webm"))));
    // The two sources have different extensions, so the new video does not simply overwrite the
    // old file: video.webm must be removed for the listing below to hold.
    await(library.service->installVideo(film, sourceCopy(QStringLiteral("second.mp4"))));
    library.flush();
    EXPECT_EQ(film->videoFileName(), QStringLiteral("video.mp4"));
    EXPECT_EQ(contents(film->folderPath()), (QStringList{QStringLiteral("item.json"), QStringLiteral("video.mp4")}));
    EXPECT_EQ(library.recordOnDisk(film).video, QStringLiteral("video.mp4"));
}
