/*
 * Tests the rules behind the export sheet as plain functions, with no film, settings or view.
 * derive() turns one ExportSheetInput into the titles, the summary, the button state and the
 * visible rows, while opening() picks the content and kind a sheet starts on. The first test runs
 * a table of inputs through derive(); the second covers the segment titles, the disabled flags and
 * the opening fallbacks.
 */
#include "ExportSheetState.h"

#include <gtest/gtest.h>

using namespace pelko;
using Content = ExportChoice::Content;
using Kind = ExportChoice::Kind;

TEST(ExportSheetState, FooterAndRowsFollowTheChoice)
{
    struct Case {
        const char *name;
        ExportSheetInput input;
        const char *title;
        const char *summary;
        bool canExport;
        // format, clip hint, delivery, quality, watermark, timeline
        std::array<bool, 6> rows;
    };
    // The numbers in each input are the clip count, the ticked clips, their total seconds and the
    // film's seconds; the two flags are subtitles and audio only. The film as video ignores the 75
    // ticked seconds and shows its own 3725, which is 3600 + 2 * 60 + 5 or 1:02:05. The last case
    // loses both the delivery and watermark rows but keeps quality and timeline.
    const QList<Case> cases = {
        {"three clips ticked", {Content::clips, Kind::video, 3, 3, 75, 600, true, false}, "导出 3 个片段…",
         "3 个片段 · 共 1:15", true, {false, false, true, true, true, true}},
        {"no clip ticked", {Content::clips, Kind::video, 3, 0, 0, 600, true, false}, "导出 0 个片段…",
         "0 个片段 · 共 0:00", false, {false, false, true, true, true, true}},
        {"the film as video", {Content::film, Kind::video, 3, 3, 75, 3725, true, false}, "导出影片…",
         "1 个文件 · 1:02:05", true, {false, false, true, true, true, false}},
        {"the film as subtitles", {Content::film, Kind::subtitles, 0, 0, 0, 90, true, false}, "导出字幕文件…",
         "1 个文件 · 1:30", true, {true, false, false, false, false, false}},
        {"clips as subtitles", {Content::clips, Kind::subtitles, 2, 2, 20, 90, true, false}, "导出 2 个字幕文件…",
         "2 个片段 · 共 0:20", true, {true, true, false, false, false, false}},
        {"audio only without subtitles", {Content::clips, Kind::video, 1, 1, 5, 90, false, true}, "导出 1 个片段…",
         "1 个片段 · 共 0:05", true, {false, false, false, true, false, true}},
    };
    for (const Case &c : cases) {
        const ExportSheetState state = ExportSheetState::derive(c.input);
        EXPECT_EQ(state.exportTitle, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(state.summary, QString::fromUtf8(c.summary)) << c.name;
        EXPECT_EQ(state.canExport, c.canExport) << c.name;
        // Must keep the order noted at Case::rows, because the arrays are compared by position.
        const std::array<bool, 6> rows = {state.showsFormat, state.showsClipHint, state.showsDelivery,
                                          state.showsQuality, state.showsWatermark, state.showsTimeline};
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

TEST(ExportSheetState, SegmentsOfAFilmWithoutClipsOrSubtitles)
{
    // A default input has neither clips nor subtitles, so both segments are disabled and the clip
    // title carries no count.
    ExportSheetInput bare;
    const ExportSheetState none = ExportSheetState::derive(bare);
    EXPECT_EQ(none.contentTitles, (QStringList{"片段", "整部影片"}));
    EXPECT_TRUE(none.clipsDisabled);
    EXPECT_TRUE(none.subtitlesDisabled);

    ExportSheetInput rich;
    rich.clipCount = 3;
    rich.hasSubtitles = true;
    const ExportSheetState some = ExportSheetState::derive(rich);
    EXPECT_EQ(some.contentTitles, (QStringList{"3 个片段", "整部影片"}));
    EXPECT_EQ(some.kindTitles, (QStringList{"视频", "字幕文件"}));
    EXPECT_FALSE(some.clipsDisabled);
    EXPECT_FALSE(some.subtitlesDisabled);

    // The arguments are the wanted content and kind, the clip count and whether subtitles exist.
    // Content and kind fall back separately: with 2 clips and no subtitles, the clips stay and
    // just the kind becomes video.
    EXPECT_EQ(ExportSheetState::opening(Content::clips, Kind::subtitles, 0, false), std::pair(Content::film, Kind::video));
    EXPECT_EQ(ExportSheetState::opening(Content::clips, Kind::subtitles, 2, true), std::pair(Content::clips, Kind::subtitles));
    EXPECT_EQ(ExportSheetState::opening(Content::clips, Kind::subtitles, 2, false), std::pair(Content::clips, Kind::video));
}
