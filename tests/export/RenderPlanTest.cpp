/*
 * Checks the arithmetic behind an export without running FFmpeg: which filter chain and output
 * size follow from a source size, a frame, a size cap, subtitles and a watermark. Each PlanCase
 * row goes through RenderPlan::make and is compared as exact text, so a harmless change of
 * spelling in the chain fails too. The later tests pin down the rules those rows rest on, namely
 * crop windows, even sizes and when a request can follow the speaker.
 */
#include "export/ExportRequest.h"
#include "export/RenderPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pelko;

namespace {

// Only ends up in the text of the filter, so the folder need not exist.
const QString fonts = QStringLiteral("/System/Library/Fonts");

// The first six fields are inputs and the last two the expected plan. An empty filter means the
// picture passes through unchanged, and an empty outputSize means the size cannot be known
// beforehand.
struct PlanCase {
    std::optional<PixelSize> source;
    std::optional<OutputFrame> frame;
    std::optional<qint64> cap;
    std::optional<QString> sendcmd;
    std::optional<QString> subtitles;
    std::optional<WatermarkPlacement> watermark;
    std::optional<PixelSize> outputSize;
    std::optional<QString> filter;
};

// For 4:5 a width of 1920 needs a height of 1920 x 5 / 4 = 2400. One copy is enlarged to cover
// that area and blurred, and the other is laid over its middle at its own size.
const QString blurGraph = QStringLiteral(
    "split=2[bg][fg];[bg]scale=1920:2400:force_original_aspect_ratio=increase,crop=1920:2400,boxblur=20:2[blurred];"
    "[blurred][fg]overlay=(main_w-overlay_w)/2:(main_h-overlay_h)/2");

class RenderPlanTable : public ::testing::TestWithParam<PlanCase> {};

// The rows also fix the order of the chain: crop commands, frame, scaling, subtitles, watermark.
// Text is therefore drawn after scaling, at the final size. The watermark is a second picture, so
// it needs named pads, and "null" fills the first place when no other filter does.
TEST_P(RenderPlanTable, ProducesTheChainAndSize)
{
    const PlanCase &c = GetParam();
    // Subtitles come before sendcmd here but after it in PlanCase. Both are optional strings, so a
    // swap would compile unnoticed.
    RenderPlanInputs inputs{c.source, c.frame, c.cap, c.subtitles, c.sendcmd, c.watermark, fonts};
    const RenderPlan plan = RenderPlan::make(inputs);
    EXPECT_EQ(plan.filter, c.filter);
    // Stops if only one of the two sizes is present, as both are dereferenced below.
    ASSERT_EQ(plan.outputSize.has_value(), c.outputSize.has_value());
    if (c.outputSize) {
        EXPECT_EQ(plan.outputSize->width, c.outputSize->width);
        EXPECT_EQ(plan.outputSize->height, c.outputSize->height);
    }
}

using R = FrameRatio;
using F = FrameFill;
const PixelSize hd{1920, 1080};

// The cap limits the shorter side, so 720 turns 1920x1080 into 1280x720 and 1080x1920 into
// 720x1280. A centred portrait crop starts at (1920 - 606) / 2 = 657, lowered to the even 656, and
// a centre of 1.7 is held at the right edge, 1314. A square crop that would trim 12 pixels is
// made, but one of 6 is left out. Without a source size the frame is dropped and FFmpeg applies
// the cap through min().
INSTANTIATE_TEST_SUITE_P(FrameAndCap, RenderPlanTable, ::testing::Values(
    PlanCase{hd, {}, 720, {}, {}, {}, PixelSize{1280, 720}, QStringLiteral("scale=1280:720")},
    PlanCase{PixelSize{1080, 1920}, {}, 720, {}, {}, {}, PixelSize{720, 1280}, QStringLiteral("scale=720:1280")},
    PlanCase{hd, {}, 1080, {}, {}, {}, hd, {}},
    PlanCase{PixelSize{1921, 1081}, {}, {}, {}, {}, {}, hd, {}},
    PlanCase{hd, OutputFrame{R::Square, F::Black, 0.5}, 1080, {}, {}, {}, PixelSize{1080, 1080},
             QStringLiteral("pad=1920:1920:(ow-iw)/2:(oh-ih)/2:black,scale=1080:1080")},
    PlanCase{hd, OutputFrame{R::Portrait, F::Crop, 0.5}, {}, {}, {}, {}, PixelSize{606, 1080},
             QStringLiteral("crop=606:1080:656:0")},
    PlanCase{hd, OutputFrame{R::Portrait, F::Crop, 0.5}, 1080, QStringLiteral("follow.cmd"),
             QStringLiteral("subtitles.ass"), {}, PixelSize{606, 1080},
             QStringLiteral("sendcmd=f=follow.cmd,crop=606:1080:656:0,subtitles=subtitles.ass:fontsdir=/System/Library/Fonts")},
    PlanCase{hd, OutputFrame{R::Portrait, F::Crop, 1.7}, {}, {}, {}, {}, PixelSize{606, 1080},
             QStringLiteral("crop=606:1080:1314:0")},
    PlanCase{PixelSize{1080, 1920}, OutputFrame{R::Square, F::Crop, 0.5}, {}, {}, {}, {}, PixelSize{1080, 1080},
             QStringLiteral("crop=1080:1080:0:420")},
    PlanCase{PixelSize{1000, 1012}, OutputFrame{R::Square, F::Crop, 0.5}, {}, {}, {}, {}, PixelSize{1000, 1000},
             QStringLiteral("crop=1000:1000:0:6")},
    PlanCase{hd, OutputFrame{R::FourByFive, F::Blur, 0.5}, 720, {}, {}, {}, PixelSize{720, 900},
             blurGraph + QStringLiteral(",scale=720:900")},
    PlanCase{PixelSize{1080, 1086}, OutputFrame{R::Square, F::Crop, 0.5}, {}, {}, {}, {}, PixelSize{1080, 1086}, {}},
    PlanCase{{}, OutputFrame{R::Portrait, F::Crop, 0.5}, 1080, {}, QStringLiteral("subtitles.ass"),
             WatermarkPlacement{QStringLiteral("watermark.png"), 44, 38}, {},
             QStringLiteral("scale=-2:'min(1080,ih)',subtitles=subtitles.ass:fontsdir=/System/Library/Fonts"
                            "[picture];movie=watermark.png[corner];[picture][corner]overlay=W-w-44:H-h-38")},
    PlanCase{PixelSize{1280, 720}, {}, {}, {}, {}, WatermarkPlacement{QStringLiteral("watermark.png"), 29, 25},
             PixelSize{1280, 720},
             QStringLiteral("null[picture];movie=watermark.png[corner];[picture][corner]overlay=W-w-29:H-h-25")},
    // An original ratio adds nothing, whatever the fill and centre say.
    PlanCase{hd, OutputFrame{R::Original, F::Blur, 0.0}, {}, {}, {}, {}, hd, {}},
    // A centre that is not a number counts as 0.
    PlanCase{hd, OutputFrame{R::Portrait, F::Crop, std::numeric_limits<double>::quiet_NaN()}, {}, {}, {}, {},
             PixelSize{606, 1080}, QStringLiteral("crop=606:1080:0:0")},
    // A side of 0 counts as no size.
    PlanCase{PixelSize{0, 1080}, OutputFrame{R::Portrait, F::Crop, 0.5}, 720, {}, {}, {}, {},
             QStringLiteral("scale=-2:'min(720,ih)'")}));

TEST(CropWindow, IsNarrowerThanTheSourceOrAbsent)
{
    // The third number is the largest x the window can take, 1920 - 606 = 1314.
    EXPECT_EQ(OutputFrame::cropWindow(1920, 1080, 0.5625), (CropWindow{606, 1080, 1314}));
    // A square needs more width than 1080x1920 can spare, so no sideways window exists.
    EXPECT_EQ(OutputFrame::cropWindow(1080, 1920, 1.0), std::nullopt);
    // 562 x 0.5625 is 316.1, which gives 316 and leaves 1000 - 316 = 684.
    EXPECT_EQ(OutputFrame::cropWindow(1000, 562, 0.5625), (CropWindow{316, 562, 684}));
    EXPECT_EQ(OutputFrame::cropWindow(0, 1080, 0.5625), std::nullopt);
    EXPECT_EQ(OutputFrame::cropWindow(std::nan(""), 1080, 0.5625), std::nullopt);
}

TEST(EvenDimension, TruncatesLowersAndNeverTrustsOddInput)
{
    EXPECT_EQ(evenDimension(1081), 1080);
    // The fraction is dropped and not rounded, otherwise this would start from 1081.
    EXPECT_EQ(evenDimension(1080.9), 1080);
    // 2 is the smallest even size, so 1, negative numbers and NaN all end there.
    EXPECT_EQ(evenDimension(1), 2);
    EXPECT_EQ(evenDimension(-5), 2);
    EXPECT_EQ(evenDimension(std::nan("")), 2);
    // Converting a double that is too large for an integer is undefined in C++, so the limit has
    // to be applied before the conversion.
    EXPECT_EQ(evenDimension(std::numeric_limits<double>::infinity()), maximumDimension);
    EXPECT_EQ(evenDimension(1e300), maximumDimension);
}

TEST(ExportRequest, ComparesEveryFieldAndFollowsOnlyANarrowerCrop)
{
    ExportRequest a;
    a.output = QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp4"));
    ExportRequest b = a;
    EXPECT_EQ(a, b);
    // Equal requests must have equal hashes, or a lookup in a QHash would miss them.
    EXPECT_EQ(qHash(a), qHash(b));
    b.output = QUrl::fromLocalFile(QStringLiteral("/tmp/b.mp4"));
    EXPECT_NE(a, b);
    b = a;
    // An empty range that was set is not the same as a range never set.
    b.range = TimeRange{0, 0};
    EXPECT_NE(a, b);

    a.followsSpeaker = true;
    a.frame = OutputFrame{FrameRatio::Portrait, FrameFill::Crop, 0.5};
    EXPECT_TRUE(a.canFollowSpeaker(PixelSize{1920, 1080}));
    // 1080 / 1920 is already 9:16, so a portrait crop has no room to move.
    EXPECT_FALSE(a.canFollowSpeaker(PixelSize{1080, 1920}));
    EXPECT_FALSE(a.canFollowSpeaker(std::nullopt));
    a.frame->fill = FrameFill::Blur;
    EXPECT_FALSE(a.canFollowSpeaker(PixelSize{1920, 1080}));
    // An original ratio crops nothing, even with Crop as its fill.
    a.frame = OutputFrame{FrameRatio::Original, FrameFill::Crop, 0.5};
    EXPECT_FALSE(a.canFollowSpeaker(PixelSize{1920, 1080}));

    EXPECT_EQ(qualityCap(ExportQuality::Original), std::nullopt);
    EXPECT_EQ(qualityCap(ExportQuality::P1080), 1080);
    EXPECT_EQ(qualityCap(ExportQuality::P720), 720);
    for (FrameRatio ratio : allCases<FrameRatio>())
        EXPECT_EQ(parseRaw<FrameRatio>(rawValue(ratio)), ratio);
    // The raw text must match in case as well, and an unknown one gives no value instead of a
    // default.
    EXPECT_EQ(parseRaw<FrameFill>(QStringLiteral("Crop")), std::nullopt);
}

} // namespace
