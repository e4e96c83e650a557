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

} // namespace pelko::StudioViewerGeometry
