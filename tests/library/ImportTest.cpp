#include "LibraryTestSupport.h"

#include "support/MediaFixtures.h"

#include <QStandardPaths>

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

TEST(Import, AnUnreadableMediaFileIsImportedWithoutDuration)
{
    OpenLibrary library;
    const QString path = TestEnvironment::makeFolder(QStringLiteral("odd")) + QStringLiteral("/broken.mp4");
    writeFile(path, "not a video at all");
    const MediaItem::Ptr film = await(library.service->importVideo(path, VideoImportMode::Copy));
    EXPECT_EQ(film->duration(), 0);
    EXPECT_FALSE(film->thumbnailFileName());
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
