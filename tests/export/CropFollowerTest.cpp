/*
 * Checks the arithmetic that makes a crop window follow a person across a film. Boxes from a
 * detector become one centre per moment, gaps and outliers are smoothed out, the centre becomes a
 * window position from 0 to 1, and that position is written as timed crop commands in pixels. The
 * steps are tested apart with small numbers, and the cascade detector is run on pictures without a
 * person.
 */
#include "common/AppError.h"
#include "export/CascadePersonDetector.h"
#include "export/CropFollower.h"
#include "export/PersonDetector.h"

#include <gtest/gtest.h>

using namespace pelko;
using CropFollower::Sample;

namespace {

TEST(CropFollowerMedian, TakesTheMiddleOrTheUpperMiddleAtTheEnds)
{
    // At index 0 the window shrinks to 0.9, 0.1, 0.5 and at index 4 to 0.5, 0.3, 0.7, and both
    // have the median 0.5.
    const QList<double> five{0.9, 0.1, 0.5, 0.3, 0.7};
    for (int i : {0, 2, 4})
        EXPECT_DOUBLE_EQ(CropFollower::median5(i, five), 0.5) << i;
    // Four neighbours remain here, sorted 0.1, 0.3, 0.7, 0.9. An even count takes the upper
    // middle, not the mean 0.5.
    EXPECT_DOUBLE_EQ(CropFollower::median5(1, {0.1, 0.9, 0.3, 0.7}), 0.7);
}

TEST(CropFollowerSmooth, FillsGapsAndDropsALoneLastValue)
{
    const CropFollower::Detections entries{std::nullopt, Sample{0.5, 0.8}, std::nullopt, Sample{1.5, 0.2}};
    // Once the gaps hold 0.8, the last window is 0.8, 0.8, 0.2, whose median removes the lone 0.2.
    // The fallback 0.3 is not used, because somebody was found.
    const QList<Sample> samples = CropFollower::smooth(entries, 0.5, 0.3);
    ASSERT_EQ(samples.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(samples[i].time, i * 0.5);
        EXPECT_NEAR(samples[i].center, 0.8, 1e-12);
    }
    EXPECT_TRUE(CropFollower::smooth({}, 0.5, 0.4).isEmpty());
    // With no detection at all, each step gets the fallback centre 0.4.
    const QList<Sample> nobody = CropFollower::smooth({std::nullopt, std::nullopt}, 0.5, 0.4);
    EXPECT_EQ(nobody, (QList<Sample>{{0, 0.4}, {0.5, 0.4}}));
}

TEST(CropFollowerCommands, WritesOneLinePerTenthRoundedUp)
{
    // Positions between samples are interpolated and cut down to an even pixel: at 0.20 s the
    // centre is 0.7, and 0.7 × 1314 = 919.8 gives 918. A length of 0.35 s rounds up to four
    // tenths, so the lines run from 0.00 to 0.40.
    EXPECT_EQ(CropFollower::commands({{0, 0.5}, {0.5, 1.0}}, 0.35, 1314),
              QStringLiteral("0.00 crop x 656;\n0.10 crop x 788;\n0.20 crop x 918;\n0.30 crop x 1050;\n"
                             "0.40 crop x 1182;\n"));
    EXPECT_EQ(CropFollower::commands({{0, 0.25}}, 0.2, 1000),
              QStringLiteral("0.00 crop x 250;\n0.10 crop x 250;\n0.20 crop x 250;\n"));
    EXPECT_EQ(CropFollower::commands({}, 3, 1000), QString());
    // Even a length of zero leaves the line for the start.
    EXPECT_EQ(CropFollower::commands({{0, 0.5}}, 0, 1000), QStringLiteral("0.00 crop x 500;\n"));
}

TEST(CropFollowerWindow, CentresThePersonAndClampsAtTheEdges)
{
    // The window is 606 of 1920 pixels wide. The result is its left edge as a share of the free
    // travel: (0.9 − 0.158) / 0.684 is about 1.08, clamped to 1.
    const double share = 606.0 / 1920.0;
    EXPECT_NEAR(CropFollower::windowCenter(0.5, share), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(CropFollower::windowCenter(0.1, share), 0);
    EXPECT_DOUBLE_EQ(CropFollower::windowCenter(0.9, share), 1);
}

TEST(PersonCenter, TakesOnlyTheLargestBoxAndItsConfidence)
{
    EXPECT_EQ(personCenter({}), std::nullopt);
    // The larger box wins although the smaller one is surer; below the threshold: nobody.
    EXPECT_EQ(personCenter({{0.0, 0, 0.2, 0.2, 0.9}, {0.5, 0, 0.4, 0.4, 0.3}}), std::nullopt);
    // The threshold is exclusive: 0.3 was refused above, 0.31 passes. The centre is the left edge
    // plus half the width, 0.5 + 0.2.
    EXPECT_DOUBLE_EQ(*personCenter({{0.0, 0, 0.2, 0.2, 0.9}, {0.5, 0, 0.4, 0.4, 0.31}}), 0.7);
    // The first of equal boxes wins.
    EXPECT_DOUBLE_EQ(*personCenter({{0.1, 0, 0.2, 0.2, 0.5}, {0.6, 0, 0.2, 0.2, 0.9}}), 0.2);
}

TEST(CascadePersonDetector, KeepsOpenCVsDefaultAcceptanceAtTheThreshold)
{
    // Two hits must fall below the 0.3 that personCenter demands and three above it, so a change
    // to either scale has to keep this boundary.
    EXPECT_LT(CascadePersonDetector::confidenceForHits(2), 0.3);
    EXPECT_GT(CascadePersonDetector::confidenceForHits(3), 0.3);
    EXPECT_EQ(CascadePersonDetector::confidenceForHits(0), 0);

    CascadePersonDetector detector;
    // An even grey has no edges for the cascade to find, and an image without pixels must give an
    // empty list too.
    GrayImage flat{320, 240, QByteArray(320 * 240, char(128))};
    EXPECT_TRUE(detector.detect(flat).isEmpty());
    EXPECT_TRUE(detector.detect(GrayImage{}).isEmpty());
    EXPECT_THROW(CascadePersonDetector(QStringLiteral("/nonexistent/cascade.xml")), AppError);
}

} // namespace
