#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

namespace pelko::ClipWaveformBars {

constexpr int barCount = 14;
constexpr int windowsPerBar = 12;

// The 14 bar heights of a stretch of the film's peaks (50 values a second): each bar is the
// mean of 12 window maxima; a window past the last value counts 0, and a window narrower
// than one value still reads one. Empty when the stretch is empty or not finite.
QList<float> values(const QList<float> &peaks, double start, double end);

// The bars in a frame of `size`: 2 wide on a 4 pitch, centred, at least 4 high, the tallest
// `size.height() - 6`.
QList<QRectF> bars(const QList<float> &peaks, double start, double end, const QSizeF &size);

} // namespace pelko::ClipWaveformBars
