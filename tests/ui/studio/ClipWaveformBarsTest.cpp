/*
 * Checks the bars drawn for a stretch of audio peaks: where they stand, how high they are and
 * which values they read. Peaks come 50 to the second, so a time range picks values by index, and
 * bars() lays the result out in a frame.
 */
#include "ClipWaveformBars.h"

#include <gtest/gtest.h>

#include <limits>

namespace pelko {
namespace {

// Rises from 0 to 0.98 and starts over every 50 values, so one second holds a full rise.
QList<float> ramp(int count)
{
    QList<float> values;
    for (int i = 0; i < count; ++i)
        values.append(float(i % 50) / 50.0f);
    return values;
}

TEST(ClipWaveformBars, BarsStandOnAFourPointPitchCentredInTheFrame)
{
    const QList<QRectF> bars = ClipWaveformBars::bars(ramp(500), 0, 1, QSizeF(64, 36));
    ASSERT_EQ(bars.size(), 14);
    // Fourteen bars of 2 points at a pitch of 4 take 14 × 4 - 2 = 54 points; the remaining 10 are
    // split, giving 5 to 59.
    EXPECT_DOUBLE_EQ(bars.first().x(), 5);
    EXPECT_DOUBLE_EQ(bars.last().right(), 59);
    double tallest = 0;
    for (const QRectF &bar : bars) {
        EXPECT_DOUBLE_EQ(bar.width(), 2);
        EXPECT_GE(bar.height(), 4);
        EXPECT_DOUBLE_EQ(bar.center().y(), 18);
        tallest = std::max(tallest, bar.height());
    }
    EXPECT_DOUBLE_EQ(tallest, 30) << "the tallest bar is H - 6";
}

TEST(ClipWaveformBars, EdgesOfTheRange)
{
    struct Case {
        const char *name;
        QList<float> peaks;
        double start, end;
        int bars;           // drawn
        int lowBars;        // of them at the 4 pt floor
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the second row 100 values last 2 seconds of a 4-second range, so 7 of 14 bars fall to the
    // floor. Missing peaks still draw a flat row, while an unusable range draws nothing.
    const QList<Case> cases = {
        {"all silent", QList<float>(500, 0.0f), 0, 10, 14, 14},
        {"past the last value", QList<float>(100, 0.8f), 0, 4, 14, 7},
        {"empty range", ramp(500), 3, 3, 0, 0},
        {"reversed range", ramp(500), 5, 3, 0, 0},
        {"not a number", ramp(500), nan, 3, 0, 0},
        {"no peaks", {}, 0, 3, 14, 14},
    };
    for (const Case &c : cases) {
        const QList<QRectF> bars = ClipWaveformBars::bars(c.peaks, c.start, c.end, QSizeF(64, 36));
        EXPECT_EQ(bars.size(), c.bars) << c.name;
        EXPECT_EQ(std::count_if(bars.cbegin(), bars.cend(), [](const QRectF &b) { return b.height() == 4; }), c.lowBars)
            << c.name;
    }
}

TEST(ClipWaveformBars, AWindowNarrowerThanOneValueStillReadsOne)
{
    QList<float> peaks(100, 0.0f);
    peaks[50] = 1; // 1.00 s … 1.02 s
    // The range is half a value wide, so all 14 bars read index 50.
    const QList<float> values = ClipWaveformBars::values(peaks, 1.0, 1.01);
    ASSERT_EQ(values.size(), 14);
    for (float v : values)
        EXPECT_FLOAT_EQ(v, 1);
}

} // namespace
} // namespace pelko
