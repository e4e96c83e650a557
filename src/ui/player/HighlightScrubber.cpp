/*
 * Lays highlights out along a scrub bar and translates between times and positions on it.
 * layoutSpans turns the highlights into spans sorted by start, and the hit tests, labels and
 * preview placement work from those spans. Positions share the bar's coordinates, so spans must be
 * laid out again when the width or duration changes.
 */
#include "HighlightScrubber.h"

#include "common/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace pelko::HighlightScrubber {

double xOf(double time, double duration, double width)
{
    // Written as a negated comparison so that a NaN duration is caught too. Otherwise 30 of 120
    // seconds on a bar 400 wide lands at 100.
    if (!(duration > 0) || !std::isfinite(duration) || !std::isfinite(time))
        return 0;
    return width * std::clamp(time / duration, 0.0, 1.0);
}

double timeAt(double x, double duration, double width)
{
    if (!(width > 0) || !std::isfinite(x) || !std::isfinite(duration))
        return 0;
    // Clamping lets a drag run past either end: left of the bar gives 0, right of it the full
    // duration.
    return duration * std::clamp(x / width, 0.0, 1.0);
}

QList<Span> layoutSpans(const QList<ClipSuggestion> &highlights, double duration, double width)
{
    QList<ClipSuggestion> sorted = highlights;
    // A stable sort keeps highlights with equal starts in their stored order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ClipSuggestion &a, const ClipSuggestion &b) { return a.start < b.start; });
    QList<Span> spans;
    spans.reserve(sorted.size());
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        Span span;
        span.highlight = sorted[i];
        span.start = xOf(sorted[i].start, duration, width);
        // At least 3 wide, so a very short highlight can still be seen; near the bar's end this
        // may reach past the width.
        span.end = std::max(xOf(sorted[i].end, duration, width), span.start + 3);
        const double next = i + 1 < sorted.size() ? xOf(sorted[i + 1].start, duration, width) : width;
        // A title may run up to the next highlight's start, less a gap of 8: starts at 100 and 160
        // leave 52. Equal starts give -8, so users of this value must cope with negatives.
        span.titleWidth = next - span.start - 8;
        spans << span;
    }
    return spans;
}

QRectF barHitRect(const Span &span)
{
    return {span.start - 3, 0, span.end - span.start + 6, 25};
}

QRectF labelHitRect(const Span &span)
{
    // A negative title width counts as zero, which leaves a target 6 wide.
    return {span.start - 3, 0, std::max(span.titleWidth, 0.0) + 6, 14};
}

bool hits(const Span &span, QPointF point)
{
    return hits(barHitRect(span), point) || hits(labelHitRect(span), point);
}

bool hits(const QRectF &rect, QPointF point)
{
    // Left and top edges count, right and bottom do not, so two rectangles that touch do not both
    // claim a point. QRectF::contains would include all edges.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

std::optional<qsizetype> spanAt(const QList<Span> &spans, QPointF point)
{
    // Where targets overlap the first in the list wins, which after layoutSpans is the one that
    // starts earlier.
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (hits(spans[i], point))
            return i;
    }
    return std::nullopt;
}

bool isCurrent(const ClipSuggestion &highlight, double time)
{
    return highlight.start <= time && time < highlight.end;
}

Label label(const Span &span)
{
    // Below 40 the highlight's number stands in for its title, with a width of at least 10 even
    // when the space is negative.
    if (span.titleWidth >= 40)
        return {span.highlight.title, true, span.titleWidth};
    return {QString::number(span.highlight.number), false, std::max(10.0, span.titleWidth)};
}

double releaseTarget(const QList<Span> &spans, QPointF press, double releaseX, double duration, double width)
{
    // Less than 3 of sideways movement counts as a click: pressing at 100 and releasing at 102
    // jumps to the start of the highlight under the press. A longer drag, or a click beside the
    // highlights, seeks to the release position.
    if (std::abs(releaseX - press.x()) < 3) {
        if (const std::optional<qsizetype> hit = spanAt(spans, press))
            return spans[*hit].highlight.start;
    }
    return timeAt(releaseX, duration, width);
}

double previewX(const Span &span, double width)
{
    // Centres the card on the span but lets it overhang the bar by at most 80 on either side. If
    // both limits cannot hold, the right one wins, as it is applied last.
    return std::min(std::max((span.start + span.end) / 2 - cardWidth / 2, -80.0), width + 80 - cardWidth);
}

QString rangeText(const ClipSuggestion &highlight)
{
    return formatPlaybackTime(highlight.start) + QStringLiteral(" – ") + formatPlaybackTime(highlight.end);
}

QString lengthText(const ClipSuggestion &highlight)
{
    return formatPlaybackTime(highlight.end - highlight.start);
}

} // namespace pelko::HighlightScrubber
