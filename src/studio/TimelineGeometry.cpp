/*
 * Converts between film time and horizontal position, and derives from that the rectangles to draw
 * or redraw for the playhead, cues and thumbnails. No state is kept: callers pass zoom, layout and
 * cues. timeAt undoes xOf, which the rectangles build on, so both must change together. The cue
 * lookup needs cues sorted by start.
 */
#include "studio/TimelineGeometry.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace pelko::TimelineGeometry {

double timeAt(double x, const TimelineCanvasState &state)
{
    const double t = (x - leftMargin) / state.pixelsPerSecond;
    // A zoom of 0 makes the division infinite or NaN, which would pass through or upset the clamp.
    // At 50 points per second, x = 108 gives (108 - 8) / 50 = 2 s.
    if (!std::isfinite(t))
        return 0;
    return std::clamp(t, 0.0, std::max(state.duration, 0.0));
}

double neededWidth(const TimelineCanvasState &state)
{
    return xOf(state.duration, state.pixelsPerSecond) + 48;
}

QSizeF documentSize(const TimelineCanvasState &state, QSizeF viewport)
{
    return {std::max(viewport.width(), neededWidth(state)), std::max(viewport.height(), minimumHeight)};
}

std::optional<qsizetype> currentCueIndex(const QList<ComposedCue> &cues, double seconds)
{
    // Binary search for the first cue starting after `seconds`; only the one before it can match.
    // With cues 0–2 and 2–4, time 2 gives index 1.
    const auto after = std::upper_bound(cues.cbegin(), cues.cend(), seconds,
                                        [](double t, const ComposedCue &cue) { return t < cue.start; });
    if (after == cues.cbegin())
        return std::nullopt;
    const auto candidate = after - 1;
    if (seconds < candidate->end)
        return candidate - cues.cbegin();
    return std::nullopt;
}

namespace {

double playheadX(double seconds, double pixelsPerSecond)
{
    // Whole points plus 0.25 make the 1.5-wide line run from n - 0.5 to n + 1, with the head
    // placed from the same value.
    return std::round(xOf(seconds, pixelsPerSecond)) + 0.25;
}

} // namespace

QRectF playheadLine(double seconds, double pixelsPerSecond, double viewHeight)
{
    return {playheadX(seconds, pixelsPerSecond) - 0.75, 4, 1.5, std::max(0.0, viewHeight - 4)};
}

QRectF playheadHead(double seconds, double pixelsPerSecond)
{
    return {playheadX(seconds, pixelsPerSecond) - 5, 0, 10, 7};
}

QRectF cueColumn(const ComposedCue &cue, const TimelineLayout &layout, double pixelsPerSecond)
{
    const double start = xOf(cue.start, pixelsPerSecond);
    const double end = xOf(cue.end, pixelsPerSecond);
    return {start - 1, layout.primary.y, end - start + 2, layout.secondary.maxY() - layout.primary.y};
}

CueChange cueChange(const TimelineCanvasState &state, const TimelineLayout &layout, std::optional<qsizetype> current,
                    double seconds)
{
    CueChange change{currentCueIndex(state.cues, seconds), {}};
    if (change.cue == current)
        return change;
    // `current` comes from the caller and may not fit this list, hence the bounds check.
    for (const std::optional<qsizetype> &index : {current, change.cue}) {
        if (index && *index >= 0 && *index < state.cues.size())
            change.dirty.append(cueColumn(state.cues[*index], layout, state.pixelsPerSecond));
    }
    return change;
}

QRectF framesAround(double seconds, const TimelineLayout &layout, double pixelsPerSecond)
{
    return {xOf(seconds, pixelsPerSecond) - 3 * tileStride, layout.video.y, 7 * tileStride, layout.video.height};
}

bool isFrameWanted(double seconds, double pixelsPerSecond, double visibleMinX, double visibleWidth)
{
    const double x = xOf(seconds, pixelsPerSecond);
    // With 100 to 300 visible, x must lie between -100 and 500, both excluded.
    return x > visibleMinX - visibleWidth && x < visibleMinX + visibleWidth + visibleWidth;
}

double rulerLabelStep(double pixelsPerSecond)
{
    // At 10 points per second, 5 s takes only 50 points and 10 s takes 100, so the step is 10.
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0}) {
        if (step * pixelsPerSecond >= 80)
            return step;
    }
    return 3600;
}

QString rulerLabel(double seconds)
{
    // Rounding before the split makes 59.6 read 01:00, not 00:60.
    const auto n = qint64(std::llround(std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0));
    if (n < 3600)
        return QString::asprintf("%02lld:%02lld", (long long)(n / 60), (long long)(n % 60));
    return QString::asprintf("%lld:%02lld:%02lld", (long long)(n / 3600), (long long)((n / 60) % 60), (long long)(n % 60));
}

} // namespace pelko::TimelineGeometry
