/*
 * Checks the generated cover art and the rules for loaded covers, mostly against numbers worked
 * out by hand. A seed text is hashed, and the hash decides the audio bars and the placeholder
 * colour, so equal seeds must draw alike on every run. The remaining tests cover grain, timecodes,
 * which cover addresses may be fetched, and how a cover is cropped to its frame.
 */
#include "CoverImage.h"
#include "RisoArt.h"
#include "ThumbnailLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace pelko {
namespace {

// The hash starts at 5381 and for each character multiplies by 33 and adds its code: "a" gives
// 177573 + 97 = 177670.
TEST(RisoArt, SeedHashWrapsAndTheEmptySeedIs5381)
{
    EXPECT_EQ(RisoArt::seedHash(QString()), 5381);
    EXPECT_EQ(RisoArt::seedHash(QStringLiteral("a")), 5381 * 33 + 97);
    // Scalars, not UTF-16 units: an emoji counts once.
    EXPECT_EQ(RisoArt::seedHash(QStringLiteral("😀")), 5381 * 33 + 0x1F600);
    const QString longSeed(200, QLatin1Char('z')); // wraps many times, no overflow trap
    EXPECT_EQ(RisoArt::seedHash(longSeed), RisoArt::seedHash(longSeed));
}

TEST(RisoArt, AudioLevelsAreStableAndHumpShaped)
{
    for (const char *seed : {"", "夜航", "Interview #3", "a very long title of a radio programme"}) {
        const auto levels = RisoArt::audioLevels(QString::fromUtf8(seed));
        EXPECT_EQ(levels, RisoArt::audioLevels(QString::fromUtf8(seed)));
        EXPECT_GE(levels[3], 0.4) << seed;
        EXPECT_LE(levels[3], 1.0) << seed;
        // The bars' levels lie under a sine arch. The middle bar has the full range of 0.4 to 1,
        // while the two end bars are scaled by sin(π/8) ≈ 0.383 and so lie between about 0.153 and
        // 0.383. The 1e-12 allows for rounding.
        const double outer = std::sin(std::numbers::pi / 8);
        for (const double edge : {levels[0], levels[6]}) {
            EXPECT_GE(edge, 0.4 * outer - 1e-12) << seed;
            EXPECT_LE(edge, outer + 1e-12) << seed;
        }
        EXPECT_NEAR(RisoArt::audioBar(3, levels[3]).height(), 10 + 56 * levels[3], 1e-9);
    }
    // "a" hashes to 177670, "b" to 177671 and "c" to 177672. With the lowest bit set, a and b both
    // become 177671, while c becomes 177673.
    EXPECT_NE(RisoArt::audioLevels(QStringLiteral("a")), RisoArt::audioLevels(QStringLiteral("c")));
    // Setting the lowest bit makes seeds whose hashes differ only there draw alike.
    EXPECT_EQ(RisoArt::audioLevels(QStringLiteral("a")), RisoArt::audioLevels(QStringLiteral("b")));
    // A level of 0.5 gives a height of 10 + 56 × 0.5 = 38, centred on y = 90, so the bar runs from
    // 71 to 109.
    EXPECT_EQ(RisoArt::audioBar(0, 0.5), QRectF(133, 90 - 19, 4, 38));
    EXPECT_EQ(RisoArt::audioBar(6, 0.5).right(), 185);
}

// The 320 × 180 grid is scaled by the larger of the two ratios and then centred. For 180 × 180
// that is 1, with dx = (180 - 320) / 2 = -70; for 640 × 180 it is 2, with dy = (180 - 360) / 2 =
// -90.
TEST(RisoArt, TheAudioGridCoversTheAreaCentred)
{
    const auto exact = RisoArt::audioGridPlacement(320, 180);
    EXPECT_DOUBLE_EQ(exact.scale, 1);
    EXPECT_DOUBLE_EQ(exact.dx, 0);
    const auto square = RisoArt::audioGridPlacement(180, 180);
    EXPECT_DOUBLE_EQ(square.scale, 1);
    EXPECT_DOUBLE_EQ(square.dx, -70); // 70 grid units cut off each side; the bars stay inside
    const auto wide = RisoArt::audioGridPlacement(640, 180);
    EXPECT_DOUBLE_EQ(wide.scale, 2);
    EXPECT_DOUBLE_EQ(wide.dy, -90);
}

struct GrainCase {
    double width;
    double height;
    int specks;
};
class GrainCount : public ::testing::TestWithParam<GrainCase> {};
TEST_P(GrainCount, ScalesWithTheAreaUpTo12000)
{
    const GrainCase &c = GetParam();
    EXPECT_EQ(RisoArt::grainCount(c.width, c.height), c.specks);
    EXPECT_EQ(RisoArt::grainSpecks(c.width, c.height).size(), c.specks);
}
// The count is proportional to the area, with 1400 specks for 268 × 151, so half the width gives
// 700. 5000 × 5000 would give about 865,000 and is capped. Tiny, empty and negative areas give
// none, and the list of specks must have the same length as the count.
INSTANTIATE_TEST_SUITE_P(Areas, GrainCount, ::testing::Values(
    GrainCase{268, 151, 1400}, GrainCase{0, 151, 0}, GrainCase{1, 1, 0}, GrainCase{134, 151, 700},
    GrainCase{5000, 5000, 12000}, GrainCase{-3, 10, 0}));

TEST(RisoArt, GrainIsTheSameEveryTimeAndInsideItsArea)
{
    const auto first = RisoArt::grainSpecks(268, 151);
    const auto again = RisoArt::grainSpecks(268, 151);
    // This must stop the test on a mismatch, because the loop indexes both lists by the first
    // one's size.
    ASSERT_EQ(first.size(), again.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].topLeft, again[i].topLeft);
        // Every third speck is dark, beginning with the first.
        EXPECT_EQ(first[i].dark, i % 3 == 0);
        EXPECT_TRUE(QRectF(0, 0, 268, 151).contains(first[i].topLeft));
    }
}

struct TimecodeCase {
    double seconds;
    const char *text;
};
class Timecode : public ::testing::TestWithParam<TimecodeCase> {};
TEST_P(Timecode, AtTwentyFourFramesASecond)
{
    EXPECT_EQ(RisoArt::timecode(GetParam().seconds), QString::fromLatin1(GetParam().text)) << GetParam().seconds;
}
// Frames are cut off, not rounded: 0.99 s × 24 = 23.76 stays at frame 23 and does not roll into
// the next second. One twenty-fourth of a second must still reach frame 1. Hours may grow past two
// digits. Negative, NaN and infinite times read as zero; converting the last two to an integer is
// undefined in C++.
INSTANTIATE_TEST_SUITE_P(Times, Timecode, ::testing::Values(
    TimecodeCase{3661.5, "01:01:01:12"}, TimecodeCase{59.99, "00:00:59:23"}, TimecodeCase{0, "00:00:00:00"},
    TimecodeCase{1.0 / 24, "00:00:00:01"}, TimecodeCase{360000, "100:00:00:00"}, TimecodeCase{-5, "00:00:00:00"},
    TimecodeCase{std::numeric_limits<double>::quiet_NaN(), "00:00:00:00"},
    TimecodeCase{std::numeric_limits<double>::infinity(), "00:00:00:00"}));

TEST(ThumbnailLoader, PlaceholderColourComesFromTheSeed)
{
    // The index is the seed's hash modulo 6; for the empty seed 5381 % 6 = 5.
    EXPECT_EQ(ThumbnailLoader::placeholderIndex(QString()), 5);
    EXPECT_EQ(ThumbnailLoader::placeholderColor(QString()), QColor::fromRgbF(0.21f, 0.14f, 0.13f));
    EXPECT_EQ(ThumbnailLoader::placeholderIndex(QStringLiteral("a")), (5381 * 33 + 97) % 6);
    const QString seed = QStringLiteral("夜航");
    EXPECT_EQ(ThumbnailLoader::placeholderColor(seed), ThumbnailLoader::placeholderColor(seed));
    // A long seed whose hash is negative still gives an index in range.
    for (int n = 1; n < 60; ++n) {
        // In C++ the remainder takes the sign of the dividend, so a negative hash used directly
        // could give -5 to -1 and index outside the colours.
        const int index = ThumbnailLoader::placeholderIndex(QString(n, QChar(0x9F98)));
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 6);
    }
}

TEST(ThumbnailLoader, OnlyHttpAndHttpsCoversAreFetched)
{
    // The scheme is matched whatever its case, since QUrl lowers it, but http or https alone is
    // not enough: an address without a host is refused too.
    EXPECT_TRUE(ThumbnailLoader::isFetchable(QUrl(QStringLiteral("https://i.example.com/a.jpg"))));
    EXPECT_TRUE(ThumbnailLoader::isFetchable(QUrl(QStringLiteral("HTTP://i.example.com/a.jpg"))));
    for (const char *url : {"file:///etc/passwd", "ftp://example.com/a.jpg", "data:image/png;base64,AAAA",
                            "qrc:/Pelko/Ui/icons/xmark.svg", "javascript:alert(1)", "", "https:///nohost.jpg"})
        EXPECT_FALSE(ThumbnailLoader::isFetchable(QUrl(QString::fromLatin1(url)))) << url;
}

TEST(CoverImage, FillsTheFrameWithACentredCrop)
{
    // The result is the largest part of the image with the frame's proportions. For 400 × 200 in a
    // square frame that is 200 × 200, starting at (400 - 200) / 2 = 100. An image without size
    // gives an empty rectangle.
    EXPECT_EQ(CoverImage::fillSourceRect({400, 200}, {100, 100}), QRectF(100, 0, 200, 200));
    EXPECT_EQ(CoverImage::fillSourceRect({200, 400}, {200, 100}), QRectF(0, 150, 200, 100));
    EXPECT_EQ(CoverImage::fillSourceRect({0, 0}, {100, 100}), QRectF());
}

} // namespace
} // namespace pelko
