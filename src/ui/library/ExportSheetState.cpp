/*
 * Works out what the export sheet shows from one plain input value, with no state kept between
 * calls. opening corrects the choice a sheet starts with; derive takes content and kind as given,
 * so it has to be run again whenever an input changes.
 */
#include "ExportSheetState.h"

#include "common/TextFormat.h"

#include <QCoreApplication>

namespace pelko {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("Studio", text);
}
} // namespace

ExportSheetState ExportSheetState::derive(const ExportSheetInput &input)
{
    using Content = ExportChoice::Content;
    using Kind = ExportChoice::Kind;
    ExportSheetState state;
    state.contentTitles = {input.clipCount > 0 ? tr("%1 个片段").arg(input.clipCount) : tr("片段"), tr("整部影片")};
    state.kindTitles = {tr("视频"), tr("字幕文件")};
    state.clipsDisabled = input.clipCount == 0;
    state.subtitlesDisabled = !input.hasSubtitles;

    const bool clips = input.content == Content::clips;
    const bool video = input.kind == Kind::video;
    state.showsFormat = !video;
    state.showsClipHint = !video && clips;
    state.showsDelivery = video && input.hasSubtitles;
    state.showsQuality = video;
    state.showsWatermark = video && !input.isAudioOnly;
    state.showsTimeline = video && clips;

    if (clips) {
        state.summary = tr("%1 个片段 · 共 %2").arg(input.chosenCount).arg(formatPlaybackTime(input.chosenLength));
        state.exportTitle = (video ? tr("导出 %1 个片段…") : tr("导出 %1 个字幕文件…")).arg(input.chosenCount);
        // Clips need at least one ticked, while the whole film can be exported at once: 0 chosen
        // of 5 clips puts a zero in the summary and title and leaves canExport false.
        state.canExport = input.chosenCount > 0;
    } else {
        state.summary = tr("1 个文件 · %1").arg(formatPlaybackTime(input.filmLength));
        state.exportTitle = video ? tr("导出影片…") : tr("导出字幕文件…");
        state.canExport = true;
    }
    return state;
}

std::pair<ExportChoice::Content, ExportChoice::Kind>
ExportSheetState::opening(ExportChoice::Content content, ExportChoice::Kind kind, int clipCount, bool hasSubtitles)
{
    // The two corrections are independent: clips and subtitles with neither available become film
    // and video.
    if (clipCount == 0)
        content = ExportChoice::Content::film;
    if (!hasSubtitles)
        kind = ExportChoice::Kind::video;
    return {content, kind};
}

} // namespace pelko
