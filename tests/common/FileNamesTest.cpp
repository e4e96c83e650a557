/*
 * Checks how any title is turned into a usable file name: a table covers replaced characters and
 * the "untitled" fallback, and separate tests cover the two length limits, 120 characters and 200
 * UTF-8 bytes.
 */
#include "common/FileNames.h"

#include <gtest/gtest.h>

using namespace pelko;

struct NameCase {
    const char *title;
    const char *name;
};
// GoogleTest finds this by argument type and prints the pair instead of raw bytes when a case
// fails.
void PrintTo(const NameCase &c, std::ostream *os) { *os << '"' << c.title << "\" -> \"" << c.name << '"'; }
class SanitizeFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SanitizeFileName, GivesASafeName)
{
    const auto &c = GetParam();
    EXPECT_EQ(sanitizeFileName(QString::fromUtf8(c.title)), QString::fromUtf8(c.name)) << c.title;
}

INSTANTIATE_TEST_SUITE_P(Cases, SanitizeFileName, ::testing::Values(
    NameCase{"Cats/Dogs", "Cats Dogs"},
    NameCase{"Cats//Dogs", "Cats Dogs"},
    NameCase{"???", "untitled"},
    NameCase{"...", "untitled"},
    NameCase{"   ", "untitled"},
    NameCase{"", "untitled"},
    NameCase{" .a.b. ", "a.b"},
    NameCase{"one\ttwo\nthree", "one two three"},
    NameCase{"猫和狗：第一集", "猫和狗：第一集"},
    NameCase{"猫/狗", "猫 狗"},
    NameCase{"a\u200Bb", "a b"},
    NameCase{"50% <off> | \"now\"*", "50 off now"}));

TEST(SanitizeFileNameLimits, KeepsTheFirst120Characters)
{
    const QString name = sanitizeFileName(QString(200, QLatin1Char('x')));
    EXPECT_EQ(name.size(), 120);
}

TEST(SanitizeFileNameLimits, AnEmojiOfSeveralCodePointsIsOneCharacter)
{
    const QString family = QString::fromUtf8("👍🏽"); // a base and a skin-tone modifier
    QString title;
    for (int i = 0; i < 130; ++i)
        title += QLatin1Char('a');
    // The emoji is the 120th character as a reader counts, but takes four UTF-16 units. Counting
    // units would cut it in half.
    title = title.left(119) + family + QStringLiteral("bbb");
    const QString name = sanitizeFileName(title);
    EXPECT_TRUE(name.endsWith(family));
}

TEST(SanitizeFileNameLimits, StaysWithin200Utf8BytesAtACharacterBoundary)
{
    const QString name = sanitizeFileName(QString(120, QChar(0x732B))); // 猫, 3 bytes each
    EXPECT_LE(name.toUtf8().size(), 200);
    // 66 characters of 3 bytes make 198; a 67th would reach 201, so the byte limit applies long
    // before the 120 characters.
    EXPECT_EQ(name.size(), 66);
    EXPECT_EQ(name, QString(66, QChar(0x732B)));
}
