#pragma once

#include <QString>

namespace pelko {

// "HH:MM:SS:FF" of a time at a frame rate: frames counted at the exact rate, split by the rate
// rounded to whole frames (below 2 it counts as 1). Negative or non-finite times, and rates
// that give no finite frame count, show "00:00:00:00".
QString studioTimecode(double seconds, double frameRate);

} // namespace pelko
