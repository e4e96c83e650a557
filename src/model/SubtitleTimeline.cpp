/*
 * Sorts cues by start once, then finds the cue for a moment by binary search and a short walk
 * back.
 */
#include "model/SubtitleTimeline.h"

#include <algorithm>
#include <cmath>

namespace pelko {

SubtitleTimeline::SubtitleTimeline(QList<ComposedCue> cues) : m_cues(std::move(cues)) { sortCuesByStart(m_cues); }

std::optional<qsizetype> SubtitleTimeline::cueIndex(double time) const
{
    // NaN compares false with every start, so the search would otherwise pick the last cue.
    if (std::isnan(time))
        return std::nullopt;
    const auto after = std::upper_bound(m_cues.cbegin(), m_cues.cend(), time,
                                        [](double t, const ComposedCue &cue) { return t < cue.start; });
    if (after == m_cues.cbegin())
        return std::nullopt;
    return (after - m_cues.cbegin()) - 1;
}

std::optional<ComposedCue> SubtitleTimeline::cue(double time) const
{
    const auto index = cueIndex(time);
    if (!index)
        return std::nullopt;
    // Walking back finds a longer cue under a finished one: with cues 0–10 and 2–3, time 5 gives
    // the first.
    for (qsizetype i = *index; i >= 0 && i >= *index - 3; --i) {
        if (m_cues.at(i).end > time)
            return m_cues.at(i);
    }
    return std::nullopt;
}

} // namespace pelko
