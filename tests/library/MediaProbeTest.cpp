/*
 * Probes real media files for duration, shown size, frame rate and playability, and writes cover
 * pictures from them. The work runs in tasks, which each test awaits before looking at a result or
 * a file. A failed probe gives an empty result, whereas a failed cover throws.
 */
#include "common/FileSystemError.h"
#include "library/CoverImage.h"
#include "library/MediaProbeTasks.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace pelko;
using test::MediaFixtures;

TEST(MediaProbe, ReadsDurationShownSizeAndFrameRate)
{
    const MediaProbe::Result video = test::await(MediaProbe::duration(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound)));
    EXPECT_NEAR(video.duration, 2.0, 0.1);
    ASSERT_TRUE(video.pictureSize);
    EXPECT_EQ(*video.pictureSize, QSizeF(320, 240));
    EXPECT_FLOAT_EQ(video.frameRate, 25.0f);

    const MediaProbe::Result rotated = test::await(MediaProbe::duration(MediaFixtures::path(MediaFixtures::Kind::Rotated)));
    ASSERT_TRUE(rotated.pictureSize);
    // The size is the one shown after rotation, hence upright.
    EXPECT_EQ(*rotated.pictureSize, QSizeF(1080, 1920));
}

// Cover art is stored as a picture stream, but it must not make a sound file look like a video: no
// size, and a frame rate of zero.
TEST(MediaProbe, AudioHasNoPictureEvenWithCoverArt)
{
    for (auto kind : {MediaFixtures::Kind::AudioOnly, MediaFixtures::Kind::AudioWithCover}) {
        const MediaProbe::Result audio = test::await(MediaProbe::duration(MediaFixtures::path(kind)));
        EXPECT_NEAR(audio.duration, 2.0, 0.15);
        EXPECT_FALSE(audio.pictureSize);
        EXPECT_EQ(audio.frameRate, 0.0f);
    }
}

TEST(MediaProbe, UnreadableFilesGiveNothing)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("probe"));
    QFile text(folder + QStringLiteral("/notes.mp4"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a video");
    // Closing puts the buffered bytes on disk before the probe opens the file.
    text.close();
    for (const QString &path : {text.fileName(), folder + QStringLiteral("/missing.mp4")})
        EXPECT_EQ(test::await(MediaProbe::duration(path)), MediaProbe::Result{}) << path.toStdString();
}

TEST(MediaProbe, PlayableMeansAVideoOrAnAudioStream)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("playable"));
    QFile noise(folder + QStringLiteral("/noise.mp4"));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    // Makes the same noise on every run: 0 for the first number, 9e3779b1 for the second. The
    // 64-bit type keeps the product from overflowing.
    for (int i = 0; i < 4096; ++i)
        noise.write(QByteArray::number(quint64(i) * 2654435761u % 4294967291u, 16)); // bytes of no format
    noise.close();
    for (const QString &path : {noise.fileName(), folder + QStringLiteral("/missing.mp4")})
        EXPECT_FALSE(test::await(MediaProbe::playable(path))) << path.toStdString();
    for (auto kind : {MediaFixtures::Kind::VideoWithSound, MediaFixtures::Kind::SilentVideo, MediaFixtures::Kind::AudioOnly,
                      MediaFixtures::Kind::AudioWithCover})
        EXPECT_TRUE(test::await(MediaProbe::playable(MediaFixtures::path(kind)))) << MediaFixtures::path(kind).toStdString();
}

TEST(PosterFrame, IsUprightSmallAndWrittenAtAnyTime)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("covers"));
    const QString rotated = folder + QStringLiteral("/rotated.jpg");
    test::await(MediaProbe::writePosterFrame(MediaFixtures::path(MediaFixtures::Kind::Rotated), rotated, 0.2));
    const QImage upright(rotated);
    ASSERT_FALSE(upright.isNull());
    // The longer side is brought down to 960: 1080 x 1920 is halved to 540 x 960, with the
    // rotation already applied.
    EXPECT_EQ(upright.size(), QSize(540, 960));

    const QString big = MediaFixtures::make(QStringLiteral("uhd.mp4"),
        {"-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=5:duration=1", "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p"});
    // The clip lasts one second. A time before the start, one that is no number and one past the
    // end must all still give a cover.
    for (double time : {-3.0, std::nan(""), 0.5, 100.0}) {
        const QString cover = folder + QStringLiteral("/uhd.jpg");
        test::await(MediaProbe::writePosterFrame(big, cover, time));
        // 3840 x 2160 divided by four. Each round writes to the same path, so an existing cover
        // must be replaceable.
        EXPECT_EQ(QImage(cover).size(), QSize(960, 540)) << time;
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
}

// The error type tells the causes apart: a file without a video picture gives an AppError, even
// with cover art, and a missing target folder a FileSystemError.
TEST(PosterFrame, FailsWithoutPictureOrFolder)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("covers"));
    EXPECT_THROW(test::await(MediaProbe::writePosterFrame(MediaFixtures::path(MediaFixtures::Kind::AudioWithCover),
                                                          folder + QStringLiteral("/a.jpg"), 0)),
                 AppError);
    EXPECT_THROW(test::await(MediaProbe::writePosterFrame(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound),
                                                          folder + QStringLiteral("/none/a.jpg"), 0)),
                 FileSystemError);
}

TEST(CoverImage, FitsInTheSquareKeepingProportions)
{
    // The longer side decides: 960 / 3000 is 0.32, so a height of 1000 becomes 320. A picture that
    // already fits is not enlarged.
    EXPECT_EQ(CoverImage::fitted(QImage(3000, 1000, QImage::Format_RGB32)).size(), QSize(960, 320));
    EXPECT_EQ(CoverImage::fitted(QImage(400, 300, QImage::Format_RGB32)).size(), QSize(400, 300));
}
