/*
 * Works out horizontal scroll offsets from film times, without any state. For a zoom, an anchor is
 * taken first and given to anchoredOffset with the new scale. The anchored, reveal and follow
 * offsets may lie outside the document; clampedOffset brings them within it.
 */
#include "studio/TimelineScrolling.h"

#include "studio/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace pelko::TimelineScrolling {

double clampedOffset(double x, double documentWidth, double viewportWidth)
{
    if (!std::isfinite(x))
        return 0;
    // In a document of 1000 and a view of 400, 700 becomes 600. If the document is narrower than
    // the view, the inner maximum makes the limit 0.
    return std::min(std::max(x, 0.0), std::max(documentWidth - viewportWidth, 0.0));
}

ZoomAnchor anchorAt(double visibleMinX, double x, const TimelineCanvasState &state)
{
    return {TimelineGeometry::timeAt(visibleMinX + x, state), x};
}

ZoomAnchor playheadAnchor(double playhead, double visibleWidth)
{
    return {playhead, visibleWidth / 2};
}

double anchoredOffset(const ZoomAnchor &anchor, double pixelsPerSecond)
{
    return TimelineGeometry::xOf(anchor.time, pixelsPerSecond) - anchor.x;
}

std::optional<double> revealOffset(double start, double end, double pixelsPerSecond, double visibleMinX,
                                   double visibleWidth)
{
    const double startX = TimelineGeometry::xOf(start, pixelsPerSecond);
    const double endX = TimelineGeometry::xOf(end, pixelsPerSecond);
    // A span wider than the view can never fit, so it gets an offset on every call.
    if (visibleMinX > startX || visibleMinX + visibleWidth < endX)
        return startX - 40;
    return std::nullopt;
}

std::optional<double> followOffset(double playhead, double pixelsPerSecond, double visibleMinX, double visibleWidth)
{
    const double x = TimelineGeometry::xOf(playhead, pixelsPerSecond);
    // In a view 1000 wide starting at 0, a playhead at 961 gives 761, which leaves it 200 from the
    // left edge.
    if (x > visibleMinX + visibleWidth - 40 || x < visibleMinX)
        return x - 0.2 * visibleWidth;
    return std::nullopt;
}

WheelAction wheel(bool control, double deltaX, double deltaY)
{
    WheelAction action;
    if (control) {
        // The step ignores how far the wheel moved, and the two factors are inverses.
        if (deltaY != 0)
            action.zoomFactor = deltaY > 0 ? 1.1 : 1 / 1.1;
        return action;
    }
    action.scrollX = std::abs(deltaY) > std::abs(deltaX) ? deltaY : deltaX;
    return action;
}

} // namespace pelko::TimelineScrolling
