#pragma once

#include "model/MediaItem.h"
#include "model/SubtitleSelection.h"
#include "studio/TimelineCanvasState.h"

#include <QList>
#include <QString>

namespace pelko::TimelinePanelTexts {

struct LaneName {
    QString title;
    double y = 0;
    double height = 0;
    friend bool operator==(const LaneName &, const LaneName &) = default;
};

// "画面" (when the layout has a video lane), the short names of the transcript's first and
// second tracks, and "声音", each level with its lane; empty titles are left out.
QList<LaneName> laneNames(const TimelineLayout &layout, const MediaItem &item, const SubtitleSelection &selection);

// "AI 建议 3"
QString suggestionsSwitch(qsizetype count);
QString suggestionsSwitchTooltip(bool shown);
QString zoomOutTooltip();
QString zoomInTooltip();
QString title();

} // namespace pelko::TimelinePanelTexts
