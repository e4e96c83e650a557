/*
 * Feeds pointer positions to the timeline's gestures and compares the callbacks they make, written
 * down as text, with the expected list. A press picks the kind of gesture from where it lands: the
 * ruler seeks, an edge in the lanes is grabbed, and other places in the lanes become a click or a
 * new mark once the pointer has moved or been released. Drags take the current state and the
 * playhead time, and release() ends the gesture. The recorder never changes the state, so a
 * trimmed clip keeps its first times throughout a test.
 */
#include "StudioFixture.h"

#include "studio/TimelineGestures.h"

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::cue;

namespace {

// At 16 pt/s, x = 8 + 16 t: 10 s lies at x 168, 20 s at 328.
struct Recorder {
    // Times are printed with arg()'s default six significant digits, which hides the rounding
    // noise of turning a time into x and back. The callbacks capture this object's address, so a
    // Recorder must stay where it was built.
    QStringList calls;
    TimelineGestures gestures;
    Recorder()
    {
        auto &c = gestures.callbacks;
        c.seek = [this](double t) { calls << QStringLiteral("seek %1").arg(t); };
        c.mark = [this](double a, double b) { calls << QStringLiteral("mark %1 %2").arg(a).arg(b); };
        c.selectClip = [this](const QUuid &) { calls << QStringLiteral("clip"); };
        c.selectSuggestion = [this](const QUuid &) { calls << QStringLiteral("suggestion"); };
        c.trimClip = [this](const QUuid &, double s, double e) { calls << QStringLiteral("trim %1 %2").arg(s).arg(e); };
        c.trimFinished = [this](const QUuid &) { calls << QStringLiteral("trimmed"); };
    }
};

const TimelineLayout layout = TimelineLayout::withVideo();
constexpr double lane = 80; // a y in the lanes

// The first suggestion overlaps the first clip from 25 to 30 s and sticks out to 35 s, which gives
// the click cases one place with both and one with the suggestion alone. Identifiers are new on
// every call, so tests must take them from the state they hold.
TimelineCanvasState film()
{
    TimelineCanvasState state;
    state.duration = 100;
    state.clips = {Clip{QUuid::createUuid(), QStringLiteral("甲"), 20, 30, 0.5},
                   Clip{QUuid::createUuid(), QStringLiteral("乙"), 40, 50, 0.5}};
    state.suggestions = {ClipSuggestion{QUuid::createUuid(), 1, QStringLiteral("建议"), {}, 25, 35},
                         ClipSuggestion{QUuid::createUuid(), 2, QStringLiteral("建议"), {}, 60, 70}};
    state.cues = {cue(5, 9.5, QStringLiteral("台词"))};
    return state;
}

// Holds for the scale a new state starts with, since film() sets none.
double x(double t) { return 8 + 16 * t; }

TEST(TimelineGestures, RulerPressSeeksAtOnceAndScrubsWithoutSnapping)
{
    Recorder r;
    const TimelineCanvasState state = film();
    r.gestures.press({x(12), 10}, state, layout);
    EXPECT_EQ(r.calls, QStringList{QStringLiteral("seek 12")});
    // 19.9 s is 1.6 pt from the edge and the playhead at 20 s, well inside the 8 pt at which other
    // drags snap, yet it is reported as it is.
    r.gestures.drag({x(19.9), 10}, state, layout, 20); // the playhead and a clip edge lie near
    // x −40 would be −3 s and is held at 0, as 300 s is held at the duration of 100 s. The y of
    // 200 is far below the ruler: a scrub stays a scrub wherever the pointer goes.
    r.gestures.drag({-40, 200}, state, layout, 20);
    r.gestures.drag({x(300), 10}, state, layout, 20);
    r.gestures.release();
    EXPECT_EQ(r.calls, (QStringList{QStringLiteral("seek 12"), QStringLiteral("seek 19.9"), QStringLiteral("seek 0"),
                                    QStringLiteral("seek 100")}));
}

struct ClickCase {
    const char *name;
    double time;
    QStringList calls;
};
class TimelineClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(TimelineClicks, SelectThenSeekOnRelease)
{
    Recorder r;
    const TimelineCanvasState state = film();
    r.gestures.press({x(GetParam().time), lane}, state, layout);
    // 3 pt sideways is still a click, and the 40 pt down do not count. The seek then uses the
    // press time: for the first case 22, not 22.1875.
    r.gestures.drag({x(GetParam().time) + 3, lane + 40}, state, layout, 0); // within the threshold
    EXPECT_TRUE(r.calls.isEmpty());
    r.gestures.release();
    EXPECT_EQ(r.calls, GetParam().calls) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Clicks, TimelineClicks, ::testing::Values(
    ClickCase{"a clip", 22, {QStringLiteral("clip"), QStringLiteral("seek 22")}},
    ClickCase{"a suggestion under a clip", 27, {QStringLiteral("clip"), QStringLiteral("seek 27")}},
    ClickCase{"a suggestion alone", 33, {QStringLiteral("suggestion"), QStringLiteral("seek 33")}},
    ClickCase{"empty space", 80, {QStringLiteral("seek 80")}}));

TEST(TimelineGestures, DragFromInsideAClipMarksFromTheSnappedPressTime)
{
    Recorder r;
    const TimelineCanvasState state = film();
    r.gestures.press({x(29.5), lane}, state, layout); // 8 pt from the clip's end: no grab, but a snap
    ASSERT_TRUE(r.calls.isEmpty());
    r.gestures.drag({x(29.5) + 2, lane}, state, layout, 0);
    EXPECT_TRUE(r.calls.isEmpty());
    // From here on the press is a mark, reported on every drag with the smaller time first: going
    // back to 12 s makes the anchor at 30 s the end. The release adds no call.
    r.gestures.drag({x(35), lane}, state, layout, 0);
    r.gestures.drag({x(12), lane}, state, layout, 0);
    r.gestures.release();
    EXPECT_EQ(r.calls, (QStringList{QStringLiteral("mark 30 35"), QStringLiteral("mark 12 30")}))
        << "the press time snapped to the clip's end at 30 s";
}

TEST(TimelineGestures, TrimsStopHalfASecondShortAndOwnEdgesNeverSnap)
{
    Recorder r;
    TimelineCanvasState state = film();
    state.selectedClipID = state.clips[0].id;
    // 4 pt beside the edge is near enough to grab it.
    r.gestures.press({x(20) + 4, lane}, state, layout); // the start edge
    // The pointer is past the clip's end, so the start stops at 30 − 0.5 = 29.5 s.
    r.gestures.drag({x(35), lane}, state, layout, 0);
    EXPECT_EQ(r.calls.last(), QStringLiteral("trim 29.5 30"));
    r.gestures.drag({x(29.8), lane}, state, layout, 0);
    EXPECT_EQ(r.calls.last(), QStringLiteral("trim 29.5 30")) << "its own end is no snap target";
    r.gestures.drag({x(10.3), lane}, state, layout, 10);
    EXPECT_EQ(r.calls.last(), QStringLiteral("trim 10 30")) << "the playhead within 8 pt is";
    // 9.9 s is 6.4 pt from the cue's end at 9.5 s. The playhead is moved to 30 s because at 10 s
    // it would lie within reach too.
    r.gestures.drag({x(9.9), lane}, state, layout, 30);
    EXPECT_EQ(r.calls.last(), QStringLiteral("trim 9.5 30")) << "a cue's end near the pointer is";
    r.gestures.drag({x(-5), lane}, state, layout, 50);
    EXPECT_EQ(r.calls.last(), QStringLiteral("trim 0 30"));
    const qsizetype trims = r.calls.size();
    r.gestures.release();
    EXPECT_EQ(r.calls.size(), trims + 1);
    EXPECT_EQ(r.calls.last(), QStringLiteral("trimmed")) << "saved once, on release";

    // The end edge of the other clip snaps to this clip's start.
    Recorder end;
    end.gestures.press({x(50) - 5, lane}, state, layout);
    // Dragging the end far left of the clip's own start stops at 40 + 0.5 s, so the limit
    // outweighs the snap to 20 s.
    end.gestures.drag({x(20.3), lane}, state, layout, 99);
    EXPECT_EQ(end.calls.last(), QStringLiteral("trim 40 40.5"));
    end.gestures.drag({x(120), lane}, state, layout, 99);
    EXPECT_EQ(end.calls.last(), QStringLiteral("trim 40 100")) << "kept within the film";
}

TEST(TimelineGestures, MarksAreGrabbedOnlyInPairs)
{
    TimelineCanvasState state = film();
    state.clips.clear();
    state.inPoint = 60.0;
    // A suggestion also starts at 60 s in film(), so this shows as well that suggestion edges
    // cannot be grabbed.
    EXPECT_FALSE(TimelineGestures::grabAt({x(60), lane}, state, layout));
    state.outPoint = 70.0;
    EXPECT_EQ(TimelineGestures::grabAt({x(60) + 5, lane}, state, layout)->edge, TimelineGestures::Edge::MarkStart);
    EXPECT_EQ(TimelineGestures::grabAt({x(70) - 5, lane}, state, layout)->edge, TimelineGestures::Edge::MarkEnd);
    // The reach is 5 pt: the two checks above sit right on it, this one half a point beyond.
    EXPECT_FALSE(TimelineGestures::grabAt({x(70) + 5.5, lane}, state, layout));
    EXPECT_FALSE(TimelineGestures::grabAt({x(70), 10}, state, layout)) << "not in the ruler";

    Recorder r;
    r.gestures.press({x(60), lane}, state, layout);
    // The start mark obeys the same half-second minimum: 70 − 0.5 = 69.5 s. Unlike a trim, a mark
    // has no closing call on release.
    r.gestures.drag({x(90), lane}, state, layout, 0);
    EXPECT_EQ(r.calls.last(), QStringLiteral("mark 69.5 70"));
    r.gestures.release();
    EXPECT_EQ(r.calls.size(), 1);
}

TEST(TimelineGestures, TheSelectedClipWinsWhereEdgesMeet)
{
    TimelineCanvasState state = film();
    state.clips[1].start = 30; // the second clip starts where the first ends
    // Both edges lie at the same x. With nothing selected the first clip's end is taken; selecting
    // the second clip turns the same point into its start.
    EXPECT_EQ(TimelineGestures::grabAt({x(30), lane}, state, layout)->edge, TimelineGestures::Edge::ClipEnd);
    state.selectedClipID = state.clips[1].id;
    const auto grab = TimelineGestures::grabAt({x(30), lane}, state, layout);
    EXPECT_EQ(grab->edge, TimelineGestures::Edge::ClipStart);
    EXPECT_EQ(grab->clip, state.clips[1].id);
}

} // namespace
