#pragma once

#include "model/ComposedCue.h"

#include <QList>

#include <optional>

namespace pelko {

// Composed cues sorted by start, with the lookup the player runs on every tick: one binary
// search and at most four comparisons.
class SubtitleTimeline {
public:
    SubtitleTimeline() = default;
    explicit SubtitleTimeline(QList<ComposedCue> cues);

    const QList<ComposedCue> &cues() const { return m_cues; }

    // The position of the last cue starting at or before `time`.
    std::optional<qsizetype> cueIndex(double time) const;
    // The cue shown at `time`: of the last four cues starting at or before it, the latest
    // one still running (end strictly after `time`).
    std::optional<ComposedCue> cue(double time) const;

private:
    QList<ComposedCue> m_cues;
};

} // namespace pelko
