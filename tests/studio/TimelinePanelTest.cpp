/*
 * Checks the timeline panel from its parts up to the whole: lane names and header texts, the
 * arithmetic of scrolling and zooming, then a panel model on a studio fixture. The scrolling
 * functions are pure and share one mapping, x = 8 + time × points per second, minus the scroll
 * offset for a place in the view. The panel model copies the studio's clips, cues and suggestions
 * into a state, passes its gestures on to the studio, and keeps a zoom anchor until it is taken
 * once.
 */
#include "StudioFixture.h"

#include "studio/TimelineFrames.h"
#include "studio/TimelinePanelModel.h"
#include "studio/TimelinePanelTexts.h"
#include "studio/TimelineScrolling.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::cue;
using pelko::test::Studio;

namespace {

// Both texts are read as Latin-1, so pass plain ASCII.
SubtitleTrack track(const char *language, const char *file, bool original)
{
    SubtitleTrack made;
    made.languageCode = QString::fromLatin1(language);
    made.fileName = QString::fromLatin1(file);
    made.isOriginal = original;
    return made;
}


TEST(TimelineLaneNames, PictureTracksAndSound)
{
    Studio studio;
    studio.item->setSubtitleTracks({track("en", "video.en.srt", true), track("zh-Hans", "video.zh-Hans.srt", false)});
    // "original" picks the track flagged as original rather than one by language; the other entry
    // is a language code.
    const SubtitleSelection both{QStringLiteral("original"), QStringLiteral("zh-Hans")};
    const auto names = TimelinePanelTexts::laneNames(TimelineLayout::withVideo(), *studio.item, both);
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(names[0], (TimelinePanelTexts::LaneName{QStringLiteral("画面"), 24, 42}));
    EXPECT_EQ(names[1].title, studio.item->subtitleTracks()[0].shortDisplayName());
    // The picture lane starts at 24 and is 42 high, so it ends at 66, and the first subtitle lane
    // follows 4 pt below.
    EXPECT_EQ(names[1].y, 70);
    EXPECT_EQ(names[2].title, studio.item->subtitleTracks()[1].shortDisplayName());
    EXPECT_EQ(names[3], (TimelinePanelTexts::LaneName{QStringLiteral("声音"), 130, 44}));

    const auto soundOnly = TimelinePanelTexts::laneNames(TimelineLayout::audioOnly(), *studio.item,
                                                         SubtitleSelection{QStringLiteral("original"), std::nullopt});
    ASSERT_EQ(soundOnly.size(), 2);
    EXPECT_EQ(soundOnly[0].y, 24) << "no picture lane: the first subtitle lane leads";
    EXPECT_EQ(soundOnly[1], (TimelinePanelTexts::LaneName{QStringLiteral("声音"), 86, 92}));

    // An empty selection gives no subtitle names, which leaves the picture and the sound.
    const auto none = TimelinePanelTexts::laneNames(TimelineLayout::withVideo(), *studio.item, {});
    ASSERT_EQ(none.size(), 2);
    EXPECT_EQ(none[0].title, QStringLiteral("画面"));
}

TEST(TimelineHeader, TextsOfTheSwitchAndTheZoomButtons)
{
    EXPECT_EQ(TimelinePanelTexts::suggestionsSwitch(3), QStringLiteral("AI 建议 3"));
    EXPECT_EQ(TimelinePanelTexts::suggestionsSwitchTooltip(true), QStringLiteral("在时间线上隐藏 AI 建议"));
    EXPECT_EQ(TimelinePanelTexts::suggestionsSwitchTooltip(false), QStringLiteral("在时间线上显示 AI 建议"));
    EXPECT_EQ(TimelinePanelTexts::zoomOutTooltip(), QStringLiteral("缩小"));
    EXPECT_EQ(TimelinePanelTexts::zoomInTooltip(), QStringLiteral("放大"));
    EXPECT_EQ(TimelinePanelTexts::title(), QStringLiteral("时间线"));
}

TEST(TimelineScrolling, ZoomAroundThePointer)
{
    TimelineCanvasState state;
    state.duration = 600;
    // The arguments are the scroll offset and then x in the view: (400 + 100 − 8) / 16 = 30.75 s.
    // At 24 points per second that time lies at 8 + 738 = 746, so an offset of 646 keeps it at x
    // 100.
    const TimelineScrolling::ZoomAnchor anchor = TimelineScrolling::anchorAt(400, 100, state);
    EXPECT_EQ(anchor.time, 30.75);
    EXPECT_EQ(TimelineScrolling::anchoredOffset(anchor, 24), 646);
    // 2 − 8 is negative and becomes 0. In the next check, (9600 + 500 − 8) / 16 = 630.75 s is cut
    // to the duration of 600 s.
    EXPECT_EQ(TimelineScrolling::anchorAt(0, 2, state).time, 0) << "left of the start anchors 0";
    EXPECT_EQ(TimelineScrolling::anchorAt(9600, 500, state).time, 600) << "right of the end anchors the end";
    // The playhead's anchor is the middle of the view, 400 / 2 = 200, wherever the playhead was
    // before.
    EXPECT_EQ(TimelineScrolling::anchoredOffset(TimelineScrolling::playheadAnchor(10, 400), 24), 8 + 240 - 200);
}

TEST(TimelineScrolling, RevealFollowAndLimits)
{
    // A view of 800 pt from x 1000.
    EXPECT_FALSE(TimelineScrolling::revealOffset(70, 100, 16, 1000, 800)) << "wholly in view";
    // 50 s lies at 808, left of 1000. The new offset puts the start 40 pt inside the left edge,
    // and so does the next case, where the end at 1928 is past 1800.
    EXPECT_EQ(TimelineScrolling::revealOffset(50, 60, 16, 1000, 800), 8 + 800 - 40) << "starts left of the view";
    EXPECT_EQ(TimelineScrolling::revealOffset(100, 120, 16, 1000, 800), 8 + 1600 - 40) << "ends past its right edge";

    EXPECT_FALSE(TimelineScrolling::followOffset(100, 16, 1000, 800));
    // 110 s lies at 1768, past the limit of 1800 − 40 = 1760, while 100 s at 1608 is not.
    // Following places the playhead 160 pt from the left edge, which leaves room ahead of it.
    EXPECT_EQ(TimelineScrolling::followOffset(110, 16, 1000, 800), 8 + 1760 - 160) << "within 40 pt of the right";
    EXPECT_EQ(TimelineScrolling::followOffset(10, 16, 1000, 800), 8 + 160 - 160) << "left of the view";

    EXPECT_EQ(TimelineScrolling::clampedOffset(-20, 2000, 800), 0);
    // The largest offset is the document's width less the view's: 2000 − 800 = 1200. For the
    // narrow document this is negative, and 0 wins.
    EXPECT_EQ(TimelineScrolling::clampedOffset(5000, 2000, 800), 1200);
    EXPECT_EQ(TimelineScrolling::clampedOffset(300, 500, 800), 0) << "a narrow document stays at 0";
}

TEST(TimelineScrolling, Wheel)
{
    EXPECT_EQ(TimelineScrolling::wheel(true, 0, 120).zoomFactor, 1.1);
    // One notch back is the exact inverse of one notch forward, so the pair returns to the same
    // scale.
    EXPECT_EQ(TimelineScrolling::wheel(true, 0, -120).zoomFactor, 1 / 1.1);
    EXPECT_FALSE(TimelineScrolling::wheel(true, 0, 0).zoomFactor) << "no motion, no zoom";
    EXPECT_EQ(TimelineScrolling::wheel(true, 0, 0).scrollX, 0);
    EXPECT_EQ(TimelineScrolling::wheel(false, 0, 48).scrollX, 48) << "a plain wheel scrolls sideways";
    // Sideways motion is used as it is, and the vertical 10 is not added to it.
    EXPECT_EQ(TimelineScrolling::wheel(false, -30, 10).scrollX, -30);
}

// The panel is built last, when the lines and clips are in place. As a member of the derived
// struct it is destroyed before the base, so the model it refers to outlives it. The frames have
// no source, so these tests load no pictures.
struct PanelStudio : Studio {
    PanelStudio() : Studio(100)
    {
        player.lines = {cue(1, 3, QStringLiteral("一")), cue(5, 8, QStringLiteral("二"))};
        item->setClips({Clip{QUuid::createUuid(), QStringLiteral("甲"), 20, 30, 0.5}});
        panel = std::make_unique<TimelinePanelModel>(*model, new TimelineFrames(std::nullopt));
    }
    std::unique_ptr<TimelinePanelModel> panel;
};

TEST(TimelinePanel, SnapshotFollowsTheStudioAndHidesSuggestions)
{
    PanelStudio studio;
    EXPECT_EQ(studio.panel->state().duration, 100);
    EXPECT_EQ(studio.panel->state().cues.size(), 2);
    QSignalSpy changed(studio.panel.get(), &TimelinePanelModel::stateChanged);
    studio.item->setClipSuggestions({ClipSuggestion{QUuid::createUuid(), 1, QStringLiteral("建议"), {}, 40, 50}});
    EXPECT_EQ(studio.panel->state().suggestions.size(), 1);
    EXPECT_TRUE(studio.panel->hasSuggestions());
    // Hiding empties the suggestions in the panel's state only; the item keeps its own, which the
    // selection below relies on.
    studio.panel->toggleSuggestions();
    EXPECT_TRUE(studio.panel->state().suggestions.isEmpty());
    EXPECT_EQ(studio.panel->suggestionsSwitchTooltip(), QStringLiteral("在时间线上显示 AI 建议"));
    studio.model->selectSuggestion(studio.item->clipSuggestions()[0], false);
    EXPECT_EQ(studio.panel->state().suggestions.size(), 1) << "selecting one shows them again";
    const int count = changed.count();
    // Playback changes the time constantly, so listeners to stateChanged must not count on it for
    // the playhead.
    studio.panel->setTime(12);
    EXPECT_EQ(changed.count(), count) << "the time is not part of the snapshot";
}

TEST(TimelinePanel, ATrimDragSavesOnceOnRelease)
{
    PanelStudio studio;
    TimelineGestures &gestures = studio.panel->gestures();
    const TimelineLayout &layout = studio.panel->layout();
    const QUuid id = studio.item->clips()[0].id;
    // 2 pt left of the edge at 30 s, within grabbing reach.
    gestures.press({8 + 16 * 30 - 2, 80}, studio.panel->state(), layout); // the end edge
    // The state is fetched anew for each call because every drag already changes the clip in the
    // item.
    gestures.drag({8 + 16 * 35, 80}, studio.panel->state(), layout, 0);
    gestures.drag({8 + 16 * 40, 80}, studio.panel->state(), layout, 0);
    EXPECT_EQ(studio.item->clips()[0].end, 40);
    EXPECT_EQ(studio.saves, 0) << "no save while dragging";
    gestures.release();
    EXPECT_EQ(studio.saves, 1);
    EXPECT_EQ(studio.item->clips()[0].id, id);

    // A trim that ends where it began saves nothing.
    gestures.press({8 + 16 * 40 - 2, 80}, studio.panel->state(), layout);
    // The pointer moves 2 pt and lands on the edge's own time, so the end stays at 40 s and the
    // count of saves at 1.
    gestures.drag({8 + 16 * 40, 80}, studio.panel->state(), layout, 0);
    gestures.release();
    EXPECT_EQ(studio.saves, 1);
}

TEST(TimelinePanel, AZoomAtItsLimitLeavesNoAnchor)
{
    PanelStudio studio;
    studio.model->setPixelsPerSecond(200);
    // The arguments are the factor, x in the view and the scroll offset, so the last two come in
    // the opposite order to anchorAt. The scale is held at 200, and no anchor is left for a later
    // take to pick up.
    studio.panel->zoomAround(1.1, 100, 400);
    EXPECT_FALSE(studio.panel->takeZoomAnchor()) << "at the maximum nothing changed";
    studio.panel->zoomAround(1 / 1.1, 100, 400);
    const auto anchor = studio.panel->takeZoomAnchor();
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->x, 100);
    // The time is worked out with the scale before the zoom: 492 / 200 = 2.46 s. Using the reduced
    // scale would give the time of another place than the one under the pointer.
    EXPECT_NEAR(anchor->time, (400 + 100 - 8) / 200.0, 1e-12);
    EXPECT_FALSE(studio.panel->takeZoomAnchor()) << "taken once";
}

} // namespace
