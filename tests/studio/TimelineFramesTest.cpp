/*
 * Drives a cache of timeline pictures, first with a scripted source whose requests stay open until
 * a test ends them, then with a real decoder on media files. Asking imageAtTime for a missing time
 * starts a request or queues it, and meanwhile may return a near neighbour. finish() gives a
 * request its image and runs the event loop, after which the cache stores the picture, calls
 * onFrame and starts a queued time. Keys count tenths of a second, so 10.0 s is key 100. The
 * scripted source is declared before the cache and so outlives it, as the captured pointer inside
 * source() requires.
 */
#include "studio/TimelineFrameDecoder.h"
#include "studio/TimelineFrames.h"

#include "async/Latch.h"

#include "support/MediaFixtures.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace pelko;
using pelko::test::MediaFixtures;

namespace {

// RGB32 takes 4 bytes a pixel, so the default tile is 160 × 90 × 4 = 57,600 bytes, the unit the
// byte budget test counts in. Other sizes serve to tell pictures apart.
QImage tile(int width = 160, int height = 90)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    return image;
}

// A picture source whose requests end when the test says so.
class ScriptedSource {
public:
    // Shared by the list and the suspended request, so either may let go first. The image stays
    // null until finish() sets it, and the cache takes a null image as a failure.
    struct Pending {
        double seconds = 0;
        Latch latch;
        QImage image;
    };

    TimelineFrames::Source source()
    {
        return [this](double seconds, CancelToken) {
            auto pending = std::make_shared<Pending>();
            pending->seconds = seconds;
            started.append(pending);
            return waitFor(pending);
        };
    }

    // The index counts requests in the order they started, not the order of asking, and must be
    // below started.size(). The image is set before the latch opens because the resumed request
    // reads it straight after. Running events here may already start the next queued request,
    // which appends to the list.
    void finish(qsizetype index, QImage image)
    {
        started[index]->image = std::move(image);
        started[index]->latch.open();
        QCoreApplication::processEvents(); // the latch resumes from the event loop
    }

    QList<double> startedTimes() const
    {
        QList<double> times;
        for (const auto &pending : started)
            times.append(pending->seconds);
        return times;
    }

    // Requests still open end now, so that no suspended request outlives the test.
    ~ScriptedSource()
    {
        // A request that was never finished returns the null image it began with.
        for (const auto &pending : started)
            pending->latch.open();
        QCoreApplication::processEvents();
    }

    QList<std::shared_ptr<Pending>> started;

private:
    // The pointer is taken by value so that the coroutine holds its own share while suspended; a
    // reference to the caller's local would dangle by then.
    static Task<QImage> waitFor(std::shared_ptr<Pending> pending)
    {
        co_await pending->latch;
        co_return pending->image;
    }
};

struct KeyCase {
    double seconds;
    double spacing;
    int key;
};
class TimelineFrameKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TimelineFrameKeys, QuantiseOnPowerOfTwoSteps)
{
    const KeyCase c = GetParam();
    EXPECT_EQ(TimelineFrames::keyFor(c.seconds, c.spacing), c.key) << c.seconds << " / " << c.spacing;
}

INSTANTIATE_TEST_SUITE_P(Keys, TimelineFrameKeys, ::testing::Values(
    KeyCase{12.34, 0.3, 120}, KeyCase{13.9, 1.3, 120}, KeyCase{1.7, 0.5, 15}, KeyCase{1.7, 0.51, 10},
    KeyCase{0.0, 0.1, 0}, KeyCase{7.9, 8.0, 0}, KeyCase{8.1, 8.0, 80}));

TEST(TimelineFrames, NearestPictureWithinTheReach)
{
    ScriptedSource scripted;
    TimelineFrames frames(scripted.source());
    frames.imageAtTime(10.0, 0.5);
    frames.imageAtTime(14.0, 0.5);
    ASSERT_EQ(scripted.started.size(), 2);
    // The sizes differ so that a returned picture can be recognised by its size alone.
    const QImage ten = tile(10, 10);
    const QImage fourteen = tile(14, 14);
    scripted.finish(0, ten);
    scripted.finish(1, fourteen);
    ASSERT_EQ(frames.keys(), (QList<int>{100, 140}));

    // Key 120 lies 20 from both 100 and 140, and the reach is inclusive. Key 170 lies 30 from 140,
    // so it finds nothing at reach 20 and the later picture at 30.
    EXPECT_EQ(frames.nearestImage(120, 20)->size(), ten.size()) << "a tie goes to the earlier key";
    EXPECT_FALSE(frames.nearestImage(170, 20));
    EXPECT_EQ(frames.nearestImage(170, 30)->size(), fourteen.size());
    // Asked at a missing time, the tile shows a neighbour: within 2 s at spacing 1 …
    EXPECT_EQ(frames.imageAtTime(12.0, 1.0)->size(), ten.size());
    EXPECT_FALSE(frames.imageAtTime(17.0, 1.0)) << "17 s is 3 s from 14 s";
    EXPECT_FALSE(frames.imageAtTime(17.0, 0.5)) << "a spacing of 0.5 s keeps the 2 s reach";
    // … and within one spacing when that is longer: 17 s at 3 s falls on key 160.
    EXPECT_EQ(frames.imageAtTime(17.0, 3.0)->size(), fourteen.size());
}

TEST(TimelineFrames, TwoAtOnceTheLatestAskedFirstAndUnwantedDropped)
{
    ScriptedSource scripted;
    TimelineFrames frames(scripted.source());
    int told = 0;
    frames.onFrame = [&told](double) { ++told; };
    QList<double> unwanted;
    frames.isWanted = [&unwanted](double seconds) { return !unwanted.contains(seconds); };

    for (double t : {1.0, 2.0, 3.0, 4.0, 5.0})
        EXPECT_FALSE(frames.imageAtTime(t, 0.5));
    EXPECT_EQ(scripted.startedTimes(), (QList<double>{1.0, 2.0}));
    EXPECT_EQ(frames.running(), 2);

    // Asking again neither doubles a queue entry nor starts a second request for a time that is
    // loading.
    frames.imageAtTime(5.0, 0.5); // waiting already
    frames.imageAtTime(1.0, 0.5); // loading already
    EXPECT_EQ(frames.queue(), (QList<int>{30, 40, 50}));

    // One slot frees and the last entry of the queue, 5 s, takes it ahead of 3 s and 4 s.
    scripted.finish(0, tile());
    EXPECT_EQ(scripted.startedTimes(), (QList<double>{1.0, 2.0, 5.0}));
    EXPECT_EQ(told, 1);
    unwanted.append(3.0); // scrolled away before its turn
    // The wish is checked when a slot frees, not when the time is asked. 4 s is taken now as the
    // later entry, so the turn of 3 s comes only with the next finish.
    scripted.finish(1, tile());
    EXPECT_EQ(scripted.startedTimes(), (QList<double>{1.0, 2.0, 5.0, 4.0}));
    scripted.finish(2, tile());
    scripted.finish(3, tile());
    EXPECT_EQ(scripted.started.size(), 4) << "3 s was dropped without a request";
    EXPECT_EQ(frames.keys(), (QList<int>{10, 20, 40, 50}));
    EXPECT_EQ(told, 4);

    frames.imageAtTime(2.0, 0.5); // cached
    EXPECT_EQ(scripted.started.size(), 4);
    unwanted.clear();
    frames.imageAtTime(3.0, 0.5); // forgotten, asked again
    EXPECT_EQ(scripted.started.size(), 5);
}

TEST(TimelineFrames, AFailedTimeWaitsOutItsBackOff)
{
    ScriptedSource scripted;
    TimelineFrames frames(scripted.source());
    // The cache reads this variable through the captured reference, so moving it forward replaces
    // real waiting: asks at 0 s and 9 s start nothing, the one at 11 s does.
    TimelineFrames::Clock::time_point now{};
    frames.setClock([&now] { return now; });
    frames.setBackOff(std::chrono::seconds(10));
    bool redrawn = false;
    frames.onFrame = [&redrawn](double) { redrawn = true; };

    frames.imageAtTime(6.0, 0.5);
    scripted.finish(0, QImage());
    EXPECT_FALSE(redrawn) << "a failure asks for no redraw";
    frames.imageAtTime(6.0, 0.5);
    now += std::chrono::seconds(9);
    frames.imageAtTime(6.0, 0.5);
    EXPECT_EQ(scripted.started.size(), 1);
    now += std::chrono::seconds(2);
    frames.imageAtTime(6.0, 0.5);
    EXPECT_EQ(scripted.started.size(), 2);
}

TEST(TimelineFrames, TheByteBudgetEvictsFarthestFromTheView)
{
    ScriptedSource scripted;
    TimelineFrames frames(scripted.source());
    const qint64 one = tile().sizeInBytes();
    frames.setByteBudget(3 * one);
    frames.setVisibleRange(40, 60);
    // Each picture arrives before the next time is asked, so the newest request is the one to
    // finish. The fourth picture exceeds the room for three and forces an eviction.
    for (double t : {10.0, 50.0, 55.0, 90.0}) {
        frames.imageAtTime(t, 0.5);
        scripted.finish(scripted.started.size() - 1, tile());
    }
    EXPECT_EQ(frames.keys(), (QList<int>{500, 550, 900})) << "10 s is 30 s from the view, 90 s is 30 s too: the first goes";
    EXPECT_EQ(frames.byteCount(), 3 * one);
    // Seen from 0–10 s, the kept pictures lie 40, 45 and 80 s away. Shrinking the budget evicts at
    // once, without waiting for another picture, and leaves the nearest.
    frames.setVisibleRange(0, 10);
    frames.setByteBudget(one);
    EXPECT_EQ(frames.keys(), (QList<int>{500}));
}

TEST(TimelineFrames, WithoutASourceNothingLoads)
{
    TimelineFrames frames(std::nullopt);
    EXPECT_FALSE(frames.imageAtTime(3, 1));
    EXPECT_TRUE(frames.queue().isEmpty());
    EXPECT_EQ(frames.running(), 0);
    std::unique_ptr<TimelineFrames> none(TimelineFrames::forFile(std::nullopt, {}));
    EXPECT_FALSE(none->imageAtTime(3, 1));
    EXPECT_EQ(none->running(), 0);
}

TEST(TimelineFrameDecoding, PicturesFitAndStandUpright)
{
    TimelineFrameDecoder landscape(MediaFixtures::path(MediaFixtures::Kind::LongVideo));
    ASSERT_TRUE(landscape.isOpen());
    for (double t : {0.0, 4.2, 9.9, 30.0}) {
        const QImage picture = landscape.picture(t);
        ASSERT_FALSE(picture.isNull()) << t;
        EXPECT_EQ(picture.size(), QSize(120, 90)) << t;
    }
    TimelineFrameDecoder rotated(MediaFixtures::path(MediaFixtures::Kind::Rotated));
    // The height is 90 here as well; the narrow width shows that the rotation was applied before
    // fitting.
    const QImage upright = rotated.picture(1.0);
    EXPECT_EQ(upright.size(), QSize(51, 90));

    EXPECT_FALSE(TimelineFrameDecoder(MediaFixtures::path(MediaFixtures::Kind::AudioOnly)).isOpen());
    // An unopened decoder answers with a null image, so picture() may be called without checking
    // isOpen() first.
    EXPECT_TRUE(TimelineFrameDecoder(QStringLiteral("/nonexistent.mp4")).picture(1).isNull());
}

TEST(TimelineFrameDecoding, TheCacheLoadsFromTheFileAndCanGoWhileLoading)
{
    std::unique_ptr<TimelineFrames> frames(
        TimelineFrames::forFile(MediaFixtures::path(MediaFixtures::Kind::LongVideo), {}));
    QEventLoop loop;
    QList<double> arrived;
    frames->onFrame = [&](double seconds) {
        arrived.append(seconds);
        if (arrived.size() == 3)
            loop.quit();
    };
    for (double t : {1.0, 5.0, 8.0})
        frames->imageAtTime(t, 1.0);
    // The time limit makes exec() return 1, where quit() makes it return 0, so a stalled load
    // fails the test instead of hanging it. With the loop as context, the timer's call is dropped
    // once the loop is gone.
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(1); });
    ASSERT_EQ(loop.exec(), 0);
    // Loads may overlap and the latest asked goes first, so the order of arrival is not fixed.
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, (QList<double>{1.0, 5.0, 8.0}));
    EXPECT_EQ(frames->imageAtTime(5.0, 1.0)->size(), QSize(120, 90));

    frames->imageAtTime(3.0, 1.0);
    frames->imageAtTime(7.0, 1.0);
    frames.reset(); // requests in flight find the cache gone
    // Background work gets up to 5 s to end, then its results are delivered while the cache no
    // longer exists. No assertion follows: the test passes if this runs through without a crash.
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
}

} // namespace
