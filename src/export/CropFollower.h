#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// Turns per-frame person detections into a smoothed series of crop positions and the FFmpeg
// send-command text ("follow.cmd") that moves the crop's x while the video plays. Pure.
namespace CropFollower {

struct Sample {
    double time = 0;   // seconds from the start of the rendered range
    double center = 0; // window position, 0 (left edge) … 1 (right edge)
    bool operator==(const Sample &) const = default;
};

// One entry per sampled frame, in time order; nothing where nobody was found.
using Detections = QList<std::optional<Sample>>;

// The window position that centres a person at `personCenter` (0…1 of the picture width) in a
// window covering `windowShare` of the width, clamped to the picture.
double windowCenter(double personCenter, double windowShare);

// The median of the up-to-five values around `index`; the upper middle for an even count.
double median5(qsizetype index, const QList<double> &values);

// Gaps hold the last detection, leading gaps the first; median of five, then an exponential
// pass forward and back. The i-th sample stands at i × interval.
QList<Sample> smooth(const Detections &detections, double interval, double defaultCenter);

// One "%.2f crop x %d;" line per tenth of a second up to ⌈duration × 10⌉, each ending in "\n".
QString commands(const QList<Sample> &samples, double duration, qint64 maxX);

} // namespace CropFollower

} // namespace pelko
