#pragma once

namespace pelko::TimelineZoom {

// Points per second of film at the widest zoom.
inline constexpr double maximum = 200;

// The zoom at which a film of `duration` seconds fills about 900 points: 16 up to one second,
// else 900 / duration within 0.02 … 16.
double fitPixelsPerSecond(double duration);
// 0 at the fitted zoom, 1 at the maximum, on a logarithmic scale.
double fraction(double pixelsPerSecond, double fit);
// The zoom of a fraction, clamped to 0 … 1.
double pixelsForFraction(double fraction, double fit);
// `pixelsPerSecond` × `factor` within fit … maximum.
double zoomed(double pixelsPerSecond, double factor, double fit);

} // namespace pelko::TimelineZoom
