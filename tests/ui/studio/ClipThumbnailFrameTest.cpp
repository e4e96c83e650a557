#include "player/ClipFrameLoader.h"

#include "support/MediaFixtures.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// A cover keeps its picture while the frame of a moved clip loads, and shows the base colour
// (no image) for a film that cannot be read.
TEST(ClipThumbnailFrame, ThePreviousFrameStaysWhileTheNextLoads)
{
    ClipFrameLoader frame;
    frame.setKeepsPreviousFrame(true);
    frame.setMaxSide(256);
    QSignalSpy arrived(&frame, &ClipFrameLoader::imageChanged);
    frame.setPath(MediaFixtures::path(MediaFixtures::Kind::LongVideo));
    ASSERT_TRUE(arrived.wait(10000));
    const QImage first = frame.image().value<QImage>();
    ASSERT_FALSE(first.isNull());
    EXPECT_LE(std::max(first.width(), first.height()), 256);

    arrived.clear();
    frame.setTime(5);
    EXPECT_EQ(frame.image().value<QImage>(), first) << "still the previous frame while loading";
    ASSERT_TRUE(arrived.wait(10000));
    EXPECT_FALSE(frame.image().value<QImage>().isNull());

    arrived.clear();
    frame.setPath(QStringLiteral("/nonexistent/film.mp4"));
    if (!frame.image().isNull())
        ASSERT_TRUE(arrived.wait(10000));
    EXPECT_TRUE(frame.image().isNull()) << "an unreadable film shows no picture";
}

// A loader out of sight decodes nothing until it is made active, then its frame comes.
TEST(ClipThumbnailFrame, AnInactiveLoaderDecodesNothingUntilActivated)
{
    ClipFrameLoader frame;
    frame.setActive(false);
    frame.setPath(MediaFixtures::path(MediaFixtures::Kind::LongVideo));
    frame.setTime(2);
    EXPECT_EQ(frame.decodesStarted(), 0);
    QSignalSpy arrived(&frame, &ClipFrameLoader::imageChanged);
    frame.setActive(true);
    EXPECT_EQ(frame.decodesStarted(), 1);
    ASSERT_TRUE(arrived.wait(10000));
    EXPECT_FALSE(frame.image().value<QImage>().isNull());
}

} // namespace
} // namespace pelko::test
