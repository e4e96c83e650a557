/*
 * Pins down how subtitle text is parsed, timed, written, cleaned and read from disk. Parsing is
 * lenient, dropping blocks it cannot read, while reading a file throws on a missing file or bad
 * UTF-8. Cue numbers are given by position at each stage, so the ids passed in do not survive.
 * Writing and parsing are also run back to back to show what a round trip changes.
 */
#include "model/SRTCodec.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QLocale>

#include "ModelPrinters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

using namespace pelko;

namespace {

// Gives a braced list a type and wraps it in parentheses, because the preprocessor would split
// bare braces at their commas inside an EXPECT macro.
QList<SubtitleCue> cues(std::initializer_list<SubtitleCue> list) { return QList<SubtitleCue>(list); }

} // namespace

TEST(SRTCodecParse, LineEndsOfEveryKindParseAlike)
{
    const QString unix = "1\n00:00:01,000 --> 00:00:02,000\nHello\nthere\n\n2\n00:00:03,000 --> 00:00:04,000\nBye\n";
    const QList<SubtitleCue> expected{{1, 1, 2, "Hello\nthere"}, {2, 3, 4, "Bye"}};
    EXPECT_EQ(SRTCodec::parse(unix), expected);
    // QString::replace edits in place, so each variant starts from a fresh copy of the text.
    EXPECT_EQ(SRTCodec::parse(QString(unix).replace("\n", "\r\n")), expected);
    EXPECT_EQ(SRTCodec::parse(QString(unix).replace("\n", "\r")), expected);
}

TEST(SRTCodecParse, SkipsWhatItCannotReadAndNumbersByPosition)
{
    const QString text =
        "5\n00:00:01,000 --> 00:00:02,000\n\n\nA\n\n"       // empty text: skipped, a blank line ends the block
        "stray\n9\n00:00:03,000 --> 00:00:04,000\n B \n\n"  // extra lines before the timing line
        "00:00:05,000 --> 00:00:06,000 --> x\nC\n\n"       // two arrows
        "12\n00:00:07,000 --> abc\nD\n\n"                  // unreadable end
        "00:00:08,000 --> 00:00:09,000\n\nE\n"             // no number; text after blank line is its own block
        "\n\n\n14\n00:00:10,000 --> 00:00:11,000 X1:40\nF\n\n";
    // The blocks numbered 9 and 14 come back as 1 and 2. The text " B " is trimmed, and the X1:40
    // after the end time is ignored.
    const QList<SubtitleCue> expected{{1, 3, 4, "B"}, {2, 10, 11, "F"}};
    EXPECT_EQ(SRTCodec::parse(text), expected);
}

TEST(SRTCodecParse, ABlankLineHoldingASpaceDoesNotSplitBlocks)
{
    // The line between the blocks holds one space, so it is not empty and the first block runs on:
    // the second number and timing line become text of the first cue.
    const QString text = "1\n00:00:01,000 --> 00:00:02,000\nA\n \n2\n00:00:03,000 --> 00:00:04,000\nB\n";
    const auto parsed = SRTCodec::parse(text);
    // A fatal check, since indexing an empty list on the next line would be out of range.
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed[0].text, "A\n \n2\n00:00:03,000 --> 00:00:04,000\nB");
}

struct TimeCase {
    const char *text;
    std::optional<double> seconds;
};

void PrintTo(const TimeCase &c, std::ostream *out) { *out << '"' << c.text << '"'; }

class SRTCodecTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(SRTCodecTime, ParsesOrRejects)
{
    EXPECT_EQ(SRTCodec::parseTime(QString::fromUtf8(GetParam().text)), GetParam().seconds) << GetParam().text;
}

// A time has two or three fields, so "1:30" is 90 seconds while "5" and "1:2:3:4" are refused.
// Either a comma or a dot marks the fraction, and words after the time are ignored. Size is
// limited after the fields are combined: 2600000000000 hours make 9.36e15 seconds, which is
// refused like 9.1e15, while 8e15 passes. The long run of nines gives 8.0 because no double lies
// closer.
INSTANTIATE_TEST_SUITE_P(Forms, SRTCodecTime, ::testing::Values(
    TimeCase{"00:00:01,000", 1.0},
    TimeCase{"\t 01:02:03,250 ", 3723.25},
    TimeCase{"00:00:01.5", 1.5},
    TimeCase{"1:30", 90.0},
    TimeCase{"01:02", 62.0},
    TimeCase{"00:00:01,000 X1:40 Y1:50", 1.0},
    TimeCase{"5", std::nullopt},
    TimeCase{"1:2:3:4", std::nullopt},
    TimeCase{"", std::nullopt},
    TimeCase{"   ", std::nullopt},
    TimeCase{"00:ab:01", std::nullopt},
    TimeCase{"00:00:inf", std::nullopt},
    TimeCase{"nan:00", std::nullopt},
    TimeCase{"00:1e300", std::nullopt},
    TimeCase{"00:00:9.1e15", std::nullopt},
    TimeCase{"00:00:8e15", 8e15},
    TimeCase{"2600000000000:00:00", std::nullopt},
    TimeCase{"00:1e3", 1000.0},
    TimeCase{"0:0:0.1", 0.1},
    TimeCase{"00:00:07,999999999999999999", 8.0},
    TimeCase{"00:00:01.", 1.0},
    TimeCase{"00:00:.5", 0.5},
    TimeCase{"+00:01", 1.0},
    TimeCase{"00:00:01,2,3", std::nullopt}));

TEST(SRTCodecTime, ParsesTheSameUnderACommaDecimalLocale)
{
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string the pointer refers
    // to.
    const std::string saved = previous ? previous : "C";
    // The C library's locale when one is installed; Qt's default locale always.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German));
    // These checks are non-fatal on purpose of order: an ASSERT would return before the locales
    // are put back below.
    EXPECT_EQ(SRTCodec::parseTime("00:00:01.5"), 1.5);
    EXPECT_EQ(SRTCodec::parseTime("00:00:01,5"), 1.5);
    EXPECT_EQ(SRTCodec::formatTime(1.5), "00:00:01,500");
    // Both locales are process-wide, so leaving them German or French would change number handling
    // in tests that run later.
    std::setlocale(LC_NUMERIC, saved.c_str());
    QLocale::setDefault(QLocale::c());
}

TEST(SRTCodecTime, FormatsWholeMillisecondsRoundingHalvesUp)
{
    EXPECT_EQ(SRTCodec::formatTime(3661.5), "01:01:01,500");
    // 0.0625 s is exactly 62.5 ms in binary, a true half, so it shows the rounding direction
    // without floating-point noise.
    EXPECT_EQ(SRTCodec::formatTime(0.0625), "00:00:00,063");
    // Negative and NaN times are both written as zero.
    EXPECT_EQ(SRTCodec::formatTime(-3), "00:00:00,000");
    EXPECT_EQ(SRTCodec::formatTime(std::numeric_limits<double>::quiet_NaN()), "00:00:00,000");
    // Hours are padded to two digits but may grow past them.
    EXPECT_EQ(SRTCodec::formatTime(360000), "100:00:00,000");
    // An infinite time is written as the largest readable one and reads back.
    const QString infinite = SRTCodec::formatTime(std::numeric_limits<double>::infinity());
    EXPECT_EQ(SRTCodec::parseTime(infinite), SRTCodec::maximumTime);
}

TEST(SRTCodecWrite, WritesNumberedBlocksWithOneBlankLineBetween)
{
    // The cue's own id 7 is ignored and the block is numbered 1; below, two cues sharing id 1
    // become 1 and 2.
    EXPECT_EQ(SRTCodec::write(cues({{7, 1, 2.5, "Hi"}})), "1\n00:00:01,000 --> 00:00:02,500\nHi\n");
    EXPECT_EQ(SRTCodec::write(cues({{1, 1, 2, "A"}, {1, 3, 4, "B\nC"}})),
              "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n00:00:03,000 --> 00:00:04,000\nB\nC\n");
    EXPECT_EQ(SRTCodec::write({}), "");
}

TEST(SRTCodecWrite, RoundTripsCuesAndCollapsesBlankLinesInsideText)
{
    // Times are stored in whole milliseconds, so 0.0004 reads back as 0 and 1.2345 as 1.235. Blank
    // lines within a text are collapsed because an empty line would end the block on reading and
    // lose what follows.
    const QList<SubtitleCue> written{{3, 0.0004, 1.2345, "one"}, {9, 61, 62.5, "two\nlines"},
                                     {4, 3600, 3700, "blank\n\n\nbetween"}, {5, 4000, 4001, "\r\nedges\r\n\r\n"}};
    const QList<SubtitleCue> expected{{1, 0, 1.235, "one"}, {2, 61, 62.5, "two\nlines"},
                                      {3, 3600, 3700, "blank\nbetween"}, {4, 4000, 4001, "edges"}};
    EXPECT_EQ(SRTCodec::parse(SRTCodec::write(written)), expected);
    // An empty cue still disappears on reading.
    EXPECT_TRUE(SRTCodec::parse(SRTCodec::write(cues({{1, 1, 2, ""}}))).isEmpty());
}

TEST(SRTCodecClean, StripsMarkupDecodesOnceAndRenumbers)
{
    // The tag and the brace code vanish and each entity is decoded once, so &amp;amp; becomes
    // &amp; and not a bare ampersand. The second cue has no text left and is dropped, which moves
    // the third to number 2.
    const auto cleaned = SRTCodec::clean(cues({{1, 0, 1, "<i>Hello</i> {\\an8}world&nbsp;&amp;amp;"},
                                               {2, 1, 2, "<br>"},
                                               {3, 2, 3, "  next  "}}));
    const QList<SubtitleCue> expected{{1, 0, 1, "Hello world &amp;"}, {2, 2, 3, "next"}};
    EXPECT_EQ(cleaned, expected);
}

TEST(SRTCodecFile, ReadsUtf8FilesAndRefusesOthers)
{
    const QString folder = test::TestEnvironment::makeFolder("srt");
    QFile good(folder + "/good.srt");
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(QString("1\n00:00:01,000 --> 00:00:02,000\n你好\n").toUtf8());
    // Closing flushes the buffered bytes, so that parseFile sees the whole file.
    good.close();
    EXPECT_EQ(SRTCodec::parseFile(good.fileName()), cues({{1, 1, 2, "你好"}}));

    QFile bad(folder + "/bad.srt");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The bytes FF and FE never occur in UTF-8, so this file cannot be decoded.
    bad.write("1\n00:00:01,000 --> 00:00:02,000\n\xff\xfe\n");
    bad.close();
    EXPECT_THROW(SRTCodec::parseFile(bad.fileName()), SubtitleFileError);
    EXPECT_THROW(SRTCodec::parseFile(folder + "/missing.srt"), SubtitleFileError);
}
