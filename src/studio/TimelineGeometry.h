#pragma once

#include "studio/TimelineCanvasState.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace pelko::TimelineGeometry {

inline constexpr double leftMargin = 8;
inline constexpr double minimumHeight = 186;
// A thumbnail tile: 16:9 of the 42-pt video lane, whatever the layout in use.
inline constexpr double tileWidth = 42.0 * 16.0 / 9.0;
inline constexpr double tileStride = tileWidth + 1;

inline double xOf(double seconds, double pixelsPerSecond) { return leftMargin + seconds * pixelsPerSecond; }
// The time under x, clamped to the film.
double timeAt(double x, const TimelineCanvasState &state);

// The width the document needs: the film plus the margins.
double neededWidth(const TimelineCanvasState &state);
// The canvas's size inside a viewport: never smaller than the viewport or 186 pt high.
QSizeF documentSize(const TimelineCanvasState &state, QSizeF viewport);

// The index of the cue that holds `seconds` (start ≤ t < end, the last to start at or before
// t); none before the first, in a gap, or exactly at an end.
std::optional<qsizetype> currentCueIndex(const QList<ComposedCue> &cues, double seconds);

// The playhead line's and its head's rectangles for a time, in document coordinates.
QRectF playheadLine(double seconds, double pixelsPerSecond, double viewHeight);
QRectF playheadHead(double seconds, double pixelsPerSecond);

// What a new play time redraws: the cue it lies in, and the columns of the cue that loses its
// highlight and of the one that gains it (nothing while the cue stays the same).
struct CueChange {
    std::optional<qsizetype> cue;
    QList<QRectF> dirty;
};
CueChange cueChange(const TimelineCanvasState &state, const TimelineLayout &layout, std::optional<qsizetype> current,
                    double seconds);

// The rectangle covering a cue's boxes in both subtitle lanes.
QRectF cueColumn(const ComposedCue &cue, const TimelineLayout &layout, double pixelsPerSecond);
// The tiles around a thumbnail that has arrived, to be drawn again.
QRectF framesAround(double seconds, const TimelineLayout &layout, double pixelsPerSecond);
// Whether a thumbnail at `seconds` lies within one visible width of the visible span.
bool isFrameWanted(double seconds, double pixelsPerSecond, double visibleMinX, double visibleWidth);

// The ruler's label step in seconds: the first of 1 … 1800 s at least 80 pt wide, else 3600.
double rulerLabelStep(double pixelsPerSecond);
// "mm:ss" below an hour, "h:mm:ss" from one on, of whole seconds.
QString rulerLabel(double seconds);

} // namespace pelko::TimelineGeometry
