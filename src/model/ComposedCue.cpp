/*
 * Hashes a composed cue over the same five fields its defaulted equality compares, and sorts cue
 * lists in place by start time.
 */
#include "model/ComposedCue.h"

#include <algorithm>

namespace pelko {

size_t qHash(const ComposedCue &cue, size_t seed)
{
    return qHashMulti(seed, cue.start, cue.end, cue.primary, qHashOptional(cue.secondary), qHashOptional(cue.speaker));
}

void sortCuesByStart(QList<ComposedCue> &cues)
{
    std::stable_sort(cues.begin(), cues.end(),
                     [](const ComposedCue &a, const ComposedCue &b) { return a.start < b.start; });
}

} // namespace pelko
