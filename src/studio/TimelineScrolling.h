#pragma once

#include "studio/TimelineCanvasState.h"

#include <optional>

namespace pelko::TimelineScrolling {

// A film time that is to stay under an offset from the visible area's left edge.
struct ZoomAnchor {
    double time = 0;
    double x = 0;
    friend bool operator==(const ZoomAnchor &, const ZoomAnchor &) = default;
};

// The offset a scroll to `x` ends at: within 0 … document − viewport (0 for a narrow document).
double clampedOffset(double x, double documentWidth, double viewportWidth);
// The time under `x` points from the left edge of a view that starts at `visibleMinX`.
ZoomAnchor anchorAt(double visibleMinX, double x, const TimelineCanvasState &state);
// The playhead in the middle of the view: the anchor of the zoom buttons and the slider.
ZoomAnchor playheadAnchor(double playhead, double visibleWidth);
// The offset that puts the anchor back under its x at the new zoom.
double anchoredOffset(const ZoomAnchor &anchor, double pixelsPerSecond);
// Where to scroll so that a suggestion starts 40 pt from the left edge; none while it lies
// wholly in view.
std::optional<double> revealOffset(double start, double end, double pixelsPerSecond, double visibleMinX,
                                   double visibleWidth);
// During playback: where to jump once the playhead nears the right edge (40 pt) or has left
// the view on the left, putting it at a fifth of the width; none otherwise.
std::optional<double> followOffset(double playhead, double pixelsPerSecond, double visibleMinX, double visibleWidth);

// What a wheel event does: with Ctrl, a zoom step (none for no motion); without, a mainly
// vertical motion scrolls sideways by it, a mainly horizontal one as it came.
struct WheelAction {
    std::optional<double> zoomFactor;
    double scrollX = 0; // points the view moves toward the film's start (wheel up or left)
};
WheelAction wheel(bool control, double deltaX, double deltaY);

} // namespace pelko::TimelineScrolling
