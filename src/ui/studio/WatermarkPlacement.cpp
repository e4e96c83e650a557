/*
 * Derives the label's scale from the picture's size, and both margins from that scale. Nothing
 * derived is stored, so one shared signal is enough to make bindings read every value again.
 */
#include "WatermarkPlacement.h"

#include "StudioViewerGeometry.h"

#include <algorithm>
#include <cmath>

namespace pelko {

void WatermarkPlacement::setPictureWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    emit changed();
}

void WatermarkPlacement::setPictureHeight(double height)
{
    if (m_height == height)
        return;
    m_height = height;
    emit changed();
}

double WatermarkPlacement::labelScale() const
{
    const double scale = StudioViewerGeometry::watermarkScale(QSizeF(m_width, m_height));
    // NaN and infinity become 0, as does a negative scale, so both margin getters start from a
    // finite, non-negative number.
    return std::isfinite(scale) ? std::max(scale, 0.0) : 0.0;
}

double WatermarkPlacement::rightMargin() const
{
    return StudioViewerGeometry::watermarkRightMargin(labelScale());
}

double WatermarkPlacement::bottomMargin() const
{
    return StudioViewerGeometry::watermarkBottomMargin(labelScale());
}

} // namespace pelko
