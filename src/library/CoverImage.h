#pragma once

#include <QImage>
#include <QString>

namespace pelko {

// The cover files of films: JPEG, quality 85, at most 960 × 960 with proportions kept.
namespace CoverImage {

constexpr int maximumSide = 960;
constexpr int quality = 85;

// Scaled down to fit the square; smaller images stay as they are.
QImage fitted(const QImage &image);

// Writes the image as JPEG through a temporary file that takes the final name; throws
// FileSystemError (also when the folder does not exist). Any thread.
void write(const QImage &image, const QString &path);

} // namespace CoverImage

} // namespace pelko
