#pragma once

#include "studio/AudioPeaks.h"
#include "studio/TimelineCanvasState.h"

#include <QImage>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

namespace pelko {

// Everything the timeline canvas shows but its playhead, drawn in document coordinates into
// any painter: background, ruler, thumbnails, the two subtitle lanes, the waveform, the marks,
// the clips and the suggestions. Only what meets the dirty rectangle is drawn. Main thread.
namespace TimelinePainter {

struct Scene {
    const TimelineCanvasState &state;
    const TimelineLayout &layout;
    const AudioPeaks *peaks = nullptr;
    std::optional<qsizetype> currentCue;
    // The cached thumbnail at a time for tiles `spacing` seconds apart; asking for a missing
    // one may start loading it. Unset: no thumbnails.
    std::function<std::optional<QImage>(double seconds, double spacing)> frameAt;
};

// `bounds` is the document's rectangle; `dirty` what needs drawing, both in its coordinates.
void paint(QPainter &painter, const Scene &scene, const QRectF &dirty, const QRectF &bounds);

// The step of the waveform's bars and the peak a bar at x shows (0 without peaks).
inline constexpr double barStride = 3;
float peakAt(const AudioPeaks *peaks, double x, const TimelineCanvasState &state);

// The first cue to draw for a span starting at t0 (at most four cues back from the first that
// starts at or after it).
qsizetype firstVisibleCue(const QList<ComposedCue> &cues, double t0);

} // namespace TimelinePainter

} // namespace pelko
