/*
 * Bounds progress values so that a bar or percentage built from them stays within range.
 */
#include "SourceTrackStatus.h"

#include <algorithm>
#include <cmath>

namespace pelko {

double clampedFraction(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

int percentOf(double fraction)
{
    return int(std::trunc(clampedFraction(fraction) * 100));
}

} // namespace pelko
