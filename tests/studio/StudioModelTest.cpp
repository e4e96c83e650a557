/*
 * Tests the editing state of the studio: in and out marks, line selection, making, renaming and
 * deleting clips, and the timeline's zoom, together with the helpers for default titles and
 * timecodes. Most tests set the fake player's time or transcript, call the model, and then check
 * its state next to the side effects: seeks, saves, signals and usage events. How often something
 * is saved or signalled is part of what they pin down.
 */
#include "StudioFixture.h"

#include "studio/ClipTitle.h"
#include "studio/StudioTimecode.h"
#include "studio/TimelineZoom.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pelko;
using pelko::test::cue;
using pelko::test::Studio;

namespace {

const QList<ComposedCue> tenLines = [] {
    QList<ComposedCue> lines;
    for (int i = 0; i < 10; ++i)
        lines.append(cue(i * 10.0, i * 10.0 + 8, QStringLiteral("第 %1 行").arg(i)));
    return lines;
}();

struct RangeCase {
    double in;
    double out;
    bool makesRange;
};
class StudioMarks : public ::testing::TestWithParam<RangeCase> {};

TEST_P(StudioMarks, RangeNeedsHalfASecondAndMakesExactlyThatClip)
{
    const RangeCase c = GetParam();
    Studio studio;
    // Marks take their time from the play head, so the fake player is moved before each call.
    studio.player.time = c.in;
    studio.model->markIn();
    studio.player.time = c.out;
    studio.model->markOut();
    EXPECT_EQ(studio.model->currentRange().has_value(), c.makesRange);
    EXPECT_EQ(studio.model->canMakeClip(), c.makesRange);

    const std::optional<Clip> clip = studio.model->makeClip();
    ASSERT_EQ(clip.has_value(), c.makesRange);
    // A range that is too short must leave no trace: no clip in the film and no save.
    if (!clip) {
        EXPECT_TRUE(studio.item->clips().isEmpty());
        EXPECT_EQ(studio.saves, 0);
        return;
    }
    EXPECT_EQ(clip->start, c.in);
    EXPECT_EQ(clip->end, c.out);
    EXPECT_EQ(clip->cropCenter, 0.5);
    EXPECT_EQ(studio.item->clips(), QList<Clip>{*clip});
    EXPECT_EQ(studio.model->selectedClipID(), clip->id);
    // Making a clip uses up the marks and the line selection, so the next clip starts from a clean
    // state.
    EXPECT_FALSE(studio.model->inPoint() || studio.model->outPoint() || studio.model->selectedLines());
    EXPECT_EQ(studio.saves, 1);
    ASSERT_EQ(studio.usage.named(QStringLiteral("clip_created")).size(), 1);
    EXPECT_EQ(studio.usage.named(QStringLiteral("clip_created"))[0].second,
              (QVariantMap{{QStringLiteral("source"), QStringLiteral("manual")}, {QStringLiteral("count"), 1}}));
}

// The limit of half a second is inclusive: 0.49 s makes no range, exactly 0.5 s does.
INSTANTIATE_TEST_SUITE_P(Ranges, StudioMarks, ::testing::Values(
    RangeCase{10.0, 10.49, false},
    RangeCase{10.0, 10.5, true},
    RangeCase{0.0, 120.25, true}));

TEST(StudioMarks, AMarkOnTheOtherClearsIt)
{
    Studio studio;
    studio.player.time = 20;
    studio.model->markOut();
    // The play head has not moved since markOut, so both marks would fall on 20 and enclose
    // nothing. The newer mark stays and the older one goes.
    studio.model->markIn(); // at the out mark
    EXPECT_EQ(studio.model->inPoint(), 20.0);
    EXPECT_FALSE(studio.model->outPoint());

    studio.player.time = 20;
    studio.model->markOut(); // at the in mark
    EXPECT_EQ(studio.model->outPoint(), 20.0);
    EXPECT_FALSE(studio.model->inPoint());

    studio.model->setRange(-3, -5);
    EXPECT_EQ(studio.model->inPoint(), 0.0);
    EXPECT_EQ(studio.model->outPoint(), -3.0);
}

TEST(StudioMarks, MarksNotifyOnlyOnChange)
{
    Studio studio;
    QSignalSpy in(studio.model.get(), &StudioModel::inPointChanged);
    studio.player.time = 4;
    studio.model->markIn();
    // The same time again is no change and sends no signal.
    studio.model->markIn();
    EXPECT_EQ(in.count(), 1);
    QSignalSpy zoom(studio.model.get(), &StudioModel::pixelsPerSecondChanged);
    // 16 is already the scale of a fresh model, so setting it must stay silent.
    studio.model->setPixelsPerSecond(16);
    EXPECT_EQ(zoom.count(), 0);
}

TEST(StudioLines, SelectingWithAndWithoutAnAnchor)
{
    Studio studio;
    studio.player.lines = tenLines;

    studio.model->selectLine(3, false);
    EXPECT_EQ(studio.model->anchorLine(), 3);
    EXPECT_EQ(studio.player.seeks, QList<double>{30.0});
    studio.model->selectLine(7, true);
    EXPECT_EQ(studio.model->selectedLines(), (StudioModel::LineRange{3, 7}));
    EXPECT_EQ(studio.model->inPoint(), 30.0);
    EXPECT_EQ(studio.model->outPoint(), 78.0);
    EXPECT_EQ(studio.player.seeks.size(), 1) << "extending does not seek";
    EXPECT_EQ(studio.model->anchorLine(), 3);

    // Without an anchor the selection's first line serves, and stays no anchor.
    studio.model->setRange(50, 98);
    studio.model->setSelectedLines(StudioModel::LineRange{5, 9});
    // The selection 5 to 9 has no anchor, so its first line pairs with 2 and the result is 2 to 5,
    // not 2 to 9.
    studio.model->selectLine(2, true);
    EXPECT_EQ(studio.model->selectedLines(), (StudioModel::LineRange{2, 5}));
    EXPECT_FALSE(studio.model->anchorLine());

    // An index past the lines does nothing.
    studio.model->selectLine(10, false);
    studio.model->selectLine(-1, true);
    EXPECT_EQ(studio.model->selectedLines(), (StudioModel::LineRange{2, 5}));
    EXPECT_EQ(studio.player.seeks.size(), 1);

    // A mark set by hand no longer matches the borders of the selected lines, so the line
    // selection is dropped.
    studio.model->markIn();
    EXPECT_FALSE(studio.model->selectedLines());
}

struct TitleCase {
    const char *line;
    double start;
    double end;
    const char *title;
};
class StudioClipTitles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(StudioClipTitles, FromTheFirstOverlappingLine)
{
    const TitleCase c = GetParam();
    const QList<ComposedCue> lines = {cue(0, 5, QStringLiteral("开头")), cue(10, 20, QString::fromUtf8(c.line)),
                                      cue(30, 40, QStringLiteral("后面"))};
    // The last argument is the number of clips that exist already. When no line offers a title,
    // the next number is used: 2 gives "片段 3".
    EXPECT_EQ(defaultClipTitle(lines, c.start, c.end, 2), QString::fromUtf8(c.title));
}

// Spaces and punctuation are stripped at the ends, while the comma inside stays. Eighteen
// characters fit; a nineteenth is cut and replaced by an ellipsis. A thumb with its skin tone
// counts as one character although it takes four UTF-16 units, so counting units would cut inside
// the fifth thumb.
INSTANTIATE_TEST_SUITE_P(Titles, StudioClipTitles, ::testing::Values(
    TitleCase{"  Hello, world!  ", 12, 14, "Hello, world"},
    TitleCase{"一二三四五六七八九十一二三四五六七八", 12, 14, "一二三四五六七八九十一二三四五六七八"},
    TitleCase{"一二三四五六七八九十一二三四五六七八九", 12, 14, "一二三四五六七八九十一二三四五六七八…"},
    TitleCase{"👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽", 12, 14,
              "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽…"},
    TitleCase{"……！！", 12, 14, "片段 3"},       // only punctuation
    TitleCase{"中间", 21, 29, "片段 3"},         // over no line
    TitleCase{"中间", 20, 30, "片段 3"},         // touching is no overlap
    TitleCase{"中间", 4, 12, "开头"}));          // the first line wins

TEST(StudioClips, RenameKeepsTitleOfSpacesAndSavesOnlyAChange)
{
    Studio studio;
    studio.model->setRange(1, 5);
    const Clip clip = *studio.model->makeClip();
    // Making the clip has saved once already; from here on the count covers the renames alone.
    studio.saves = 0;

    // A title that is empty after trimming is ignored, and the old one stays.
    studio.model->renameClip(clip, QStringLiteral("   \n"));
    studio.model->renameClip(clip, clip.title);
    EXPECT_EQ(studio.saves, 0);
    studio.model->renameClip(clip, QStringLiteral("  新名字\n"));
    EXPECT_EQ(studio.item->clips()[0].title, QStringLiteral("新名字"));
    EXPECT_EQ(studio.saves, 1);
    Clip stranger = clip;
    // The same clip under an unknown id: clips are found by id, so nothing is renamed or saved.
    stranger.id = QUuid::createUuid();
    studio.model->renameClip(stranger, QStringLiteral("别的"));
    EXPECT_EQ(studio.saves, 1);
}

TEST(StudioClips, DeleteClearsTheSelectionAndAlwaysSaves)
{
    Studio studio;
    studio.model->setRange(1, 5);
    const Clip first = *studio.model->makeClip();
    studio.model->setRange(10, 15);
    const Clip second = *studio.model->makeClip();
    EXPECT_EQ(second.title, QStringLiteral("片段 2"));
    studio.saves = 0;

    studio.model->deleteClip(first.id);
    // The clip made last is the selected one, so deleting the first leaves the selection alone.
    EXPECT_EQ(studio.model->selectedClipID(), second.id) << "another clip's deletion keeps the selection";
    studio.model->deleteClip(second.id);
    EXPECT_FALSE(studio.model->selectedClipID());
    studio.model->deleteClip(QUuid::createUuid());
    EXPECT_TRUE(studio.item->clips().isEmpty());
    // Three calls, three saves: the deletion of an unknown id saves as well.
    EXPECT_EQ(studio.saves, 3);
}

struct FitCase {
    double duration;
    double fit;
};
class StudioZoomFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(StudioZoomFit, FitsAboutNineHundredPoints)
{
    EXPECT_NEAR(TimelineZoom::fitPixelsPerSecond(GetParam().duration), GetParam().fit, 1e-12) << GetParam().duration;
}

// The scale is 900 divided by the duration, kept between 0.02 and 16. 60 s gives 15 and 3600 s
// gives 0.25; 56.25 s is where the upper limit begins, and 90000 s would give 0.01 and is raised
// to 0.02. Zero and NaN give the upper limit.
INSTANTIATE_TEST_SUITE_P(Durations, StudioZoomFit, ::testing::Values(
    FitCase{0, 16}, FitCase{1, 16}, FitCase{30, 16}, FitCase{56.25, 16}, FitCase{60, 15}, FitCase{3600, 0.25},
    FitCase{45000, 0.02}, FitCase{90000, 0.02}, FitCase{std::numeric_limits<double>::quiet_NaN(), 16}));

TEST(StudioZoom, FractionButtonsAndLimits)
{
    Studio studio(3600);
    EXPECT_EQ(studio.model->fitPixelsPerSecond(), 0.25);
    // The fraction runs by ratio and not by difference, from the fitting scale of 0.25 to 200.
    // Half way is 0.25 × √(200 / 0.25) ≈ 7.07, where an even scale would give about 100.
    studio.model->setZoomFraction(0.5);
    EXPECT_NEAR(studio.model->pixelsPerSecond(), 7.0711, 1e-4);
    EXPECT_NEAR(studio.model->zoomFraction(), 0.5, 1e-12);
    studio.model->setZoomFraction(2);
    EXPECT_EQ(studio.model->pixelsPerSecond(), 200);
    studio.model->setZoomFraction(-1);
    EXPECT_EQ(studio.model->pixelsPerSecond(), 0.25);
    // Already at the fitting scale, so zooming out further changes nothing.
    studio.model->zoom(1 / 1.5);
    EXPECT_EQ(studio.model->pixelsPerSecond(), 0.25);
    studio.model->setPixelsPerSecond(150);
    // 150 × 1.5 would be 225 and is capped at 200.
    studio.model->zoom(1.5);
    EXPECT_EQ(studio.model->pixelsPerSecond(), 200);

    // The longer of the film's and the player's durations counts.
    Studio shortFilm(0);
    EXPECT_EQ(shortFilm.model->fitPixelsPerSecond(), 16);
    // Changed after the model was built, which shows that the player's length is read anew when
    // the scale is asked for: 900 / 60 = 15.
    shortFilm.player.length = 60;
    EXPECT_EQ(shortFilm.model->fitPixelsPerSecond(), 15);
}

struct TimecodeCase {
    double seconds;
    double frameRate;
    const char *text;
};
class StudioTimecodes : public ::testing::TestWithParam<TimecodeCase> {};

TEST_P(StudioTimecodes, FormatsFrames)
{
    const TimecodeCase c = GetParam();
    EXPECT_EQ(studioTimecode(c.seconds, c.frameRate), QString::fromLatin1(c.text)) << c.seconds << " @ " << c.frameRate;
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Time becomes whole frames first, which are then split by the rate rounded to a whole number.
// 3661.5 s at 25 is 91537 frames: 3661 seconds and 12 frames. At 0.5 the 10.5 s hold five frames,
// and with a rounded rate of at least 1 they read as five seconds. Negative or non-finite times
// and unusable rates give zero.
INSTANTIATE_TEST_SUITE_P(Times, StudioTimecodes, ::testing::Values(
    TimecodeCase{3661.5, 25, "01:01:01:12"},
    TimecodeCase{1.0, 29.97, "00:00:00:29"},
    TimecodeCase{1.0, 23.976, "00:00:00:23"},
    TimecodeCase{10.5, 0.5, "00:00:05:00"},
    TimecodeCase{-4, 30, "00:00:00:00"},
    TimecodeCase{nan, 30, "00:00:00:00"},
    TimecodeCase{inf, 30, "00:00:00:00"},
    TimecodeCase{-inf, 30, "00:00:00:00"},
    TimecodeCase{12, nan, "00:00:00:00"},
    TimecodeCase{12, 0, "00:00:00:00"}));

TEST(StudioTimecodes, UsesTheModelsFrameRate)
{
    Studio studio;
    EXPECT_EQ(studio.model->frameRate(), 30);
    // 1.5 s at the default 30 frames is 45 frames: one second and 15 frames.
    EXPECT_EQ(studio.model->timecode(1.5), QStringLiteral("00:00:01:15"));
}

} // namespace
