#include "LibraryTestSupport.h"

#include "platform/EmbeddedSubtitles.h"
#include "support/MediaFixtures.h"

#include <QStandardPaths>

#include <functional>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {
QString sourceCopy(const QString &name, MediaFixtures::Kind kind = MediaFixtures::Kind::VideoWithSound)
{
    const QString path = TestEnvironment::makeFolder(QStringLiteral("sources-") + name) + QLatin1Char('/') + name;
    QFile::copy(MediaFixtures::path(kind), path);
    return path;
}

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
    EXPECT_EQ(QFileInfo(film->folderPath()).fileName(), QStringLiteral("Holiday [%1]").arg(film->id().toString(QUuid::WithoutBraces).toUpper().left(8)));
    EXPECT_EQ(contents(film->folderPath()), (QStringList{QStringLiteral("cover.jpg"), QStringLiteral("item.json"), QStringLiteral("video.mov")}));
    EXPECT_FALSE(film->isImporting());
    EXPECT_NEAR(film->duration(), 2.0, 0.1);
    const MediaItemRecord record = library.recordOnDisk(film);
    EXPECT_EQ(record.video, QStringLiteral("video.mov"));
    EXPECT_EQ(record.cover, QStringLiteral("cover.jpg"));
    EXPECT_TRUE(QFile::exists(source));

    const MediaItem::Ptr again = await(library.service->importVideo(source, VideoImportMode::Copy));
    EXPECT_NE(again->folderPath(), film->folderPath());
}

TEST(Import, ByLinkLeavesTheFileWhereItIs)
{
    OpenLibrary library;
    const QString source = sourceCopy(QStringLiteral("clip.mp4"));
    const MediaItem::Ptr film = await(library.service->importVideo(QFileInfo(source).absolutePath() + QStringLiteral("/./clip.mp4"), VideoImportMode::Link));
    library.flush();
    EXPECT_EQ(film->linkedVideoPath(), source);
    EXPECT_TRUE(film->linkedVideoBookmark());
    EXPECT_EQ(contents(film->folderPath()), (QStringList{QStringLiteral("cover.jpg"), QStringLiteral("item.json")}));
    EXPECT_EQ(library.recordOnDisk(film).linkedVideo, source);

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
    EXPECT_GT(film->duration(), 1.5);
    EXPECT_FALSE(film->thumbnailFileName());
    EXPECT_FALSE(QFile::exists(film->folderPath() + QStringLiteral("/cover.jpg")));
}

TEST(Import, AFailedOrCancelledCopyLeavesNothingBehind)
{
    OpenLibrary library;
    EXPECT_THROW(await(library.service->importVideo(TestEnvironment::root() + QStringLiteral("/gone.mp4"), VideoImportMode::Copy)),
                 AppError);
    CancelSource cancel;
    cancel.cancel();
    EXPECT_THROW(await(library.service->importVideo(sourceCopy(QStringLiteral("a.mp4")), VideoImportMode::Copy, cancel.token())),
                 CancelledError);
    library.flush();
    EXPECT_TRUE(library.service->items().isEmpty());
    EXPECT_EQ(contents(library.root), QStringList{QStringLiteral("library.json")});
}

// The first `fraction` of a media file, as a download cut short or a copy broken off leaves it.
QByteArray headOf(const QString &path, double fraction)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    return bytes.left(qsizetype(bytes.size() * fraction));
}

struct SourceFile {
    const char *name;
    std::function<QByteArray()> bytes;
    bool importable;
};

// Files people really have under a media name, through the real import by copy and by link:
// what FFmpeg cannot play is refused by name and leaves nothing behind; what it can play stays.
TEST(Import, OnlyFilesWithAVideoOrAudioStreamBecomeFilms)
{
    const QList<SourceFile> table = {
        {"empty.mp4", [] { return QByteArray(); }, false},
        {"notes.mp4", [] { return QByteArray("会议记录\n1. 下周交稿\n"); }, false},
        // The default MP4 keeps its stream header (moov) at the end: its first 30 % has none.
        {"header at end, first 30 %.mp4", [] { return headOf(MediaFixtures::path(MediaFixtures::Kind::LongVideo), 0.3); }, false},
        // With the header in front, a cut-off file still plays what it holds.
        {"header in front, first 60 %.mp4",
         [] {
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
    };
    for (const VideoImportMode mode : {VideoImportMode::Copy, VideoImportMode::Link}) {
        OpenLibrary library;
        const QString folder = TestEnvironment::makeFolder(QStringLiteral("odd-%1").arg(int(mode)));
        qsizetype films = 0;
        for (const SourceFile &source : table) {
            SCOPED_TRACE(std::string(source.name) + (mode == VideoImportMode::Copy ? " by copy" : " by link"));
            const QString path = folder + QLatin1Char('/') + QString::fromUtf8(source.name);
            writeFile(path, source.bytes());
            if (source.importable) {
                const MediaItem::Ptr film = await(library.service->importVideo(path, mode));
                EXPECT_GT(film->duration(), 0);
                ++films;
                continue;
            }
            try {
                await(library.service->importVideo(path, mode));
                ADD_FAILURE() << "imported";
            } catch (const AppError &error) {
                EXPECT_EQ(error.userMessage(), QStringLiteral("「%1」不是可以播放的视频或音频文件").arg(QString::fromUtf8(source.name)));
            }
            EXPECT_EQ(library.service->items().size(), films);
        }
        library.flush();
        EXPECT_EQ(contents(library.root).size(), films + 1); // the film folders and library.json
    }
}

// The subtitle streams inside a video are the film's tracks "视频自带", with their text and
// times, so the subtitle menu lists them.
TEST(Import, EmbeddedSubtitleStreamsBecomeTracksOfTheFilm)
{
    OpenLibrary library;
    const MediaItem::Ptr film = await(library.service->importVideo(
        sourceCopy(QStringLiteral("two subtitles.mkv"), MediaFixtures::Kind::TwoEmbeddedSubtitles), VideoImportMode::Link));
    library.flush();
    const QList<SubtitleTrack> tracks = film->subtitleTracks();
    ASSERT_EQ(tracks.size(), 2);
    EXPECT_EQ(tracks[0].languageCode, QStringLiteral("en"));
    EXPECT_EQ(tracks[1].languageCode, QStringLiteral("zh"));
    for (const SubtitleTrack &track : tracks) {
        EXPECT_EQ(track.effectiveOrigin(), SubtitleOrigin::Platform);
        EXPECT_FALSE(track.isOriginal);
        EXPECT_EQ(track.lineCount, 1);
        EXPECT_TRUE(QFile::exists(film->folderPath() + QLatin1Char('/') + track.fileName)) << track.fileName.toStdString();
    }
    EXPECT_EQ(library.recordOnDisk(film).subtitles.size(), 2);
    const QList<EmbeddedSubtitles::Stream> streams =
        EmbeddedSubtitles::read(MediaFixtures::path(MediaFixtures::Kind::TwoEmbeddedSubtitles));
    ASSERT_EQ(streams.size(), 2);
    EXPECT_EQ(streams[1].language, QStringLiteral("chi"));
    EXPECT_EQ(streams[1].lines, (QList<EmbeddedSubtitles::Line>{{0.5, 3.5, QStringLiteral("你好中文")}}));
}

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
    const MediaItem::Ptr film = library.service->createItem(QStringLiteral("Download"), QStringLiteral("https://example.com/v"));
    await(library.service->installVideo(film, sourceCopy(QStringLiteral("first.webm"))));
    await(library.service->installVideo(film, sourceCopy(QStringLiteral("second.mp4"))));
    library.flush();
    EXPECT_EQ(film->videoFileName(), QStringLiteral("video.mp4"));
    EXPECT_EQ(contents(film->folderPath()), (QStringList{QStringLiteral("item.json"), QStringLiteral("video.mp4")}));
    EXPECT_EQ(library.recordOnDisk(film).video, QStringLiteral("video.mp4"));
}
