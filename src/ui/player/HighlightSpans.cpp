/*
 * Turns highlight times into fractions of the film's length, keeping the order of the input.
 */
#include "HighlightSpans.h"

#include <algorithm>
#include <cmath>

namespace pelko::HighlightSpans {

QList<Span> layout(const QList<ClipSuggestion> &highlights, double duration)
{
    QList<Span> spans;
    if (!(duration > 0) || !std::isfinite(duration))
        return spans;
    for (const ClipSuggestion &highlight : highlights) {
        const double start = std::clamp(highlight.start / duration, 0.0, 1.0);
        const double end = std::clamp(highlight.end / duration, 0.0, 1.0);
        // In a film of 100 seconds, 90 to 130 becomes 0.9 to 1, while 110 to 130 collapses to 1
        // and is skipped.
        if (!(end > start))
            continue;
        spans << Span{start, end - start, highlight.number};
    }
    return spans;
}

} // namespace pelko::HighlightSpans
