#pragma once

#include <QSizeF>

#include <optional>

namespace pelko::StudioViewerGeometry {

// The picture fitted whole into an area: a film of unknown size counts as 16 × 9, and any
// side not above 0 gives an empty picture.
QSizeF fitPicture(const std::optional<QSizeF> &video, const QSizeF &area);

// The subtitle's distance from the picture's bottom edge, in points, for a margin in pixels
// of a 1080-high picture.
double bottomInset(double margin, double pictureHeight);

// The watermark's scale on a picture, and its margins from the right and bottom edges
// outside its hover row.
double watermarkScale(const QSizeF &picture);
double watermarkRightMargin(double scale);
double watermarkBottomMargin(double scale);

// The smallest film window that holds the studio: its two side columns of 300 points, a viewer
// wide enough for the transport bar, and a picture above the timeline panel.
inline constexpr int studioMinimumWidth = 960;
inline constexpr int studioMinimumHeight = 600;

// Whether the transport bar's in and out badges show their timecodes beside their letters:
// only while the group at the bar's right end, with them, keeps clear of the centred buttons
// (`groupWidth` is the group's width with the timecodes, so the answer does not flip once the
// badges shrink).
bool badgesShowTimecodes(double barWidth, double centreWidth, double groupWidth);

} // namespace pelko::StudioViewerGeometry
