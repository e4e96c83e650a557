/*
 * Computes zoom scales between a film's fitted scale and the maximum. For the same positive fit,
 * fraction and pixelsForFraction undo each other.
 */
#include "studio/TimelineZoom.h"

#include <algorithm>
#include <cmath>

namespace pelko::TimelineZoom {

double fitPixelsPerSecond(double duration)
{
    // Written as a negation so that NaN also takes this branch.
    if (!(duration > 1) || !std::isfinite(duration))
        return 16;
    return std::clamp(900 / duration, 0.02, 16.0);
}

double fraction(double pixelsPerSecond, double fit)
{
    const double span = std::log(maximum / fit);
    if (!(span > 0))
        return 0;
    return std::log(pixelsPerSecond / fit) / span;
}

double pixelsForFraction(double fraction, double fit)
{
    const double c = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Equal slider steps multiply the scale equally: with a fit of 2, the middle gives 2 × √100 =
    // 20.
    return fit * std::pow(maximum / fit, c);
}

double zoomed(double pixelsPerSecond, double factor, double fit)
{
    const double next = factor * pixelsPerSecond;
    if (!std::isfinite(next))
        return pixelsPerSecond;
    return std::min(std::max(next, fit), maximum);
}

} // namespace pelko::TimelineZoom
