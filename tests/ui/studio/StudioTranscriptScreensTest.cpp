/*
 * Drives the studio's transcript column with clicks and keys, once with subtitles in two languages
 * and once with none. PlayerStudio holds the player, the studio model and the item, and hands out
 * the column's properties for the narrow side form or the wide stage form. With lines, the path
 * leads from a click to a Shift click, then to the bar that offers a clip, and ends in the item's
 * clip list. Several harnesses show the column over one and the same film, so later windows start
 * from the state the earlier steps left behind.
 */
#include "PlayerStudio.h"

#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Number, start, end and text of each line, with a gap after each before the next starts. The
// second is long enough to wrap in a narrow column, and the fourth carries markup.
const QList<SubtitleCue> english{{1, 5, 9, "Welcome to the show."},
                                 {2, 10, 14.5, "Today we talk about cutting film, and why a good cut feels invisible."},
                                 {3, 15, 19, "Let us start."},
                                 {4, 20, 24, "<b>Bold</b> claims first."},
                                 {5, 25, 29, "Then the details."}};
// Same numbers and times as the English lines, so the two tracks join into five transcript lines,
// not ten.
const QList<SubtitleCue> chinese{{1, 5, 9, "欢迎收看。"},
                                 {2, 10, 14.5, "今天聊剪辑，以及为什么好的剪辑让人察觉不到。"},
                                 {3, 15, 19, "我们开始吧。"},
                                 {4, 20, 24, "先说大胆的观点。"},
                                 {5, 25, 29, "再说细节。"}};

// A missing item yields a text that holds its name, so the comparison fails with a readable
// message instead of a null pointer ending the whole run.
QString text(const ScreenshotHarness &screen, const QString &name)
{
    QQuickItem *item = screen.find(name);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

// isVisible() also takes the item's parents into account. A missing item counts as not shown, so
// EXPECT_FALSE holds both for an item that is hidden and for one that was never created.
bool shown(const ScreenshotHarness &screen, const QString &name)
{
    QQuickItem *item = screen.find(name);
    return item && item->isVisible();
}

TEST(StudioTranscriptScreens, LinesSelectWithShiftAndBecomeAClip)
{
    PlayerStudio film(english, chinese);
    ASSERT_EQ(film.player->transcript().size(), 5);
    // 11 lies inside the second line, which starts at 10, so the click on that line further down
    // has to move the player to be noticed.
    film.player->seek(11);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("StudioTranscriptColumn"), film.properties(false, {320, 600}),
                                     QSize(320, 600)));
    ASSERT_TRUE(screen.settle());
    EXPECT_FALSE(shown(screen, QStringLiteral("makeClipBar")));
    EXPECT_TRUE(shown(screen, QStringLiteral("copyTranscript")));
    EXPECT_EQ(text(screen, QStringLiteral("trackBadge")), SubtitleLanguage::forCode(QStringLiteral("en")).badge);

    // The track switcher opens the studio's track popover; Escape closes it.
    screen.window()->requestActivate();
    // The Escape below has to reach the popover, so the test goes on only once the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window()));
    handClick(screen.window(), screen.centreOf(QStringLiteral("trackSwitcherButton")).toPoint());
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("tracks"));
    EXPECT_TRUE(shown(screen, QStringLiteral("studioTrackPopover")));
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    ASSERT_TRUE(screen.settle());
    EXPECT_FALSE(shown(screen, QStringLiteral("studioTrackPopover")));

    // Rows count from 0: studioLine1 is the second line, from 10 to 14.5.
    handClick(screen.window(), screen.centreOf(QStringLiteral("studioLine1")).toPoint());
    EXPECT_EQ(film.player->currentTime(), 10) << "a click seeks to the line";
    // Extends from row 1 to row 3, so three lines are selected and the row between them is taken
    // in without a click.
    handClick(screen.window(), screen.centreOf(QStringLiteral("studioLine3")).toPoint(), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("side"));
    EXPECT_EQ(film.player->currentTime(), 10) << "Shift extends without seeking";
    EXPECT_TRUE(shown(screen, QStringLiteral("makeClipBar")));
    EXPECT_EQ(text(screen, QStringLiteral("makeClipTitle")), QStringLiteral("已选 3 句"));
    // The range runs from the start of the first selected line to the end of the last, 10 to 24,
    // with the gaps between the lines included: 14 seconds.
    EXPECT_EQ(text(screen, QStringLiteral("makeClipRange")), QStringLiteral("0:10 – 0:24 · 0:14"));
    EXPECT_TRUE(screen.find(QStringLiteral("studioLine2"))->property("selected").toBool());

    handClick(screen.window(), screen.centreOf(QStringLiteral("makeClipButton")).toPoint());
    ASSERT_EQ(film.item->clips().size(), 1);
    EXPECT_EQ(film.item->clips()[0].start, 10);
    EXPECT_EQ(film.item->clips()[0].end, 24);
    // Making the clip uses up the selection, and the bar goes with it.
    EXPECT_FALSE(shown(screen, QStringLiteral("makeClipBar")));

    // The marks alone, without lines.
    film.player->seek(30);
    // The last line ends at 29, so marks at 30 and 32 touch no line and the bar has to name the
    // marks instead of counting lines.
    film.studio->markIn();
    film.player->seek(32);
    film.studio->markOut();
    EXPECT_EQ(text(screen, QStringLiteral("makeClipTitle")), QStringLiteral("入点到出点"));

    // A low window over the same film, with the marks still set, so the bar and the lines must
    // share 330 points of height.
    ScreenshotHarness small;
    ASSERT_TRUE(small.showComponent(QStringLiteral("StudioTranscriptColumn"), film.properties(false, {300, 330}),
                                    QSize(300, 330)));
    ASSERT_TRUE(small.settle());
    small.grab(QStringLiteral("small"));

    ScreenshotHarness stage;
    ASSERT_TRUE(stage.showComponent(QStringLiteral("StudioTranscriptColumn"), film.properties(true, {960, 600}),
                                    QSize(960, 600)));
    ASSERT_TRUE(stage.settle());
    stage.grab(QStringLiteral("stage"));
    // The wide form limits the width of a line: 640 at most in a column of 960.
    EXPECT_LE(stage.sceneRect(QStringLiteral("studioLine0")).width(), 640);
    // The marks live in the studio model and not in the column, so a column created afterwards
    // shows the bar from the start.
    EXPECT_TRUE(shown(stage, QStringLiteral("makeClipBar")));
}

TEST(StudioTranscriptScreens, WithoutLinesThePromptOrTheCover)
{
    // Built without any lines, so the column has nothing to list and must offer recognition
    // instead.
    PlayerStudio film;
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("StudioTranscriptColumn"), film.properties(false, {320, 600}),
                                     QSize(320, 600)));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("prompt"));
    EXPECT_EQ(text(screen, QStringLiteral("transcriptEmptyTitle")), QStringLiteral("还没有字幕"));
    EXPECT_TRUE(shown(screen, QStringLiteral("recognizeButton")));
    EXPECT_FALSE(shown(screen, QStringLiteral("studioTrackSwitcher"))) << "no track and no work";
    EXPECT_FALSE(shown(screen, QStringLiteral("copyTranscript")));

    screen.window()->requestActivate();
    // As above, Escape needs an active window to arrive at the popover.
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window()));
    handClick(screen.window(), screen.centreOf(QStringLiteral("recognizeButton")).toPoint());
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("recognize"));
    EXPECT_TRUE(shown(screen, QStringLiteral("recognizePopover")));
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    ASSERT_TRUE(screen.settle());
    EXPECT_FALSE(shown(screen, QStringLiteral("recognizePopover")));

    ScreenshotHarness stage;
    ASSERT_TRUE(stage.showComponent(QStringLiteral("StudioTranscriptColumn"), film.properties(true, {960, 600}),
                                    QSize(960, 600)));
    ASSERT_TRUE(stage.settle());
    stage.grab(QStringLiteral("stage"));
    // The stage form has an empty state and a recognise button of its own, under other names than
    // those in the side form.
    EXPECT_TRUE(shown(stage, QStringLiteral("stageEmptyState")));
    EXPECT_TRUE(shown(stage, QStringLiteral("stageRecognize")));
}

} // namespace
} // namespace pelko::test
