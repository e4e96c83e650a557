// The highlight bar's geometry and gestures, in the bar's own points.
#include "HighlightScrubber.h"
#include "HighlightScrubberModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

using namespace HighlightScrubber;

// Checks the highlight bar from the bottom up. layoutSpans turns highlights into spans measured in
// points, spanAt, releaseTarget and previewX work on those spans, and HighlightScrubberModel joins
// them into hovering, pressing, moving and releasing. The gesture tests use a 100 s film on a 500
// point bar, so seconds times 5 give a position. The last two tests turn to the same highlights as
// rows: their note, times, playing ids and hint. This helper builds the highlights for them all,
// and no test leaves state behind for another.
ClipSuggestion highlight(qint64 number, double start, double end, QString title = QStringLiteral("片段"))
{
    ClipSuggestion h;
    h.number = number;
    h.title = std::move(title);
    h.start = start;
    h.end = end;
    return h;
}

TEST(HighlightScrubber, SpansSortByStartAndShareTheRoomForTheirLabels)
{
    // A 100 s film on a 500 point bar: 5 points a second.
    const QList<Span> spans = layoutSpans({highlight(2, 40, 50), highlight(1, 10, 20), highlight(3, 48, 47), highlight(4, 40, 41)}, 100, 500);
    // The order is checked first, because the table below is matched to the spans by index: starts
    // of 10, 40, 40 and 48 s give 1, 2, 4, 3.
    QList<qint64> order;
    for (const Span &span : spans)
        order << span.highlight.number;
    EXPECT_EQ(order, (QList<qint64>{1, 2, 4, 3})); // stable: 2 before 4 at the same start
    struct Expected {
        double start, end, titleWidth;
        QString label;
    };
    // titleWidth is the next span's start, or the bar's width for the last span, less the span's
    // own start and 8: 200 - 50 - 8 = 142. The title needs a titleWidth of at least 40, otherwise
    // the number stands in for it.
    const QList<Expected> expected = {
        {50, 100, 142, "片段"}, // room to the next start (200) less 8
        {200, 250, -8, "2"},    // the next span starts at the same place
        {200, 205, 32, "4"},    // 40 points of room less 8: under 40, the number
        {240, 243, 252, "片段"}, // ends before it starts: still 3 points; room to the bar's end
    };
    for (qsizetype i = 0; i < spans.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(spans[i].start, expected[i].start);
        EXPECT_DOUBLE_EQ(spans[i].end, expected[i].end);
        EXPECT_DOUBLE_EQ(spans[i].titleWidth, expected[i].titleWidth);
        EXPECT_EQ(label(spans[i]).text, expected[i].label);
    }
    // The number keeps 10 points to stand in even though titleWidth is -8 here.
    EXPECT_DOUBLE_EQ(label(spans[1]).maxWidth, 10);
    // Exactly 40 points of room shows the title.
    EXPECT_TRUE(label(layoutSpans({highlight(1, 0, 1), highlight(2, 9.6, 10)}, 100, 500)[0]).isTitle);
}

// Without a length or a width there is no scale to divide by, so positions and times fall back to
// 0. The layout still has to give spans that can be drawn.
TEST(HighlightScrubber, AnUnknownLengthPutsEverySpanAtTheStart)
{
    const QList<Span> spans = layoutSpans({highlight(1, 10, 20), highlight(2, 30, 40)}, 0, 400);
    ASSERT_EQ(spans.size(), 2);
    EXPECT_DOUBLE_EQ(spans[0].start, 0);
    EXPECT_DOUBLE_EQ(spans[0].end, 3);
    EXPECT_DOUBLE_EQ(spans[0].titleWidth, -8);
    // The last span has the whole bar to itself: 400 - 0 - 8.
    EXPECT_DOUBLE_EQ(spans[1].titleWidth, 392);
    EXPECT_DOUBLE_EQ(xOf(50, 0, 400), 0);
    EXPECT_DOUBLE_EQ(timeAt(100, 60, 0), 0);
    // A time that is not a number goes to 0 as well, so it cannot spread through the geometry.
    EXPECT_DOUBLE_EQ(xOf(std::nan(""), 60, 400), 0);
}

TEST(HighlightScrubber, HitsTakeTheLeftAndTopEdgesAndTheEarlierSpanWins)
{
    // The hit area reaches 3 points beyond the bar on both sides. Between 59.5 and 63 both spans
    // match and the lower index is taken, so x = 61 gives 0 and x = 63 gives 1.
    const QList<Span> spans = layoutSpans({highlight(1, 10, 12), highlight(2, 12.5, 30)}, 100, 500);
    // Span 1: bar x 50…60 → [47, 63) × [0, 25). Span 2: bar 62.5…150 → [59.5, 153) × [0, 25),
    // its label's room to the bar's end → [59.5, 495) × [0, 14).
    struct Case {
        QPointF point;
        // An index into the sorted spans, not a highlight's number.
        std::optional<qsizetype> span;
    };
    for (const Case &c : {Case{{47, 0}, 0}, Case{{46.9, 10}, std::nullopt}, Case{{61, 24.9}, 0}, Case{{61, 25}, std::nullopt},
                          Case{{63, 20}, 1}, Case{{152.9, 24}, 1}, Case{{153, 16}, std::nullopt}, // the track beyond the bar
                          Case{{300, 13.9}, 1}, Case{{300, 14}, std::nullopt}, Case{{495, 5}, std::nullopt}}) {
        SCOPED_TRACE(c.point.x());
        EXPECT_EQ(spanAt(spans, c.point), c.span) << c.point.y();
    }
    EXPECT_FALSE(spanAt(layoutSpans({}, 100, 500), {10, 10}));
}

TEST(HighlightScrubber, AClickOnASpanPlaysItsStartAndADragSeeksWhereItEnds)
{
    // A release 1 point from the press is still a click, one 3 points away is a drag. A click on
    // the span or its label's room goes to the span's start; in the other cases the release
    // position decides, as in 73 / 5 = 14.6.
    const QList<Span> spans = layoutSpans({highlight(1, 10, 20)}, 100, 500);
    struct Case {
        const char *name;
        QPointF press;
        // Only x counts on release, so the pointer may leave the bar's height during a drag.
        double release;
        double target;
    };
    for (const Case &c : {Case{"click on the bar", {70, 15}, 71, 10}, Case{"click on the label's room", {300, 2}, 299, 10},
                          Case{"click on the track past the span", {300, 17}, 300, 60},
                          Case{"drag from the span", {70, 15}, 73, 14.6}, Case{"click below the labels", {300, 30}, 300, 60},
                          Case{"drag past the end", {300, 15}, 900, 100}, Case{"drag past the start", {70, 15}, -40, 0}}) {
        SCOPED_TRACE(c.name);
        // Releases outside the bar are held to the film: 900 / 5 = 180 becomes 100, and -40 / 5 =
        // -8 becomes 0.
        EXPECT_DOUBLE_EQ(releaseTarget(spans, c.press, c.release, 100, 500), c.target);
    }
}

TEST(HighlightScrubber, ThePreviewCentresOverItsSpanWithin80PointsOfTheBar)
{
    struct Case {
        double start, end, width, x;
    };
    // The preview starts 120 points left of the span's middle: 220 - 120 = 100. It is held between
    // -80 and the bar's width less 160, so 495 - 120 = 375 becomes 340. On a 50 point bar these
    // limits cross, and the right one, -110, wins.
    for (const Case &c : {Case{200, 240, 500, 100}, Case{0, 3, 500, -80}, Case{490, 500, 500, 340}, Case{0, 10, 50, -110}}) {
        Span span;
        span.start = c.start;
        span.end = c.end;
        EXPECT_DOUBLE_EQ(previewX(span, c.width), c.x) << c.start;
    }
    EXPECT_EQ(rangeText(highlight(1, 65, 80)), QString::fromUtf8("1:05 – 1:20"));
    EXPECT_EQ(lengthText(highlight(1, 65, 80)), "0:15");
    // The start belongs to the highlight and the end does not, so of two highlights that touch
    // only the later is current at the seam.
    EXPECT_TRUE(isCurrent(highlight(1, 10, 20), 10));
    EXPECT_FALSE(isCurrent(highlight(1, 10, 20), 20));
}

TEST(HighlightScrubberModel, APressScrubsOnceEachMoveAndEndsWithOneSeek)
{
    HighlightScrubberModel bar;
    bar.setDuration(100);
    bar.setWidth(500);
    bar.setHighlights({highlight(1, 10, 20)});
    // The spies are made after the set-up, so they count the signals of the gestures alone.
    QSignalSpy scrubbed(&bar, &HighlightScrubberModel::scrubbed);
    QSignalSpy editing(&bar, &HighlightScrubberModel::editingChanged);
    QSignalSpy seeks(&bar, &HighlightScrubberModel::seekRequested);

    bar.hover(55, 15);
    EXPECT_TRUE(bar.previewVisible());
    EXPECT_EQ(bar.previewTitle(), QStringLiteral("片段"));
    bar.press(55, 15);
    EXPECT_FALSE(bar.previewVisible()); // hidden while dragging
    bar.move(100);
    bar.move(150);
    bar.release(150);
    EXPECT_EQ(scrubbed.count(), 3); // the press counts as the first movement
    // The press at 55 points reports 55 / 5 = 11 s. The release adds no scrub of its own; it ends
    // the editing and asks for the one seek, to 150 / 5 = 30 s.
    EXPECT_DOUBLE_EQ(scrubbed.at(0).at(0).toDouble(), 11);
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_DOUBLE_EQ(seeks.at(0).at(0).toDouble(), 30);
    ASSERT_EQ(editing.count(), 2);
    EXPECT_TRUE(editing.at(0).at(0).toBool());
    EXPECT_FALSE(editing.at(1).at(0).toBool());
    EXPECT_TRUE(bar.previewVisible()); // the pointer still rests on the span

    // One point of movement is a click, so the seek goes to the span's start at 10 s and not to 57
    // / 5 = 11.4 s.
    bar.press(56, 15);
    bar.release(57);
    EXPECT_DOUBLE_EQ(seeks.last().at(0).toDouble(), 10);
    bar.leave();
    EXPECT_FALSE(bar.previewVisible());

    bar.setTime(10);
    EXPECT_EQ(bar.currentIds().size(), 1);
    // 10 s lies at 50 points, and the knob's x is 6 points to the left of that.
    EXPECT_DOUBLE_EQ(bar.knobX(), 44);
    bar.setTime(20);
    EXPECT_TRUE(bar.currentIds().isEmpty());
    // With no length the played part keeps a width of 1 and the slider ends at 1, so its range is
    // not empty.
    bar.setDuration(0);
    EXPECT_DOUBLE_EQ(bar.playedWidth(), 1);
    EXPECT_DOUBLE_EQ(bar.knobX(), -6);
    EXPECT_DOUBLE_EQ(bar.sliderTo(), 1);
}

} // namespace
} // namespace pelko::test

#include "HighlightRows.h"

namespace pelko::test {
namespace {

TEST(HighlightRows, TheNoteCountsAndSumsEveryHighlightAndRowsLightWhileTheyPlay)
{
    const ClipSuggestion a = highlight(3, 2, 32);
    const ClipSuggestion b = highlight(1, 20, 55); // overlaps a, still counted whole
    // 30 s and 35 s make 65 s, with the shared stretch from 20 to 32 s counted twice.
    EXPECT_EQ(HighlightRows::note({a, b}), QString::fromUtf8("2 段 · 共 1:05"));
    EXPECT_EQ(HighlightRows::note({}), QString::fromUtf8("0 段 · 共 0:00"));
    EXPECT_EQ(HighlightRows::timesText(highlight(1, 65, 3725)), QString::fromUtf8("1:05 – 1:02:05 · 1:01:00"));
    // The ids are compared as text, so they must be written without braces as playingIds writes
    // them.
    const auto id = [](const ClipSuggestion &h) { return h.id.toString(QUuid::WithoutBraces); };
    struct Case {
        double time;
        QStringList playing;
    };
    // The same rule as on the bar: at 32 s the first highlight has ended and only the second
    // plays.
    for (const Case &c : {Case{1.9, {}}, Case{2, {id(a)}}, Case{25, {id(a), id(b)}}, Case{32, {id(b)}}, Case{55, {}}})
        EXPECT_EQ(HighlightRows::playingIds({a, b}, c.time), c.playing) << c.time;
}

TEST(HighlightRows, TheHintStandsOnlyWhenAFinderCouldFillTheEmptyList)
{
    using Inputs = HighlightRows::HintInputs;
    // The one set of inputs that shows the hint. Each row below changes a single field of a copy,
    // so a row that fails names the condition that no longer hides the hint.
    Inputs ready;
    ready.hasFinderChoice = true;
    ready.hasTranscript = true;
    EXPECT_TRUE(HighlightRows::showsHint(ready));
    struct Case {
        const char *name;
        // A pointer to a member lets the table say which field to change.
        bool Inputs::*field;
        bool value;
    };
    for (const Case &c : {Case{"with highlights", &Inputs::hasHighlights, true}, Case{"no service", &Inputs::hasFinderChoice, false},
                          Case{"no transcript", &Inputs::hasTranscript, false}, Case{"asking", &Inputs::isSuggesting, true},
                          Case{"failed", &Inputs::hasSuggestionError, true}, Case{"found none", &Inputs::foundNoSuggestions, true}}) {
        Inputs inputs = ready;
        inputs.*c.field = c.value;
        EXPECT_FALSE(HighlightRows::showsHint(inputs)) << c.name;
    }
}

} // namespace
} // namespace pelko::test
