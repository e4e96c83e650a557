/*
 * Checks how sound becomes a row of loudness peaks, fifty a second, at three levels. Plain sample
 * arrays go through the reducer, media files made for the test go through AudioPeaks::read, and a
 * StudioModel loads peaks in the background. The media tests also cover files that cannot be read
 * to their end, reading in several stretches at once, and cancelling. Several expectations are
 * time limits of a second, there to show that a long read really stops early.
 */
#include "StudioFixture.h"

#include "studio/AudioPeaks.h"

#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pelko;
using pelko::test::MediaFixtures;
using pelko::test::Studio;

namespace {

// Runs samples through a reducer the way a decoder would, in pieces that ignore window borders,
// and returns the finished peaks. With no samples the loop is skipped and finish() is called on a
// reducer that was never fed.
AudioPeaks reduced(const std::vector<float> &samples)
{
    AudioPeaks::Reducer reducer;
    // Fed in uneven pieces: windows run across them.
    std::size_t at = 0;
    // For 1000 samples the pieces are 7, 22, 67, 202 and 607, then the 95 that remain. The + 1
    // keeps a piece from becoming 0, which would loop forever.
    for (std::size_t piece = 7; at < samples.size(); piece = piece * 3 % 997 + 1) {
        const std::size_t n = std::min(piece, samples.size() - at);
        reducer.feed(samples.data() + at, n);
        at += n;
    }
    return reducer.finish();
}

TEST(AudioPeaksReduction, WindowsOfOneHundredSixtyAndAShorterLast)
{
    // 1000 samples make six full windows of 160 and a last one of 40, so seven values. The loudest
    // magnitude is 0.5, taken from a negative sample, and everything is divided by it: 0.25
    // becomes 0.5 and 0.1 becomes 0.2.
    std::vector<float> samples(1000, 0.0f);
    samples[5] = -0.5f;   // window 0
    samples[170] = 0.25f; // window 1
    samples[999] = 0.1f;  // the last window of 40
    const AudioPeaks peaks = reduced(samples);
    ASSERT_EQ(peaks.values.size(), 7);
    EXPECT_EQ(peaks.values[0], 1.0f);
    EXPECT_EQ(peaks.values[1], 0.5f);
    EXPECT_EQ(peaks.values[2], 0.0f);
    EXPECT_EQ(peaks.values[6], 0.2f);
}

TEST(AudioPeaksReduction, CapsNormalisesAndIgnoresNotANumber)
{
    // Two windows. The 3.0 is capped to 1 before normalising, so the second window stays at 0.5;
    // dividing by an uncapped 3 would give about 0.17. The NaN next to it must not spoil the
    // maximum of its window.
    std::vector<float> loud(320, 0.0f);
    loud[0] = 3.0f;
    loud[1] = std::numeric_limits<float>::quiet_NaN();
    loud[200] = 0.5f;
    EXPECT_EQ(reduced(loud).values, (QList<float>{1.0f, 0.5f}));

    // If this were normalised, the result would be 1 and 0.5. Near silence is left as it is, so
    // that faint noise does not look like loud sound.
    std::vector<float> quiet(320, 0.0f);
    quiet[0] = 0.01f;
    quiet[200] = 0.005f;
    EXPECT_EQ(reduced(quiet).values, (QList<float>{0.01f, 0.005f})) << "at exactly 0.01 nothing is normalised";

    EXPECT_TRUE(reduced({}).values.isEmpty());
}

QString sineThenSilence()
{
    return MediaFixtures::make(QStringLiteral("sine-2s-silence-1s-8k.wav"),
                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("sine=frequency=440:sample_rate=8000:duration=2,apad=pad_dur=1"),
                                QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
}

TEST(AudioPeaksMedia, EightKilohertzWaveOfSineThenSilence)
{
    const std::optional<AudioPeaks> peaks = AudioPeaks::read(sineThenSilence(), {});
    ASSERT_TRUE(peaks);
    // Three seconds at fifty values a second. At 8000 Hz a window of 160 samples lasts 20 ms.
    ASSERT_EQ(peaks->values.size(), 150);
    EXPECT_EQ(*std::max_element(peaks->values.cbegin(), peaks->values.cend()), 1.0f);
    // The sine ends at 2 s, which is value 100. The values right at the edges (0, 99 and 100) are
    // left unchecked. A window holds almost nine waves of 440 Hz, so it always includes a crest.
    for (qsizetype i = 101; i < 150; ++i)
        EXPECT_LT(peaks->values[i], 0.01f) << i;
    for (qsizetype i = 1; i < 99; ++i)
        EXPECT_GT(peaks->values[i], 0.9f) << i;
}

TEST(AudioPeaksMedia, UnreadableFilesGiveNone)
{
    // Cut in the middle: without its index at the end, the file does not open.
    const QString whole = MediaFixtures::path(MediaFixtures::Kind::LongVideo);
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const QString cut = test::TestEnvironment::root() + QStringLiteral("/cut.mp4");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
    // Closing writes out what QFile still buffers; the read below opens the same path on its own.
    out.close();
    EXPECT_FALSE(AudioPeaks::read(cut, {}));

    // With its index in front, the sound simply stops short of the track's length.
    const QString fastStart = MediaFixtures::make(QStringLiteral("long-faststart.mp4"),
        {QStringLiteral("-i"), whole, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-movflags"),
         QStringLiteral("+faststart")});
    QFile front(fastStart);
    ASSERT_TRUE(front.open(QIODevice::ReadOnly));
    const QByteArray frontBytes = front.readAll();
    const QString cutFront = test::TestEnvironment::root() + QStringLiteral("/cut-faststart.mp4");
    QFile outFront(cutFront);
    ASSERT_TRUE(outFront.open(QIODevice::WriteOnly));
    outFront.write(frontBytes.left(frontBytes.size() / 2));
    outFront.close();
    // The control for the next check: the remuxed file is readable when whole, so the failure
    // after it comes from the cut and not from the remuxing.
    EXPECT_TRUE(AudioPeaks::read(fastStart, {})) << "the whole file reads";
    // This file opens and yields sound for a while. A read that ends early must give nothing, not
    // half a row of peaks.
    EXPECT_FALSE(AudioPeaks::read(cutFront, {}));

    EXPECT_FALSE(AudioPeaks::read(MediaFixtures::path(MediaFixtures::Kind::SilentVideo), {}));
    EXPECT_FALSE(AudioPeaks::read(QStringLiteral("/nonexistent/film.mp4"), {}));
}

// Three minutes of half-second bursts whose loudness rises evenly, read in stretches at once:
// the stretches must join without a gap, a repeat or a step.
TEST(AudioPeaksMedia, StretchesJoinSeamlessly)
{
    // The expression is a 440 Hz tone whose loudness climbs from 0.2 to 1 over the 180 seconds,
    // switched on for the first half of every second. The commas inside mod() and lt() are escaped
    // because the filter syntax would otherwise split there.
    const QString bursts = MediaFixtures::make(QStringLiteral("rising-bursts-3min.m4a"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("aevalsrc=sin(2*PI*440*t)*(0.2+0.8*t/180)*lt(mod(t\\,1)\\,0.5):s=22050:d=180"),
         QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-aac_coder"), QStringLiteral("fast"), QStringLiteral("-b:a"), QStringLiteral("96k")});
    // The last argument is 1 for the reference and 4 for the read in stretches; the two results
    // are then compared value by value.
    const std::optional<AudioPeaks> whole = AudioPeaks::read(bursts, {}, {}, 1);
    const std::optional<AudioPeaks> stretched = AudioPeaks::read(bursts, {}, {}, 4);
    ASSERT_TRUE(whole && stretched);
    // 180 seconds at fifty values make 9000. The slack allows for AAC, which codes sound in whole
    // frames and need not end exactly at the requested length.
    ASSERT_NEAR(double(whole->values.size()), 9000, 3);
    ASSERT_EQ(stretched->values.size(), whole->values.size());
    for (qsizetype i = 0; i < whole->values.size(); ++i) {
        ASSERT_NEAR(stretched->values[i], whole->values[i], 0.003) << i;
        // Fifty values are one second: phases 0 to 24 lie in the burst and 25 to 49 in the pause.
        // The phases close to a switch are skipped, since coding smears the edge. The quietest
        // burst is about 0.2 of the loudest, hence the bound of 0.15.
        const qsizetype phase = i % 50;
        if (phase >= 3 && phase <= 22)
            ASSERT_GT(stretched->values[i], 0.15) << i;
        else if (phase >= 28 && phase <= 47)
            ASSERT_LT(stretched->values[i], 0.02) << i;
    }
}

QString tenMinuteFilm()
{
    // Long in time but cheap to make: one tiny grey picture a second. The length matters, because
    // the tests need a read that is still going when they stop it.
    return MediaFixtures::make(QStringLiteral("ten-minutes.mp4"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=gray:s=64x36:r=1:d=600"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=300:sample_rate=22050:duration=600"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-aac_coder"), QStringLiteral("fast"),
         QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-b:a"), QStringLiteral("32k"), QStringLiteral("-shortest")});
}

TEST(AudioPeaksMedia, ACancelledReadStopsAndGivesNone)
{
    const QString film = tenMinuteFilm();
    CancelSource source;
    int reports = 0;
    QElapsedTimer clock;
    clock.start();
    // Cancels from inside the progress callback, so the read is certainly under way. Further
    // reports may still arrive before the read notices, which is why the count below is only
    // checked from below.
    const std::optional<AudioPeaks> peaks = AudioPeaks::read(film, source.token(), [&](double) {
        if (++reports == 1)
            source.cancel();
    });
    EXPECT_FALSE(peaks);
    EXPECT_GE(reports, 1);
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(AudioPeaksMedia, TheModelLoadsOnceAndItsEndStopsTheRead)
{
    Studio studio;
    studio.item->setLinkedVideoPath(sineThenSilence());
    QSignalSpy changed(studio.model.get(), &StudioModel::peaksChanged);
    studio.model->loadPeaks();
    // Asked again while the first load has not reported yet. This must not start a second read,
    // which the signal count of 1 checks further down.
    studio.model->loadPeaks();
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_TRUE(studio.model->peaks());
    EXPECT_EQ(studio.model->peaks()->values.size(), 150);
    studio.model->loadPeaks();
    // Delivers whatever a wrongly started third load might already have queued, before the count
    // is taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);

    Studio longFilm;
    longFilm.item->setLinkedVideoPath(tenMinuteFilm());
    longFilm.model->loadPeaks();
    QElapsedTimer clock;
    clock.start();
    // Destroys the model while its load may still be running on the thread pool. The worker must
    // notice and end instead of reading all ten minutes.
    longFilm.model.reset();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(1000)) << "the worker ends within a second";
    EXPECT_LT(clock.elapsed(), 1000);
    // Runs events still queued by the worker after the model has gone; handling them must not
    // touch the destroyed model.
    QCoreApplication::processEvents();
}

} // namespace
