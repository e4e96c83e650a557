/*
 * Checks how timed speech segments become subtitle cues. makeRun() turns segments into a run of
 * words with times, and the tests look into that run for word times, text lengths and break
 * scores; segment() goes all the way to numbered cues. The limits that steer the breaks come from
 * the language code or, without a usable code, from the letters of the text. Expected times are
 * exact consequences of a few fixed margins, so changing one of them shifts numbers in several
 * tests.
 */
#include "speech/SegmenterRun.h"
#include "speech/SubtitleSegmenter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pelko;
using Limits = SubtitleSegmenter::Limits;

namespace {

// Fourteen pieces with a start time each and no end. Like Whisper's tokens they carry their space
// in front, and the segment ends at 16.4, well after the last piece starts at 14.8, so the tests
// can tell a derived word end from the segment end.
TimedSegment workedExample()
{
    const std::pair<const char *, double> pieces[] = {
        {" Today", 10.0}, {" we", 10.3},        {" are", 10.45},          {" going", 10.6}, {" to", 10.85},
        {" talk", 11.0},  {" about", 11.3},     {" something", 11.6},     {" really", 12.1},
        {" interesting,", 12.5}, {" which", 13.6}, {" happened", 13.9}, {" last", 14.4}, {" week.", 14.8}};
    TimedSegment segment{10.0, 16.4, {}};
    for (const auto &[text, time] : pieces)
        segment.pieces.append({QString::fromUtf8(text), time});
    return segment;
}

// The whole text is a single piece without a time, so word times have to be derived from the
// segment's start and end.
TimedSegment untimed(double start, double end, const QString &text)
{
    return {start, end, {{text, std::nullopt}}};
}

// As the MOSS transcriber hands a turn over: one untimed piece per character.
TimedSegment perCharacter(double start, double end, const QString &text)
{
    TimedSegment segment{start, end, {}};
    for (const QChar c : text)
        segment.pieces.append({QString(c), std::nullopt});
    return segment;
}

// Times are compared with a tolerance because they come from sums such as 13.1 + 0.3, which
// doubles do not hold exactly.
void expectCue(const SubtitleCue &cue, qint64 id, double start, double end, const QString &text)
{
    EXPECT_EQ(cue.id, id);
    EXPECT_NEAR(cue.start, start, 1e-9) << text.toStdString();
    EXPECT_NEAR(cue.end, end, 1e-9) << text.toStdString();
    EXPECT_EQ(cue.text, text);
}

} // namespace

TEST(SubtitleSegmenter, BreaksTheEnglishExampleAfterTheComma)
{
    const SegmenterRun run = SubtitleSegmenter::makeRun({workedExample()}, QString("en"));
    ASSERT_EQ(run.words().size(), 14);
    EXPECT_EQ(run.words()[0].text, QStringLiteral(" Today "));
    EXPECT_EQ(run.words()[9].text, QStringLiteral("interesting, "));
    // A word ends at most 0.6 s after its last piece starts: 12.5 + 0.6 = 13.1, although the next
    // word starts at 13.6. The last word ends at 14.8 + 0.6 = 15.4 for the same reason, not at the
    // segment end of 16.4.
    EXPECT_NEAR(run.words()[9].end, 13.1, 1e-9);
    EXPECT_NEAR(run.words()[13].end, 15.4, 1e-9);
    // The visible sentence has 88 characters and the leading space of " Today" makes it 89. That
    // is above the 70 of the limits for English, so one cue cannot hold it.
    EXPECT_EQ(run.length(0, 14), 89);
    EXPECT_NEAR(run.breakScore(9, 0, 14), 3.62, 0.005);
    EXPECT_NEAR(run.breakScore(6, 0, 14), -3.125, 0.005);
    EXPECT_NEAR(run.breakScore(4, 0, 14), -4.25, 0.005);
    // Index i stands for a break after word i, so 12 is the last candidate among 14 words. The
    // break after the comma must beat all the others.
    for (int i = 0; i <= 12; ++i)
        if (i != 9)
            EXPECT_LT(run.breakScore(i, 0, 14), run.breakScore(9, 0, 14)) << i;

    const QList<SubtitleCue> cues = SubtitleSegmenter::segment({workedExample()}, QString("en"));
    ASSERT_EQ(cues.size(), 2);
    // A cue starts 0.2 s before its first word and ends 0.3 s after its last: 10.0 - 0.2 = 9.8 and
    // 13.1 + 0.3 = 13.4. The second cue starts at 13.6 - 0.2 = 13.4, so the two meet without
    // overlapping.
    expectCue(cues[0], 1, 9.8, 13.4, "Today we are going to talk about something really interesting,");
    expectCue(cues[1], 2, 13.4, 15.7, "which happened last week.");
}

TEST(SubtitleSegmenter, MergesTwoShortChineseClausesWithASpace)
{
    const QList<SubtitleCue> cues = SubtitleSegmenter::segment(
        {perCharacter(1.0, 2.2, QStringLiteral("我们今天聊一聊")), perCharacter(2.3, 3.6, QStringLiteral("这个话题很有意思"))},
        QString("zh"));
    // Both clauses fit the limit of 22 characters together: 7 + 1 + 8 = 16. The added space marks
    // the border between them, as neither has punctuation there.
    ASSERT_EQ(cues.size(), 1);
    EXPECT_EQ(cues[0].text, QStringLiteral("我们今天聊一聊 这个话题很有意思"));
    EXPECT_NEAR(cues[0].start, 0.8, 1e-9);
}

TEST(SubtitleSegmenter, ChineseClauseEndingInAClosingMarkGetsNoSpace)
{
    const QList<SubtitleCue> cues = SubtitleSegmenter::segment(
        {perCharacter(1.0, 2.2, QStringLiteral("我们今天聊一聊，")), perCharacter(2.3, 3.6, QStringLiteral("这个话题很有意思"))},
        QString("zh"));
    ASSERT_EQ(cues.size(), 1);
    EXPECT_EQ(cues[0].text, QStringLiteral("我们今天聊一聊，这个话题很有意思"));
}

struct LimitsCase {
    std::optional<QString> code;
    const char *text;
    Limits expected;
};

class SegmenterLimits : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(SegmenterLimits, FollowTheCodeOrTheShareOfCJKLetters)
{
    const LimitsCase &c = GetParam();
    EXPECT_EQ(SubtitleSegmenter::limits(c.code, QString::fromUtf8(c.text)), c.expected)
        << c.code.value_or("<none>").toStdString() << " " << c.text;
}

const Limits cjk{22, 6.0, 4, 6, true};
const Limits korean{40, 6.0, 6, 10, false};
const Limits other{70, 7.0, 8, 16, false};

// Codes match without regard to case and with a region or script added. A known code wins over the
// text, so "en" with Chinese text keeps the Latin limits. Missing, empty, "auto" and "und" codes
// leave it to the share of CJK letters, where 30 % is enough and 29 % is not. Hangul counts as CJK
// there, so Korean text without a code gets the CJK limits, and text without letters gets the
// general ones.
INSTANTIATE_TEST_SUITE_P(Table, SegmenterLimits, ::testing::Values(
    LimitsCase{QString("zh-Hant"), "", cjk}, LimitsCase{QString("JA"), "", cjk}, LimitsCase{QString("yue"), "", cjk},
    LimitsCase{QString("ko-KR"), "", korean}, LimitsCase{QString("en"), "中文中文中文", other},
    LimitsCase{QString("fr"), "", other}, LimitsCase{QString("fil"), "", other},
    // 3 of 10 letters CJK, then 2 of 7 (29 %).
    LimitsCase{std::nullopt, "abcdefg中文字", cjk}, LimitsCase{QString("auto"), "abcdefg中文字", cjk},
    LimitsCase{QString("und"), "abcdefg中文字", cjk}, LimitsCase{QString(""), "abcde中文", other},
    LimitsCase{std::nullopt, "123 ... !!", other}, LimitsCase{std::nullopt, "안녕하세요", cjk}));

TEST(SubtitleSegmenter, SpreadsUntimedPiecesOverTheSegment)
{
    TimedSegment segment{2.0, 4.0, {}};
    for (const char *c : {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"})
        segment.pieces.append({QString::fromUtf8(c), std::nullopt});
    // The sixth character begins a word of its own only if the tokenizer splits there; check
    // the times through a latin run instead, one character per word.
    TimedSegment latin{2.0, 4.0, {}};
    for (const char *c : {"a ", "b ", "c ", "d ", "e "})
        latin.pieces.append({QString::fromUtf8(c), std::nullopt});
    const SegmenterRun run = SubtitleSegmenter::makeRun({latin}, QString("en"));
    ASSERT_EQ(run.words().size(), 5);
    // Ten characters, spaces included, share 2.0 s, so each takes 0.2 s. Six characters come
    // before "d", which therefore starts at 2.0 + 1.2 = 3.2.
    EXPECT_NEAR(run.words()[3].start, 2.0 + 6 * 2.0 / 10, 1e-9);
    EXPECT_FALSE(SubtitleSegmenter::segment({segment}, QString("zh")).isEmpty());
}

TEST(SubtitleSegmenter, ClampsPieceTimesIntoTheSegmentAndNeverBackwards)
{
    // 1.0 is raised to the segment start and 9.0 lowered to its end. 5.5 lies inside the segment
    // but before the previous piece's 6.0, so it moves up to 6.0 and the last word has no
    // duration.
    TimedSegment segment{5.0, 6.0, {{"early ", 1.0}, {"late ", 9.0}, {"back", 5.5}}};
    const SegmenterRun run = SubtitleSegmenter::makeRun({segment}, QString("en"));
    ASSERT_EQ(run.words().size(), 3);
    EXPECT_DOUBLE_EQ(run.words()[0].start, 5.0);
    EXPECT_DOUBLE_EQ(run.words()[1].start, 6.0);
    EXPECT_DOUBLE_EQ(run.words()[2].start, 6.0);
    EXPECT_DOUBLE_EQ(run.words()[2].end, 6.0);
}

TEST(SubtitleSegmenter, GivesNoCuesWithoutWords)
{
    EXPECT_TRUE(SubtitleSegmenter::segment({}, QString("en")).isEmpty());
    EXPECT_TRUE(SubtitleSegmenter::segment({{1, 2, {}}}, QString("en")).isEmpty());
    EXPECT_TRUE(SubtitleSegmenter::segment({untimed(1, 2, "... !!! ?")}, QString("en")).isEmpty());
    // A piece starting with a combining mark fuses with the previous character.
    EXPECT_TRUE(SubtitleSegmenter::segment({{1, 2, {{"e", 1.0}, {QString::fromUtf8("\u0301x"), 1.5}}}}, QString("en")).isEmpty());
}

TEST(SubtitleSegmenter, StartsANewChunkOnlyAfterAPauseOfMoreThanPointEight)
{
    // Two halves too long to be merged again; "delta" ends at 3.1 s, the second half starts
    // 0.8 s or 0.81 s later.
    for (const auto &[pause, expected] : {std::pair{0.8, 1}, std::pair{0.81, 2}}) {
        // "delta" starts at 2.5 and ends 0.6 s later, at 3.1. The pause is counted from there, and
        // exactly 0.8 s does not yet split.
        const double s = 3.1 + pause;
        TimedSegment segment{1.0, 10.0, {{"alpha ", 1.0}, {"bravo ", 1.5}, {"charlie ", 2.0}, {"delta ", 2.5},
                                         {"echo ", s}, {"foxtrot ", s + 0.5}, {"golf ", s + 1.0}, {"hotel", s + 1.5}}};
        EXPECT_EQ(SubtitleSegmenter::segment({segment}, QString("en")).size(), expected) << pause;
    }
}

TEST(SubtitleSegmenter, KeepsAnOverlongSingleWordOnOneLine)
{
    const QString word(80, QLatin1Char('x'));
    const QList<SubtitleCue> cues = SubtitleSegmenter::segment({untimed(0.1, 9.0, word)}, QString("en"));
    ASSERT_EQ(cues.size(), 1);
    EXPECT_EQ(cues[0].text, word);
    // The usual lead of 0.2 s would give 0.1 - 0.2 = -0.1, so the start is held at zero.
    EXPECT_DOUBLE_EQ(cues[0].start, 0.0);
}

TEST(SubtitleSegmenter, CollapsesLatinSpaces)
{
    const QList<SubtitleCue> cues = SubtitleSegmenter::segment({untimed(0, 2, "  Hello    there  ")}, QString("en"));
    ASSERT_EQ(cues.size(), 1);
    EXPECT_EQ(cues[0].text, QStringLiteral("Hello there"));
}

TEST(SubtitleSegmenter, JapaneseIsSetByCodeOrKana)
{
    EXPECT_TRUE(SubtitleSegmenter::makeRun({untimed(0, 1, QStringLiteral("東京"))}, QString("ja")).isJapanese());
    // The kana へ and く are enough to make the text Japanese, even against the code "zh".
    EXPECT_TRUE(SubtitleSegmenter::makeRun({untimed(0, 1, QStringLiteral("東京へ行く"))}, QString("zh")).isJapanese());
    EXPECT_FALSE(SubtitleSegmenter::makeRun({untimed(0, 1, QStringLiteral("东京"))}, QString("zh")).isJapanese());
}

TEST(SegmenterRun, ShortSidesLoseThreePointsOnce)
{
    // Two words of 3 characters each: both sides are below minSide 8.
    const SegmenterRun run = SubtitleSegmenter::makeRun({untimed(0, 1, "abc def")}, QString("en"));
    ASSERT_EQ(run.words().size(), 2);
    // The penalty is 3 for the break as a whole; counted per side it would be -6.
    EXPECT_DOUBLE_EQ(run.breakScore(0, 0, 2), -3.0);
}

TEST(SubtitleSegmenterLanguage, MapsCodesForTheTokenizers)
{
    EXPECT_FALSE(SubtitleSegmenter::tokenizerLanguage(std::nullopt));
    EXPECT_FALSE(SubtitleSegmenter::tokenizerLanguage(QString("auto")));
    // Chinese codes become script codes, a three-letter "eng" becomes "en" and a region is
    // dropped, while "fil" passes unchanged.
    EXPECT_EQ(SubtitleSegmenter::tokenizerLanguage(QString("zh-CN")), QString("zh-Hans"));
    EXPECT_EQ(SubtitleSegmenter::tokenizerLanguage(QString("yue")), QString("zh-Hant"));
    EXPECT_EQ(SubtitleSegmenter::tokenizerLanguage(QString("fil")), QString("fil"));
    EXPECT_EQ(SubtitleSegmenter::tokenizerLanguage(QString("eng")), QString("en"));
    EXPECT_EQ(SubtitleSegmenter::tokenizerLanguage(QString("pt-BR")), QString("pt"));
}
