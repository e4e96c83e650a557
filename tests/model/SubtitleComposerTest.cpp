/*
 * Follows cues from two subtitle lists into pairs and on to display. compose matches each
 * first-line cue with a second line by time and can add a speaker; trim and bilingualCues then
 * reshape the composed list. SubtitleTimeline answers which composed cue is showing at a moment.
 * The two searches differ: pairing looks back a limited number of cues, and both treat a cue's end
 * as already over.
 */
#include "model/SubtitleComposer.h"
#include "model/SubtitleTimeline.h"

#include "ModelPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pelko;

namespace {

// The id is 0 throughout, since these tests look only at times and texts.
SubtitleCue cue(double start, double end, const char *text) { return {0, start, end, QString::fromUtf8(text)}; }

// Looks at the first composed cue only. An empty result and a cue without a second line both give
// nullopt.
std::optional<QString> secondLine(const QList<SubtitleCue> &primary, const QList<SubtitleCue> &secondary)
{
    const auto composed = SubtitleComposer::compose(primary, secondary);
    return composed.isEmpty() ? std::nullopt : composed.first().secondary;
}

} // namespace

TEST(SubtitleComposer, PairsByMillisecondKeyFirstThenByMidpoint)
{
    // 1.0004 and 1.9996 round to 1000 and 2000 ms, the same key as 1–2.
    EXPECT_EQ(secondLine({cue(1, 2, "Hello")}, {cue(1.0004, 1.9996, "你好")}), QString("你好"));
    EXPECT_EQ(secondLine({cue(1, 3, "A")}, {cue(1.5, 2.5, "B")}), QString("B"));
    EXPECT_EQ(secondLine({cue(1, 3, "A")}, {cue(0, 2, "B")}), std::nullopt) << "ends exactly at the midpoint";
    // When two candidates share a key, the later one wins.
    EXPECT_EQ(secondLine({cue(1, 2, "A")}, {cue(1, 2, "first"), cue(1, 2, "later")}), QString("later"));
}

TEST(SubtitleComposer, AnEmptyOrEqualCandidateGivesNoSecondLineEvenWhenAnotherCovers)
{
    // A key match is final: its text equals the first line or is empty, so no second line is
    // shown, and B is not tried although it covers midpoint 2.
    EXPECT_EQ(secondLine({cue(1, 3, "A")}, {cue(1, 3, "A"), cue(1.5, 2.5, "B")}), std::nullopt);
    EXPECT_EQ(secondLine({cue(1, 3, "A")}, {cue(1, 3, ""), cue(1.5, 2.5, "B")}), std::nullopt);
    // Canonically equivalent texts are equal: é precomposed and decomposed.
    EXPECT_EQ(secondLine({cue(1, 3, "caf\u00e9")}, {cue(1, 3, "cafe\u0301")}), std::nullopt);
}

TEST(SubtitleComposer, LooksOnlyFourCuesBackFromTheMidpoint)
{
    const QList<SubtitleCue> secondary{cue(0, 10, "long"), cue(1, 1.5, "b"), cue(2, 2.5, "c"), cue(3, 3.5, "d"),
                                       cue(4, 4.5, "e")};
    // The midpoint is 5. The four latest starts are b to e, all over by then, and "long" is the
    // fifth back, so it is not reached. Without e it becomes the fourth and is found.
    EXPECT_EQ(secondLine({cue(4.8, 5.2, "P")}, secondary), std::nullopt);
    EXPECT_EQ(secondLine({cue(4.8, 5.2, "P")}, secondary.mid(0, 4)), QString("long"));
}

TEST(SubtitleComposer, KeepsFirstLineOrderAndHandlesEmptyLists)
{
    // The output keeps the input order and is not sorted by time.
    const auto composed = SubtitleComposer::compose({cue(5, 6, "late"), cue(1, 2, "early")}, {});
    ASSERT_EQ(composed.size(), 2);
    EXPECT_EQ(composed[0].primary, "late");
    EXPECT_FALSE(composed[0].secondary);
    EXPECT_TRUE(SubtitleComposer::compose({}, {cue(1, 2, "x")}).isEmpty());
}

TEST(SubtitleComposer, DamagedTimesGetNoKeyButDoNotBreakComposition)
{
    const double inf = std::numeric_limits<double>::infinity();
    // An infinite end has no millisecond key, yet the sound cue after it must still find its
    // partner.
    const auto composed = SubtitleComposer::compose({cue(1, inf, "A"), cue(2, 3, "B")}, {cue(1, inf, "x"), cue(2, 3, "y")});
    ASSERT_EQ(composed.size(), 2);
    EXPECT_EQ(composed[1].secondary, QString("y"));
    EXPECT_FALSE(TimingKey::of(1e300, 1));
}

TEST(SubtitleComposer, SpeakersFollowTheMapForTheFirstLineTimes)
{
    // Cue a has midpoint 2, where the second turn starts; cue b has midpoint 5, after the last
    // turn.
    SpeakerMap map{{{0, 2, 1}, {2, 4, 2}}, {}};
    const auto withMap = SubtitleComposer::compose({cue(1, 3, "a"), cue(4.5, 5.5, "b")}, {}, map);
    EXPECT_EQ(withMap[0].speaker, 2);
    EXPECT_EQ(withMap[1].speaker, std::nullopt);
    EXPECT_EQ(SubtitleComposer::compose({cue(1, 3, "a")}, {})[0].speaker, std::nullopt);
}

TEST(SubtitleComposer, TrimsToTheRangeAndDropsWhatIsTooShort)
{
    const QList<ComposedCue> input{{5, 15, "a", {}, {}}, {9.95, 10.04, "b", {}, {}}, {25, 30, "c", {}, {}},
                                   {12, 12.1, "d", {}, {}}, {12, 12.2, "e", QString("E"), 3}};
    // Cue a is cut to 10–15 and shifted to 0–5. Of b only 0.04 s lies inside, d lasts 0.1 s and c
    // is outside, so all three go, while e with 0.2 s stays.
    const auto trimmed = SubtitleComposer::trim(input, 10, 20);
    ASSERT_EQ(trimmed.size(), 2);
    EXPECT_EQ(trimmed[0], (ComposedCue{0, 5, "a", {}, {}}));
    EXPECT_EQ(trimmed[1].primary, "e");
    EXPECT_DOUBLE_EQ(trimmed[1].start, 2);
    // 12.2 - 10 is not exactly 2.2 in binary, so an exact comparison would fail.
    EXPECT_DOUBLE_EQ(trimmed[1].end, 2.2);
    EXPECT_EQ(trimmed[1].speaker, 3);
}

TEST(SubtitleComposer, FlattensIntoNumberedBilingualCues)
{
    // The two lines are joined by a line break, and the speaker is not carried over.
    const auto plain = SubtitleComposer::bilingualCues({{1, 2, "A", QString("B"), 1}, {3, 4, "C", {}, {}}});
    const QList<SubtitleCue> expected{{1, 1, 2, "A\nB"}, {2, 3, 4, "C"}};
    EXPECT_EQ(plain, expected);
}

TEST(SubtitleTimeline, ShowsTheLatestRunningCue)
{
    // Sorted by start the order is a, b, c. At 4.5 c is over and the earlier b still runs, so it
    // is shown. Ends are exclusive: at 2 only b runs, and at 5 nothing does.
    const SubtitleTimeline timeline({{3, 4, "c", {}, {}}, {0, 2, "a", {}, {}}, {1, 5, "b", {}, {}}});
    const struct { double time; const char *shown; } cases[] = {
        {3.5, "c"}, {4.5, "b"}, {2, "b"}, {0.5, "a"}, {5, nullptr}, {-1, nullptr}};
    for (const auto &c : cases) {
        const auto shown = timeline.cue(c.time);
        if (c.shown)
            EXPECT_EQ(shown ? shown->primary : QString(), QString(c.shown)) << c.time;
        else
            EXPECT_FALSE(shown) << c.time;
    }
    EXPECT_FALSE(SubtitleTimeline().cue(1));
    EXPECT_FALSE(timeline.cue(std::numeric_limits<double>::quiet_NaN()));
}

TEST(SubtitleTimeline, SortsStablyByStart)
{
    const SubtitleTimeline timeline({{2, 3, "x", {}, {}}, {1, 2, "first", {}, {}}, {1, 3, "second", {}, {}}});
    EXPECT_EQ(timeline.cues()[0].primary, "first");
    EXPECT_EQ(timeline.cues()[1].primary, "second");
    // Both cues starting at 1 are running at 1.5, and the later one in the sorted order wins.
    EXPECT_EQ(timeline.cueIndex(1.5), 1);
    EXPECT_EQ(timeline.cueIndex(0.5), std::nullopt);
}
