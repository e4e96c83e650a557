/*
 * Checks the small formatters behind displayed text: playback times, byte counts, shortened home
 * paths and trimmed input. They are plain functions without shared state, so the tests can run in
 * any order.
 */
#include "common/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pelko;

struct TimeCase {
    double seconds;
    const char *text;
};
void PrintTo(const TimeCase &c, std::ostream *os) { *os << c.seconds << " -> " << c.text; }
class PlaybackTimeFormat : public ::testing::TestWithParam<TimeCase> {};

TEST_P(PlaybackTimeFormat, FormatsAsShown)
{
    const auto &c = GetParam();
    EXPECT_EQ(formatPlaybackTime(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

// The time is rounded to whole seconds before it is split, so 59.5 gives 1:00 and never 0:60, and
// 3599.5 moves on to the hour form. 45296 is 12 x 3600 + 34 x 60 + 56. Negative zero is not below
// zero and reads 0:00, while -0.001 is refused although it would round to zero.
INSTANTIATE_TEST_SUITE_P(MinutesAndHours, PlaybackTimeFormat, ::testing::Values(
    TimeCase{0.0, "0:00"},
    TimeCase{-0.0, "0:00"},
    TimeCase{5, "0:05"},
    TimeCase{59.49, "0:59"},
    TimeCase{59.5, "1:00"},
    TimeCase{599, "9:59"},
    TimeCase{3599.4, "59:59"},
    TimeCase{3599.5, "1:00:00"},
    TimeCase{36000, "10:00:00"},
    TimeCase{45296, "12:34:56"},
    TimeCase{360000, "100:00:00"},
    TimeCase{-0.001, "--:--"},
    TimeCase{std::numeric_limits<double>::quiet_NaN(), "--:--"},
    TimeCase{std::numeric_limits<double>::infinity(), "--:--"},
    TimeCase{-std::numeric_limits<double>::infinity(), "--:--"}));

TEST(PlaybackTimeFormat, HugeFiniteTimesDoNotOverflow)
{
    // Far beyond any 64-bit integer, where a direct conversion would be undefined behaviour in
    // C++. The exact text is left open.
    EXPECT_FALSE(formatPlaybackTime(1e300).isEmpty());
}

TEST(ByteCountFormat, UsesDecimalUnits)
{
    EXPECT_EQ(formatByteCount(0), "0 字节");
    EXPECT_EQ(formatByteCount(999), "999 字节");
    EXPECT_EQ(formatByteCount(1000), "1 KB");
    // Units step by 1000, not 1024, and a zero fraction is left off: 2 GB, not 2.0 GB.
    EXPECT_EQ(formatByteCount(1500000), "1.5 MB");
    EXPECT_EQ(formatByteCount(2000000000), "2 GB");
}

TEST(AbbreviateHomePath, OnlyTheHomeFolderAndBelow)
{
    EXPECT_EQ(abbreviateHomePath("/home/ann", "/home/ann"), "~");
    EXPECT_EQ(abbreviateHomePath("/home/ann/Movies/a.mp4", "/home/ann"), "~/Movies/a.mp4");
    // A matching prefix is not enough; the home path must end at a slash, or "anna" would become
    // "~a".
    EXPECT_EQ(abbreviateHomePath("/home/anna/x", "/home/ann"), "/home/anna/x");
    EXPECT_EQ(abbreviateHomePath("/srv/films", "/home/ann"), "/srv/films");
    EXPECT_EQ(abbreviateHomePath("/home/ann/x", "/home/ann/"), "~/x");
}

TEST(TrimmedOrNil, BlankIsAbsentAndInnerSpaceStays)
{
    EXPECT_FALSE(trimmedOrNil(" \n\t ").has_value());
    EXPECT_FALSE(trimmedOrNil("").has_value());
    EXPECT_EQ(trimmedOrNil(" word ").value(), "word");
    // U+3000 is the full-width space of Chinese text; it is trimmed like an ordinary one.
    EXPECT_EQ(trimmedOrNil("\u3000two words\n").value(), "two words");
}
