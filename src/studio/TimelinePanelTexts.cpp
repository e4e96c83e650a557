/*
 * Supplies the timeline panel's visible strings, translated in the "Studio" context from Chinese
 * source text. The functions keep no state, so a caller has to ask again when the tracks, the
 * selection or the count change.
 */
#include "studio/TimelinePanelTexts.h"

#include <QCoreApplication>

namespace pelko::TimelinePanelTexts {
namespace {

// Empty both when no track is selected and when the id names no track of the film; laneNames drops
// the label in either case.
QString trackName(const MediaItem &item, const std::optional<QString> &id)
{
    if (!id)
        return {};
    const std::optional<SubtitleTrack> track = item.track(*id);
    return track ? track->shortDisplayName() : QString();
}

} // namespace

QList<LaneName> laneNames(const TimelineLayout &layout, const MediaItem &item, const SubtitleSelection &selection)
{
    // An empty title marks a lane to leave out. A video lane of height 0 gets one here, and the
    // loop below filters it together with subtitle lanes lacking a track.
    const QList<LaneName> all = {
        {layout.video.height > 0 ? QCoreApplication::translate("Studio", "画面", "Timeline lane: video frames") : QString(),
         layout.video.y, layout.video.height},
        {trackName(item, selection.primary), layout.primary.y, layout.primary.height},
        {trackName(item, selection.secondary), layout.secondary.y, layout.secondary.height},
        {QCoreApplication::translate("Studio", "声音", "Timeline lane: audio waveform"), layout.audio.y, layout.audio.height},
    };
    QList<LaneName> shown;
    for (const LaneName &lane : all) {
        if (!lane.title.isEmpty())
            shown.append(lane);
    }
    return shown;
}

QString suggestionsSwitch(qsizetype count)
{
    // The number is filled in after translation, so a translation can place %1 where its grammar
    // needs it.
    return QCoreApplication::translate("Studio", "AI 建议 %1").arg(count);
}

QString suggestionsSwitchTooltip(bool shown)
{
    return shown ? QCoreApplication::translate("Studio", "在时间线上隐藏 AI 建议")
                 : QCoreApplication::translate("Studio", "在时间线上显示 AI 建议");
}

QString zoomOutTooltip()
{
    return QCoreApplication::translate("Studio", "缩小");
}

QString zoomInTooltip()
{
    return QCoreApplication::translate("Studio", "放大");
}

QString title()
{
    return QCoreApplication::translate("Studio", "时间线");
}

} // namespace pelko::TimelinePanelTexts
