/*
 * Converts a drag in points into a margin in pixels of a 1080-high picture, kept between 0 and the
 * maximum.
 */
#include "SubtitleMarginDrag.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace pelko {

void SubtitleMarginDrag::setStored(qint64 margin, qint64 maximum)
{
    m_stored = margin;
    m_maximum = maximum;
}

void SubtitleMarginDrag::move(double translationY, double pictureHeight)
{
    if (!std::isfinite(translationY))
        return;
    const double height = std::isfinite(pictureHeight) ? std::max(pictureHeight, 1.0) : 1.0;
    // Upwards raises the margin: -100 points on a 540-high picture add 200, so a stored 40 becomes
    // 240 if the maximum allows.
    const qint64 delta = qint64(std::round(-translationY * 1080 / height));
    const qint64 m = m_stored + delta;
    m_dragged = m < 1 ? 0 : std::min(m, std::max<qint64>(m_maximum, 0));
}

std::optional<qint64> SubtitleMarginDrag::end()
{
    return std::exchange(m_dragged, std::nullopt);
}

} // namespace pelko
