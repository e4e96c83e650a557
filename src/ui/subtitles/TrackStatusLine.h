#pragma once

#include "SetupBlockerStatus.h"
#include "SourceTrackStatus.h"
#include "model/SubtitleTrack.h"
#include "pipeline/SubtitleWork.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace pelko {

// A finished track updated less than this long ago reads " · 刚刚更新".
inline constexpr qint64 freshTrackSeconds = 600;

// One row of the subtitle popover as its status line sees it.
struct TrackStatusInput {
    std::optional<SubtitleTrack> track; // none while a first recognition or translation is made
    bool isOriginal = false;            // the "original" row, not a translation row
    std::optional<SubtitleWork> work;   // the pipeline's work on this row
    QList<SubtitleWork> works;          // every work of the film, in the pipeline's order
};

// The status line of one track row. Pure: `now` is the render's clock, `blockers` the
// observed download and installation state a blocked work reads.
SourceTrackStatus trackStatus(const TrackStatusInput &row, const SetupBlockerContext &blockers,
                              const QDateTime &now);

// How a finished track was made: "语音识别 · <model> · 2 位说话人", "<provider> · <model> · 智能翻译",
// "AI 翻译" or "视频自带". Parts looked up in the "Subtitles" table.
QString trackSourceSummary(const SubtitleTrack &track);

// The translated base text, " · ", the truncated percentage of the clamped fraction, "%".
QString progressText(double fraction, const QString &baseText);

} // namespace pelko
