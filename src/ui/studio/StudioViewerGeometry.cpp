#include "StudioViewerGeometry.h"

#include <algorithm>

namespace pelko::StudioViewerGeometry {

QSizeF fitPicture(const std::optional<QSizeF> &video, const QSizeF &area)
{
    const QSizeF v = video.value_or(QSizeF(16, 9));
    // Written so that a NaN side also gives an empty picture.
    if (!(v.width() > 0 && v.height() > 0 && area.width() > 0 && area.height() > 0))
        return QSizeF(0, 0);
    const double s = std::min(area.width() / v.width(), area.height() / v.height());
    return QSizeF(v.width() * s, v.height() * s);
}

double bottomInset(double margin, double pictureHeight)
{
    return margin * pictureHeight / 1080;
}

double watermarkScale(const QSizeF &picture)
{
    return std::min(picture.width(), picture.height()) / 1080;
}

double watermarkRightMargin(double scale)
{
    return std::max(52 * scale - 4, 0.0);
}

double watermarkBottomMargin(double scale)
{
    return std::max(46 * scale - 2, 0.0);
}

bool badgesShowTimecodes(double barWidth, double centreWidth, double groupWidth)
{
    // The group is inset 16 points from the bar's end and keeps 8 points from the buttons.
    constexpr double inset = 16;
    constexpr double gap = 8;
    return barWidth / 2 - centreWidth / 2 >= inset + groupWidth + gap;
}

} // namespace pelko::StudioViewerGeometry
