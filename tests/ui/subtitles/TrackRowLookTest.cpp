/*
 * Checks the objects that decide how a track row, its progress bar and its bilingual chip look,
 * without loading any QML. Inputs such as status, hover and choice go in through setters, and the
 * tests read back the derived heights, colours, texts and visible controls. The trailing controls
 * are covered by a table with a fresh object for each entry. Most other tests take one object
 * through several states, so earlier settings stay in force and the order of the calls matters.
 */
#include "BilingualChipLook.h"
#include "ProgressBarLook.h"
#include "SourceTrackRowLook.h"
#include "common/Darkroom.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pelko;
using Kind = SourceTrackRowLook::StatusKind;

namespace {

// Builds an expected colour through setAlphaF, so its alpha is rounded to QColor's integer channel
// just as the tested one is; equality would otherwise hang on tiny differences.
QColor withAlpha(const QColor &colour, double alpha)
{
    QColor c = colour;
    c.setAlphaF(float(alpha));
    return c;
}

// Which trailing controls a source row shows for each mix of choice, hover, redo and chip.
struct TrailingCase {
    // Becomes the suffix of the generated test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char *name;
    Kind kind;
    // The inputs, one for each setter called in the test. The table fills the fields by position,
    // so two swapped flags would still compile.
    bool isOn, hovering, canRedo, bilingual, hasAction;
    // The expected answers, in the order in which the test reads them.
    bool redo, checkmark, chip, stop, pill;
};

class SourceRowTrailing : public ::testing::TestWithParam<TrailingCase> {};

TEST_P(SourceRowTrailing, ShowsTheControlsOfItsStatus)
{
    const TrailingCase &c = GetParam();
    SourceTrackRowLook look;
    look.setStatusKind(c.kind);
    look.setIsOn(c.isOn);
    look.setHovering(c.hovering);
    look.setCanRedo(c.canRedo);
    look.setHasBilingual(c.bilingual);
    look.setHasStatusAction(c.hasAction);
    EXPECT_EQ(look.showsRedoControls(), c.redo);
    EXPECT_EQ(look.showsCheckmark(), c.checkmark);
    EXPECT_EQ(look.showsChip(), c.chip);
    EXPECT_EQ(look.showsStop(), c.stop);
    EXPECT_EQ(look.showsActionPill(), c.pill);
}

// For a source row, hovering puts the redo controls in place of the checkmark, but only if a redo
// is possible; a chip also displaces the checkmark, yet stays beside the redo controls. Progress
// shows the stop button alone, even with every other input on. Failure, warning and note show at
// most the action pill.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceRowTrailing,
    ::testing::Values(
        //            name                     kind            on     hover  redo   chip   action   redo   check  chip   stop   pill
        TrailingCase{"chosen", Kind::Source, true, false, true, false, false, false, true, false, false, false},
        TrailingCase{"chosenWithChip", Kind::Source, true, false, true, true, false, false, false, true, false, false},
        TrailingCase{"hoveredRedoable", Kind::Source, true, true, true, false, false, true, false, false, false, false},
        TrailingCase{"hoveredKeepsChip", Kind::Source, true, true, true, true, false, true, false, true, false, false},
        TrailingCase{"hoveredNotRedoable", Kind::Source, true, true, false, false, false, false, true, false, false, false},
        TrailingCase{"notChosen", Kind::Source, false, false, true, false, false, false, false, false, false, false},
        TrailingCase{"progressHovered", Kind::Progress, true, true, true, true, true, false, false, false, true, false},
        TrailingCase{"failureHovered", Kind::Failure, true, true, true, false, true, false, false, false, false, true},
        TrailingCase{"warningNoAction", Kind::Warning, false, true, true, false, false, false, false, false, false, false},
        TrailingCase{"noteWithAction", Kind::Note, false, false, false, false, true, false, false, false, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SourceRowLook, HeightStatusLineAndColoursFollowTheStatus)
{
    SourceTrackRowLook look;
    EXPECT_EQ(look.rowHeight(), 44);
    EXPECT_FALSE(look.showsStatusLine()); // an empty text shows no line, the height stays
    look.setStatusKind(Kind::Progress);
    EXPECT_EQ(look.rowHeight(), 50);
    EXPECT_TRUE(look.showsProgressBar()); // the bar stays even without a text
    look.setStatusText(QStringLiteral("识别中 · 42%"));
    EXPECT_TRUE(look.showsStatusLine());
    EXPECT_EQ(look.statusColor(), Darkroom::amber());

    // The same object goes through all four kinds and still holds the progress text set above, so
    // only the kind can account for the differences.
    const std::pair<Kind, QColor> colours[] = {
        {Kind::Source, withAlpha(Darkroom::text(), 0.45)},
        {Kind::Note, withAlpha(Darkroom::text(), 0.45)},
        {Kind::Warning, SourceTrackRowLook::warningOrange()},
        {Kind::Failure, Darkroom::coral()},
    };
    for (const auto &[kind, colour] : colours) {
        look.setStatusKind(kind);
        // The kind is printed as a number so that a failure tells which entry of the loop it came
        // from.
        EXPECT_EQ(look.statusColor(), colour) << int(kind);
        // A failure's reason wraps to a second line.
        EXPECT_EQ(look.rowHeight(), kind == Kind::Failure ? 58 : 44);
        EXPECT_EQ(look.statusLineCount(), kind == Kind::Failure ? 2 : 1);
        EXPECT_FALSE(look.showsProgressBar());
    }
    EXPECT_EQ(SourceTrackRowLook::statusKindOf(SourceTrackStatus::Kind::warning), Kind::Warning);
}

// Uses the plain row rather than the source row, which is why the height is 36 and not 44.
TEST(SourceRowLook, BackgroundAndBadgeMarkTheChoiceThenTheHover)
{
    TrackRowLook look;
    EXPECT_EQ(look.background(), QColor(Qt::transparent));
    EXPECT_EQ(look.badgeFill(), withAlpha(Darkroom::text(), 0.10));
    EXPECT_EQ(look.badgeInk(), withAlpha(Darkroom::text(), 0.80));
    look.setHovering(true);
    EXPECT_EQ(look.background(), withAlpha(Darkroom::text(), 0.07));
    EXPECT_FALSE(look.showsCheckmark());
    look.setIsOn(true);
    // Hover is still on here, so this also shows that the choice wins: amber at 0.14 replaces the
    // text colour at 0.07.
    EXPECT_EQ(look.background(), withAlpha(Darkroom::amber(), 0.14));
    EXPECT_EQ(look.badgeFill(), Darkroom::amber());
    EXPECT_EQ(look.badgeInk(), Darkroom::onAmber());
    EXPECT_TRUE(look.showsCheckmark());
    EXPECT_EQ(look.rowHeight(), 36);
}

// Stopping a first recognition or translation keeps nothing: only a redo keeps an old version.
TEST(SourceRowLook, TheStopTooltipPromisesAnOldVersionOnlyWhereThereIsOne)
{
    SourceTrackRowLook look;
    int changes = 0;
    QObject::connect(&look, &SourceTrackRowLook::lookChanged, [&] { ++changes; });
    EXPECT_EQ(look.stopTooltip(), QStringLiteral("停止"));
    look.setHasTrack(true);
    EXPECT_EQ(look.stopTooltip(), QStringLiteral("停止，保留旧版本"));
    look.setHasTrack(true);
    // The second call repeats the value already held and must stay silent, so two calls count as
    // one change.
    EXPECT_EQ(changes, 1);
}

TEST(SourceRowLook, SettersNotifyOnlyOnChange)
{
    SourceTrackRowLook look;
    int changes = 0;
    QObject::connect(&look, &TrackRowLook::lookChanged, [&] { ++changes; });
    // These three calls repeat the initial values, so a count of zero also pins the defaults: a
    // source row, not hovered, without text.
    look.setStatusKind(Kind::Source);
    look.setHovering(false);
    look.setStatusText({});
    EXPECT_EQ(changes, 0);
    look.setStatusKind(Kind::Failure);
    look.setStatusKind(Kind::Failure);
    EXPECT_EQ(changes, 1);
}

// A fraction counts only when it is known and finite. Then 1.7 becomes 1 and -0.2 becomes 0, while
// NaN and infinity both give 0, so infinity must be caught before the clamp or it would fill the
// bar. With no known fraction the 0.9 is ignored, and the bar shows 0.15 at half opacity.
TEST(ProgressBarLook, ClampsKnownFractionsAndShowsAStillFifteenPercentOtherwise)
{
    struct Case {
        bool has;
        double fraction;
        double fill;
        double opacity;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {true, 0.42, 0.42, 1}, {true, 1.7, 1, 1}, {true, -0.2, 0, 1}, {true, nan, 0, 1},
        {true, inf, 0, 1},     {false, 0.9, 0.15, 0.5},
    };
    for (const Case &c : cases) {
        ProgressBarLook look;
        look.setHasFraction(c.has);
        look.setFraction(c.fraction);
        EXPECT_DOUBLE_EQ(look.fillFraction(), c.fill) << c.fraction;
        EXPECT_DOUBLE_EQ(look.fillOpacity(), c.opacity);
    }
}

// The original's name appears in the tooltip only; the title stays the same short word. The first
// colours are read before setIsOn, so they are those of a chip that is off.
TEST(BilingualChipLook, NamesTheOriginalAndFillsAmberWhenOn)
{
    BilingualChipLook chip;
    chip.setOriginalName(QStringLiteral("英语"));
    EXPECT_EQ(chip.title(), QStringLiteral("双语"));
    EXPECT_EQ(chip.tooltip(), QStringLiteral("在字幕下方同时显示原文（英语）"));
    EXPECT_EQ(chip.fill(), withAlpha(Darkroom::text(), 0.12));
    EXPECT_EQ(chip.ink(), withAlpha(Darkroom::text(), 0.85));
    chip.setIsOn(true);
    EXPECT_EQ(chip.fill(), Darkroom::amber());
    EXPECT_EQ(chip.ink(), Darkroom::onAmber());
}

} // namespace
