/*
 * Tests both halves of asking a language model for clips: building the prompt from transcript
 * lines, and turning the free-form reply back into suggestions. The two halves are tied by line
 * numbers, since the prompt numbers the cues from 0 and the reply names a first and a last number
 * that are looked up in the same list. A suggestion therefore gets its times from the cues, never
 * from the reply. The reply cases show which defects cost one item and which cost the whole reply.
 */
#include "StudioFixture.h"

#include "studio/ClipSuggester.h"
#include "studio/ReplyJson.h"

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::cue;

namespace {

// Twelve lines of ten seconds each, numbered 0 … 11: line i runs from 10 i to 10 i + 9.
const QList<ComposedCue> lines = [] {
    QList<ComposedCue> made;
    for (int i = 0; i < 12; ++i)
        made.append(cue(i * 10.0, i * 10.0 + 9, QStringLiteral("line %1").arg(i)));
    return made;
}();

TEST(ClipSuggesterPrompt, SystemMessageIsTheSixLines)
{
    // Two messages are expected: fixed instructions under the system role, and the title with the
    // transcript under the user role. The wording is compared in full, because the keys it asks
    // for (title, reason, first, last) are the ones parseReply looks for.
    const ClipSuggester::Prompt prompt = ClipSuggester::makePrompt(lines, QStringLiteral("T"), ClipAmount::Some);
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].role, QStringLiteral("system"));
    EXPECT_EQ(prompt.messages[0].content,
              QStringLiteral(
                  "You pick moments from a video's transcript that work as short clips on their own, for social media.\n"
                  "A good clip is one complete thought with a clear point, a story or a strong opinion, and makes sense "
                  "without the rest of the video.\n"
                  "Choose 4 to 6 clips, each 15 to 90 seconds long, not overlapping. If the transcript doesn't have that "
                  "many good moments, choose fewer rather than weak ones.\n"
                  "Give each a short title that says what the clip is about, in the language of each line's main text "
                  "(before any \" / \"): at most 14 Chinese characters or 7 English words.\n"
                  "Give each a reason, in the same language, that says why it works on its own: at most 20 Chinese "
                  "characters or 10 English words.\n"
                  "Reply with JSON only, no other text: {\"clips\": [{\"title\": \"…\", \"reason\": \"…\", \"first\": 12, "
                  "\"last\": 18}]} where first and last are line numbers."));
    // Index 2 is the instruction that carries the number of clips: 2 to 3 for Few, 4 to 6 for Some
    // as above, 8 to 12 for Many.
    EXPECT_TRUE(ClipSuggester::instructionLines(ClipAmount::Few)[2].startsWith(QStringLiteral("Choose 2 to 3 clips,")));
    EXPECT_TRUE(ClipSuggester::instructionLines(ClipAmount::Many)[2].startsWith(QStringLiteral("Choose 8 to 12 clips,")));
}

TEST(ClipSuggesterPrompt, TranscriptLinesOneEach)
{
    // The start of 65.4 s is cut to whole seconds, giving 1:05. The end time is not sent.
    EXPECT_EQ(ClipSuggester::transcriptLine(3, cue(65.4, 70, QStringLiteral("你好"), QStringLiteral("Hello"))),
              QStringLiteral("[3] 1:05 你好 / Hello"));
    // 3725 s is 1 h 2 min 5 s, so an hour part appears. Line breaks inside a cue, \n or \r\n, turn
    // into one space; otherwise a cue would spread over several prompt lines and blur the
    // numbering.
    EXPECT_EQ(ClipSuggester::transcriptLine(0, cue(3725, 3730, QStringLiteral("第一行\n第二行"), QStringLiteral("a\r\nb"))),
              QStringLiteral("[0] 1:02:05 第一行 第二行 / a b"));

    // A cue without a second text gets no " / " at all, so the separator appears only where two
    // texts exist.
    const QList<ComposedCue> two = {cue(0, 2, QStringLiteral("甲")), cue(61, 63, QStringLiteral("乙"), QStringLiteral("B"))};
    const ClipSuggester::Prompt prompt = ClipSuggester::makePrompt(two, QStringLiteral("片名"), ClipAmount::Few);
    EXPECT_EQ(prompt.messages[1].role, QStringLiteral("user"));
    EXPECT_EQ(prompt.messages[1].content, QStringLiteral("Video: 片名\n[0] 0:00 甲\n[1] 1:01 乙 / B"));
    EXPECT_FALSE(prompt.isTrimmed());
}

TEST(ClipSuggesterPrompt, LongTranscriptIsCutAtWholeLines)
{
    // "Video: T" is 8 characters; each line "[i] 0:00 line i" about 15 with its line feed.
    const ClipSuggester::Prompt prompt = ClipSuggester::makePrompt(lines, QStringLiteral("T"), ClipAmount::Some, 60);
    EXPECT_TRUE(prompt.isTrimmed());
    EXPECT_EQ(prompt.totalLines, 12);
    EXPECT_EQ(prompt.sentLines, 3);
    EXPECT_EQ(prompt.messages[1].content, QStringLiteral("Video: T\n[0] 0:00 line 0\n[1] 0:10 line 1\n[2] 0:20 line 2"));
}

// One reply and the time ranges it must yield, in seconds. An empty list means that no suggestion
// survives.
struct ReplyCase {
    const char *name;
    const char *reply;
    QList<std::pair<double, double>> ranges; // start, end of each suggestion in order
};
class ClipSuggesterReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ClipSuggesterReplies, GiveTheseRanges)
{
    const ReplyCase &c = GetParam();
    const QList<ClipSuggestion> found = ClipSuggester::parseReply(QString::fromUtf8(c.reply), lines);
    QList<std::pair<double, double>> ranges;
    for (qsizetype i = 0; i < found.size(); ++i) {
        ranges.append({found[i].start, found[i].end});
        // Numbers count from 1 in the order of the result, whatever the order in the reply.
        EXPECT_EQ(found[i].number, i + 1) << c.name;
    }
    EXPECT_EQ(ranges, c.ranges) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Replies, ClipSuggesterReplies, ::testing::Values(
    ReplyCase{"prose around the object",
              R"(Sure! Here they are: {"clips": [{"title": "A", "reason": "r", "first": 1, "last": 2}]} Hope that helps.)",
              {{10, 29}}},
    ReplyCase{"bare array", R"([{"title": "A", "first": 1, "last": 2}])", {{10, 29}}},
    ReplyCase{"a bracketed remark before the object",
              R"([note: picked carefully] {"clips": [{"title": "A", "first": 1, "last": 2}]})", {{10, 29}}},
    ReplyCase{"a brace in a sentence after the object",
              R"({"clips": [{"title": "A", "first": 1, "last": 2}]} (the } ends it))", {{10, 29}}},
    ReplyCase{"brackets inside strings",
              R"(```json
{"clips": [{"title": "A [x] {y}", "first": 1, "last": 2}]}
```)", {{10, 29}}},
    ReplyCase{"reversed numbers", R"({"clips": [{"title": "A", "first": 9, "last": 4}]})", {{40, 99}}},
    ReplyCase{"out of range dropped, others kept",
              R"({"clips": [{"title": "A", "first": -1, "last": 2}, {"title": "B", "first": 11, "last": 12},
                            {"title": "C", "first": 5, "last": 6}]})", {{50, 69}}},
    ReplyCase{"overlap: the earlier item wins even when it starts later",
              R"({"clips": [{"title": "late", "first": 5, "last": 7}, {"title": "early", "first": 3, "last": 5},
                            {"title": "first", "first": 0, "last": 1}]})", {{0, 19}, {50, 79}}},
    ReplyCase{"an item without last spoils all",
              R"({"clips": [{"title": "A", "first": 1, "last": 2}, {"title": "B", "first": 4}]})", {}},
    ReplyCase{"a wrong kind spoils all", R"({"clips": [{"title": "A", "first": "1", "last": 2}]})", {}},
    ReplyCase{"null reason is allowed", R"({"clips": [{"title": "A", "reason": null, "first": 1, "last": 2}]})",
              {{10, 29}}},
    ReplyCase{"no json", "I could not find any good moments.", {}},
    ReplyCase{"an object without clips", R"({"moments": []})", {}}));

TEST(ClipSuggesterReplies, LengthBoundsAndTrimmedTexts)
{
    // The cues last 2.9, 3, 300 and 300.1 seconds. Both limits are inclusive, so the middle two
    // pass and the outer two are dropped.
    const QList<ComposedCue> timed = {cue(0, 2.9, QStringLiteral("a")), cue(10, 13, QStringLiteral("b")),
                                      cue(20, 320, QStringLiteral("c")), cue(400, 700.1, QStringLiteral("d"))};
    const QList<ClipSuggestion> found = ClipSuggester::parseReply(
        QStringLiteral(R"({"clips": [{"title": " 短 ", "first": 0, "last": 0}, {"title": "\n三秒 ", "reason": " 好 ", "first": 1, "last": 1},
                       {"title": "五分钟", "first": 2, "last": 2}, {"title": "太长", "first": 3, "last": 3}]})"),
        timed);
    ASSERT_EQ(found.size(), 2);
    // Spaces and line breaks around title and reason are removed.
    EXPECT_EQ(found[0].title, QStringLiteral("三秒"));
    EXPECT_EQ(found[0].reason, QStringLiteral("好"));
    EXPECT_EQ(found[1].title, QStringLiteral("五分钟"));
    EXPECT_EQ(found[1].reason, QString());
    // Two suggestions from one reply need different ids to be told apart later.
    EXPECT_NE(found[0].id, found[1].id);

    const QList<ClipSuggestion> untitled = ClipSuggester::parseReply(
        QStringLiteral(R"([{"title": "  ", "first": 1, "last": 1}, {"title": "有名字", "first": 2, "last": 2}])"), timed);
    ASSERT_EQ(untitled.size(), 2);
    // A title of nothing but spaces does not cost the item its place; it gets a default title with
    // its number.
    EXPECT_EQ(untitled[0].title, QStringLiteral("片段 1"));
    EXPECT_EQ(untitled[1].title, QStringLiteral("有名字"));
}

// A model that runs on: a thousand clips where a handful were asked for. The first fifty of
// the reply are kept, in the order of the film.
TEST(ClipSuggesterReplies, ARunawayReplyKeepsItsFirstFifty)
{
    // Cues of four seconds, five apart, so neither the length limits nor overlaps remove anything
    // and the cap is the one rule at work.
    QList<ComposedCue> long_;
    for (int i = 0; i < 1000; ++i)
        long_.append(cue(i * 5.0, i * 5.0 + 4, QStringLiteral("line %1").arg(i)));
    QStringList items;
    // Listed from the last line to the first, to tell the order of the reply from the order of the
    // film. One arg() call fills all three %1.
    for (int i = 999; i >= 0; --i)
        items << QStringLiteral(R"({"title": "T%1", "first": %1, "last": %1})").arg(i);
    const QList<ClipSuggestion> found =
        ClipSuggester::parseReply(QStringLiteral("{\"clips\": [") + items.join(u',') + QStringLiteral("]}"), long_);
    ASSERT_EQ(found.size(), ClipSuggester::replySuggestionLimit);
    // Pins the value of the limit as well, so a changed constant shows up here.
    ASSERT_EQ(found.size(), 50);
    for (qsizetype i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].number, i + 1);
        EXPECT_EQ(found[i].title, QStringLiteral("T%1").arg(950 + i));
    }
}

TEST(ReplyJson, ManyStrayBracketsCostLittleAndFindNothing)
{
    // If every bracket started a fresh scan to the end, the work would grow with the square of
    // 200000. The search must come back without a value, even though a complete object stands at
    // the very end.
    const QString hostile = QString(200000, QLatin1Char('[')) + QStringLiteral(R"({"clips": []})");
    EXPECT_FALSE(ReplyJson::firstValue(hostile).has_value());
}

} // namespace
