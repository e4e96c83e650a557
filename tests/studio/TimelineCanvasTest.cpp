/*
 * Checks the timeline by painting it into images and reading single pixels, and checks the
 * arithmetic behind it by direct calls. At the default zoom a second is 16 points wide and 00:00
 * lies at x 8, so a time t is found at x = 8 + 16·t; most pixel positions below follow from that.
 * Painting tests fill in a TimelineCanvasState, choose a layout, paint, and compare colours with
 * those of Darkroom. Geometry tests need no image and mainly probe the edges of ranges, where a
 * change of one point or a small fraction of a second gives a different answer.
 */
#include "StudioFixture.h"

#include "common/Darkroom.h"
#include "studio/TimelineGeometry.h"
#include "studio/TimelinePainter.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::cue;

namespace {

// The colour `color` at `opacity` over `ground`, as a painter blends it.
QColor over(const QColor &ground, const QColor &color, double opacity)
{
    // Each channel is rounded on its own, which can differ by a step from the painter's own
    // blending. This is why blended colours are compared with a tolerance.
    const auto mix = [opacity](int a, int b) { return int(std::lround(a * (1 - opacity) + b * opacity)); };
    return QColor(mix(ground.red(), color.red()), mix(ground.green(), color.green()), mix(ground.blue(), color.blue()));
}

::testing::AssertionResult near(const QImage &image, int x, int y, const QColor &expected, int tolerance = 2)
{
    // The default tolerance of 2 per channel allows for rounding in blended colours. Opaque
    // colours are checked with 0, which demands an exact match.
    const QColor got = image.pixelColor(x, y);
    if (std::abs(got.red() - expected.red()) <= tolerance && std::abs(got.green() - expected.green()) <= tolerance &&
        std::abs(got.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << got.name().toStdString()
                                         << ", expected " << expected.name().toStdString();
}

QImage painted(const TimelineCanvasState &state, const TimelineLayout &layout, const AudioPeaks *peaks = nullptr,
               QSize size = QSize(1000, 186))
{
    QImage image(size, QImage::Format_RGB32);
    // Magenta marks pixels that were never painted, so an area the painter leaves out fails a
    // comparison with the panel colour.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    // The empty last member means there is no source of thumbnails; the test for thumbnails builds
    // its own scene.
    const TimelinePainter::Scene scene{state, layout, peaks, std::nullopt, {}};
    TimelinePainter::paint(painter, scene, QRectF(QPointF(0, 0), size), QRectF(QPointF(0, 0), size));
    return image;
}

TEST(TimelinePainting, NoDurationIsBarePanel)
{
    // The duration is left unset while a clip and an in point are present, so the test shows that
    // without a duration neither is drawn.
    TimelineCanvasState state;
    state.clips = {Clip{QUuid::createUuid(), QStringLiteral("片段"), 0, 5, 0.5}};
    state.inPoint = 1.0;
    const QImage image = painted(state, TimelineLayout::withVideo(), nullptr, QSize(300, 186));
    for (int y = 0; y < image.height(); ++y) {
        // ASSERT stops at the first wrong pixel, where EXPECT could report up to 55,800 of them.
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), Darkroom::panel()) << x << ", " << y;
    }
}

TEST(TimelinePainting, RulerTicksAtSixteenPointsPerSecond)
{
    TimelineCanvasState state;
    state.duration = 60;
    const QImage image = painted(state, TimelineLayout::withVideo());
    // Labels are 5 s apart at this zoom, with a minor tick halfway between. So x 8 and 88 are
    // major, x 48 is minor, and x 28, at 1.25 s, has none.
    const QColor &faint = Darkroom::textFaint();
    EXPECT_TRUE(near(image, 8, 13, faint, 0)) << "major tick at 0 s";
    EXPECT_TRUE(near(image, 88, 13, faint, 0)) << "major tick at 5 s";
    EXPECT_TRUE(near(image, 48, 13, Darkroom::panel(), 0)) << "a minor tick is shorter";
    EXPECT_TRUE(near(image, 48, 17, faint, 0)) << "minor tick at 2.5 s";
    EXPECT_TRUE(near(image, 48, 20, Darkroom::panel(), 0)) << "ticks end at y 20";
    EXPECT_TRUE(near(image, 28, 17, Darkroom::panel(), 0));
}

TEST(TimelinePainting, SelectedClipFillAndHandles)
{
    TimelineCanvasState state;
    state.duration = 60;
    const Clip selected{QUuid::createUuid(), QStringLiteral("选中"), 20, 30, 0.5};
    const Clip other{QUuid::createUuid(), QStringLiteral("其他"), 40, 50, 0.5};
    state.clips = {selected, other};
    state.selectedClipID = selected.id;
    const TimelineLayout layout = TimelineLayout::audioOnly(); // no tiles under the bands
    const QImage image = painted(state, layout);
    // Band of the selected clip: x 328 … 488; of the other 648 … 808.
    EXPECT_TRUE(near(image, 400, 60, over(Darkroom::panel(), Darkroom::amber(), 0.14)));
    // The selected band is tinted twice as strongly as the other one.
    EXPECT_TRUE(near(image, 700, 60, over(Darkroom::panel(), Darkroom::amber(), 0.07)));
    EXPECT_TRUE(near(image, 328, layout.primary.y + 20, Darkroom::amber(), 0)) << "start handle";
    // The band ends at x 488, which is already outside, so its last column is 487.
    EXPECT_TRUE(near(image, 487, layout.primary.y + 20, Darkroom::amber(), 0)) << "end handle";
    EXPECT_TRUE(near(image, 326, layout.primary.y + 20, Darkroom::amber(), 0)) << "handles reach 3 pt outside";
    // The wide tolerance makes this check stricter, since even a colour close to amber would fail
    // it.
    EXPECT_FALSE(near(image, 646, layout.primary.y + 20, Darkroom::amber(), 10)) << "an unselected clip has none";
    EXPECT_TRUE(near(image, 331, 10, Darkroom::amber(), 0)) << "the label pill sits in the ruler";
}

TEST(TimelinePainting, SilentPeaksDrawOnePointAtTheMiddle)
{
    TimelineCanvasState state;
    state.duration = 10;
    const TimelineLayout layout = TimelineLayout::withVideo();
    // Silence must still leave a thin line, so each bar has a minimum height of one point.
    const AudioPeaks silent{QList<float>(500, 0.0f)};
    const QImage image = painted(state, layout, &silent);
    const QColor bar = over(Darkroom::panel(), Darkroom::textSecondary(), 0.55);
    int rows = 0;
    // Goes down column 9, the second column of the first bar. Each row must be either the bar or
    // exactly the panel, so a faint, half-covered row would fail as well.
    for (int y = int(layout.audio.y); y < int(layout.audio.maxY()); ++y) {
        if (near(image, 9, y, bar))
            ++rows;
        else
            EXPECT_TRUE(near(image, 9, y, Darkroom::panel(), 0)) << y;
    }
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(near(image, 8, int(layout.audio.midY()), bar)) << "bars are 2 pt wide, 3 apart from 00:00";
    EXPECT_TRUE(near(image, 10, int(layout.audio.midY()), Darkroom::panel(), 0));

    const AudioPeaks loud{QList<float>(500, 1.0f)};
    const QImage full = painted(state, layout, &loud);
    // At full level the bar reaches almost the whole height of the lane; one row is left unchecked
    // at each edge.
    EXPECT_TRUE(near(full, 9, int(layout.audio.y) + 1, bar));
    EXPECT_TRUE(near(full, 9, int(layout.audio.maxY()) - 2, bar));
}

// The sound lane begins at 00:00, under the ruler's first tick, and ends with the film, at
// whatever scroll offset the strip is painted from.
TEST(TimelinePainting, TheSoundLaneSpansTheFilmOnly)
{
    TimelineCanvasState state;
    state.duration = 10; // ends at x 168
    const TimelineLayout layout = TimelineLayout::withVideo();
    const AudioPeaks loud{QList<float>(500, 1.0f)};
    const QImage image = painted(state, layout, &loud, QSize(300, 186));
    const QColor bar = over(Darkroom::panel(), Darkroom::textSecondary(), 0.55);
    const int y = int(layout.audio.midY());
    // Covers x 0 to 7, the margin before 00:00, where a lane beginning at the left edge of the
    // view would draw bars.
    for (int x = 0; x < int(TimelineGeometry::leftMargin); ++x)
        EXPECT_TRUE(near(image, x, y, Darkroom::panel(), 0)) << "before 00:00";
    EXPECT_TRUE(near(image, 8, y, bar)) << "the first bar at 00:00";
    EXPECT_TRUE(near(image, 9, y, bar));
    EXPECT_TRUE(near(image, 10, y, Darkroom::panel(), 0)) << "bars are 2 pt wide, 3 apart";
    EXPECT_TRUE(near(image, 11, y, bar));
    for (int x = 169; x < 300; ++x)
        EXPECT_TRUE(near(image, x, y, Darkroom::panel(), 0)) << "after the end";

    // A strip painted from further right keeps the bars where the whole lane has them.
    QImage strip(QSize(300, 186), QImage::Format_RGB32);
    strip.fill(Qt::magenta);
    QPainter painter(&strip);
    const TimelinePainter::Scene scene{state, layout, &loud, std::nullopt, {}};
    // The first rectangle is the part to repaint and the second the whole view. Bars begin at x 8
    // and every 3 points after, so x 98 and 99 are a bar and x 100 is a gap. A painter that began
    // counting at the strip's edge would draw a bar at 100 and fail.
    TimelinePainter::paint(painter, scene, QRectF(100, 0, 50, 186), QRectF(0, 0, 300, 186));
    painter.end();
    for (int x = 100; x < 150; ++x)
        EXPECT_EQ(strip.pixelColor(x, y), image.pixelColor(x, y)) << x;
}

TEST(TimelinePainting, ThumbnailsComeFromTheCacheTileByTile)
{
    TimelineCanvasState state;
    state.duration = 60;
    QList<std::pair<double, double>> asked;
    QImage red(16, 9, QImage::Format_RGB32);
    red.fill(Qt::red);
    const TimelineLayout layout = TimelineLayout::withVideo();
    QImage image(400, 186, QImage::Format_RGB32);
    QPainter painter(&image);
    // Records each time and spacing the painter asks for and answers with a red image, so both the
    // questions and the drawn result can be checked.
    const TimelinePainter::Scene scene{state, layout, nullptr, std::nullopt, [&](double t, double spacing) {
                                           asked.append({t, spacing});
                                           return std::optional<QImage>(red);
                                       }};
    TimelinePainter::paint(painter, scene, QRectF(0, 0, 400, 186), QRectF(0, 0, 400, 186));
    // The sixth tile begins near x 386 and is cut off by the edge at 400, but it is still asked
    // for.
    ASSERT_EQ(asked.size(), 6); // tiles start at 8, 83.67, … while below 400
    // The second tile is asked for at the time of its left edge, one stride after 00:00. The
    // spacing is the time one tile covers, which is why both values are the same here.
    EXPECT_NEAR(asked[1].first, TimelineGeometry::tileStride / 16, 1e-9);
    EXPECT_NEAR(asked[1].second, TimelineGeometry::tileStride / 16, 1e-9);
    EXPECT_EQ(image.pixelColor(20, 40), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(20, 20), Darkroom::panel()) << "the lane band stays below the ruler";
}

struct StepCase {
    double pixelsPerSecond;
    double step;
};
class TimelineRulerSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(TimelineRulerSteps, FirstStepAtLeastEightyPoints)
{
    // The label step is the first one that covers at least 80 points. At 16 points per second 5 s
    // gives exactly 80 and is enough, while at 79.9 a step of 1 s just misses and 2 s is taken. At
    // 0.02 even 3600 s covers only 72 points, so the coarsest step is used although it falls
    // short.
    EXPECT_EQ(TimelineGeometry::rulerLabelStep(GetParam().pixelsPerSecond), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(Zooms, TimelineRulerSteps, ::testing::Values(
    StepCase{16, 5}, StepCase{200, 1}, StepCase{0.25, 600}, StepCase{0.02, 3600}, StepCase{80, 1}, StepCase{79.9, 2}));

TEST(TimelineRulerSteps, Labels)
{
    // Hours appear only from 3600 s on and are not padded, while minutes and seconds have two
    // digits.
    EXPECT_EQ(TimelineGeometry::rulerLabel(3600), QStringLiteral("1:00:00"));
    EXPECT_EQ(TimelineGeometry::rulerLabel(3599), QStringLiteral("59:59"));
    EXPECT_EQ(TimelineGeometry::rulerLabel(65), QStringLiteral("01:05"));
}

TEST(TimelineGeometry, DocumentAndPlayhead)
{
    TimelineCanvasState state;
    state.duration = 100;
    // 100 s take 1600 points, and the margins add 56. With a larger view the document grows to
    // fill it, as the next line shows.
    EXPECT_EQ(TimelineGeometry::documentSize(state, QSizeF()), QSizeF(1656, 186));
    EXPECT_EQ(TimelineGeometry::documentSize(state, QSizeF(2000, 200)), QSizeF(2000, 200));
    // The time 10 s lies at x 168. The line, 1.5 wide from 167.5, and the head, 10 wide from
    // 163.25, are both centred on 168.25, so they must be moved together.
    EXPECT_EQ(TimelineGeometry::playheadLine(10, 16, 186), QRectF(167.5, 4, 1.5, 182));
    EXPECT_EQ(TimelineGeometry::playheadHead(10, 16), QRectF(163.25, 0, 10, 7));
    // Positions outside the film are held to its range, so dragging past either end gives 0 or the
    // full duration.
    EXPECT_EQ(TimelineGeometry::timeAt(-50, state), 0);
    EXPECT_EQ(TimelineGeometry::timeAt(1e6, state), 100);
}

struct CueCase {
    double time;
    std::optional<qsizetype> index;
};
class TimelineCurrentCue : public ::testing::TestWithParam<CueCase> {};

TEST_P(TimelineCurrentCue, HoldsStartButNotEnd)
{
    const QList<ComposedCue> cues = {cue(1, 3, QStringLiteral("a")), cue(5, 8, QStringLiteral("b")),
                                     cue(8, 9, QStringLiteral("c")), cue(12, 14, QStringLiteral("d"))};
    // A cue includes its start but not its end. At 8 s the second cue ends as the third begins,
    // and the answer is the third, index 2. At 3 s the first has just ended and nothing follows at
    // once, so there is none.
    EXPECT_EQ(TimelineGeometry::currentCueIndex(cues, GetParam().time), GetParam().index) << GetParam().time;
}

INSTANTIATE_TEST_SUITE_P(Times, TimelineCurrentCue, ::testing::Values(
    CueCase{0.5, std::nullopt}, CueCase{1, 0}, CueCase{2.9, 0}, CueCase{3, std::nullopt}, CueCase{4, std::nullopt},
    CueCase{8, 2}, CueCase{14, std::nullopt}, CueCase{20, std::nullopt}));

TEST(TimelineGeometry, ATimeInTheSameCueRedrawsNothingTheNextCueTwoColumns)
{
    TimelineCanvasState state;
    state.duration = 20;
    state.cues = {cue(1, 3, QStringLiteral("a")), cue(5, 8, QStringLiteral("b"))};
    const TimelineLayout layout = TimelineLayout::withVideo();
    // The third argument is the index of the cue current until now. At 2.5 s the first cue is
    // still current, so nothing needs painting.
    const TimelineGeometry::CueChange same = TimelineGeometry::cueChange(state, layout, 0, 2.5);
    EXPECT_EQ(same.cue, 0);
    EXPECT_TRUE(same.dirty.isEmpty());
    const TimelineGeometry::CueChange next = TimelineGeometry::cueChange(state, layout, 0, 6);
    EXPECT_EQ(next.cue, 1);
    // The cue left behind and the new one each need a repaint. The first runs from 1 to 3 s, x 24
    // to 56, and the second from 5 to 8 s, x 88 to 136; each rectangle is one point wider on both
    // sides.
    EXPECT_EQ(next.dirty, (QList<QRectF>{QRectF(23, 70, 34, 56), QRectF(87, 70, 50, 56)}));
    // At 4 s no cue is current and none was before, so nothing has changed.
    EXPECT_EQ(TimelineGeometry::cueChange(state, layout, std::nullopt, 4).dirty.size(), 0);
}

TEST(TimelineGeometry, FramesWantedWithinOneWidthOfTheView)
{
    // The view shows x 1000 … 1800 at 16 pt/s.
    EXPECT_TRUE(TimelineGeometry::isFrameWanted((1000 - 8) / 16.0, 16, 1000, 800));
    // One view width of 800 on either side gives the range 200 to 2600. Both edges are outside:
    // 201 and 2599 are wanted, 200 and 2600 are not. The term (x - 8) / 16 turns a position back
    // into a time.
    EXPECT_TRUE(TimelineGeometry::isFrameWanted((201 - 8) / 16.0, 16, 1000, 800));
    EXPECT_FALSE(TimelineGeometry::isFrameWanted((200 - 8) / 16.0, 16, 1000, 800));
    EXPECT_FALSE(TimelineGeometry::isFrameWanted((2600 - 8) / 16.0, 16, 1000, 800));
    EXPECT_TRUE(TimelineGeometry::isFrameWanted((2599 - 8) / 16.0, 16, 1000, 800));
}

// A suggestion starting with a clip puts its label after the clip's, which stays whole.
TEST(TimelinePainting, SuggestionLabelKeepsClearOfTheClipLabel)
{
    TimelineCanvasState state;
    state.duration = 60;
    state.clips = {Clip{QUuid::createUuid(), QStringLiteral("开场白"), 2, 14, 0.5}};
    // This image without the suggestion is the reference: whatever differs from it in the second
    // image was drawn for the suggestion.
    const QImage clipOnly = painted(state, TimelineLayout::withVideo());
    state.suggestions = {ClipSuggestion{QUuid::createUuid(), 1, QStringLiteral("欢迎"), {}, 2, 12}};
    const QImage both = painted(state, TimelineLayout::withVideo());

    const int left = int(TimelineGeometry::xOf(2, state.pixelsPerSecond));
    // Scans row 10, inside the ruler, across the clip's span from x 40 to 232 and keeps the last
    // column that is not bare panel.
    int pillRight = left;
    for (int x = left; x < int(TimelineGeometry::xOf(14, state.pixelsPerSecond)); ++x) {
        if (clipOnly.pixelColor(x, 10) != Darkroom::panel())
            pillRight = x;
    }
    ASSERT_GT(pillRight, left + 40) << "the clip's label is drawn";
    for (int y = 2; y < 18; ++y) {
        // Goes one column past the label, so a gap must remain before the suggestion's label
        // begins.
        for (int x = left; x <= pillRight + 1; ++x)
            ASSERT_EQ(both.pixelColor(x, y), clipOnly.pixelColor(x, y)) << x << ", " << y;
    }
    int suggestionInk = 0;
    // Counting differences from the reference leaves out the ruler's own drawing, which is the
    // same in both images.
    for (int x = pillRight + 2; x < int(TimelineGeometry::xOf(12, state.pixelsPerSecond)); ++x)
        suggestionInk += both.pixelColor(x, 10) != clipOnly.pixelColor(x, 10);
    EXPECT_GT(suggestionInk, 10) << "the suggestion's label follows the clip's";

    // A short clip's label pushes the suggestion's out of the clip's band: a strip beside the
    // clip, drawn alone as when a thumbnail arrives, shows the same label as the whole.
    state.clips.first().end = 5;
    const QImage whole = painted(state, TimelineLayout::withVideo());
    // The clip now ends at x 88 and the strip runs from x 104 to 200. The clip lies wholly outside
    // the strip, yet its label decides where the suggestion's label goes, so the painter has to
    // take it into account even when only the strip is repainted.
    const QRectF strip(TimelineGeometry::xOf(6, state.pixelsPerSecond), 0, 6 * state.pixelsPerSecond, 22);
    QImage part(whole.size(), QImage::Format_RGB32);
    part.fill(Qt::magenta);
    {
        QPainter painter(&part);
        const TimelinePainter::Scene scene{state, TimelineLayout::withVideo(), nullptr, std::nullopt, {}};
        TimelinePainter::paint(painter, scene, strip, QRectF(QPointF(0, 0), QSizeF(whole.size())));
    }
    int differing = 0;
    int ink = 0;
    for (int y = int(strip.top()); y < int(strip.bottom()); ++y) {
        for (int x = int(strip.left()); x < int(strip.right()); ++x) {
            differing += part.pixelColor(x, y) != whole.pixelColor(x, y);
            // Two blank strips would also agree, so the test counts painted pixels to show that
            // there was something to compare.
            ink += whole.pixelColor(x, y) != Darkroom::panel();
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 20) << "the strip holds part of the suggestion's label";
}

TEST(TimelinePainting, FirstVisibleCueLooksBackAtMostFour)
{
    // Cues starting every second, all running to 10 s.
    QList<ComposedCue> cues;
    for (int i = 0; i < 10; ++i)
        cues.append(cue(i, 10, QStringLiteral("cue")));
    // The first cue to start at or after 8.5 s is index 9, and four back from it is 5. Cues 0 to 4
    // are still running at that time but are left out, because the look back is limited.
    EXPECT_EQ(TimelinePainter::firstVisibleCue(cues, 8.5), 5) << "no more than four back from the first at 9 s";
    // Here the first is index 3, and looking back stops at the start of the list.
    EXPECT_EQ(TimelinePainter::firstVisibleCue(cues, 2.5), 0);
    cues = {cue(0, 1, QStringLiteral("a")), cue(2, 3, QStringLiteral("b")), cue(4, 5, QStringLiteral("c"))};
    // The cue at index 1 ended at 3 s but is returned all the same, so the result is a place to
    // start from and not proof that the cue is visible.
    EXPECT_EQ(TimelinePainter::firstVisibleCue(cues, 3.5), 1) << "one before the first to start at or after t0";
    EXPECT_EQ(TimelinePainter::firstVisibleCue(cues, 0), 0);
}

} // namespace
