/*
 * Shrinks a cover to the size limit and writes it as JPEG through QSaveFile, so the final name
 * changes only on commit().
 */
#include "library/CoverImage.h"

#include "common/FileSystemError.h"
#include "platform/OwnFiles.h"

#include <QImageWriter>
#include <QSaveFile>

namespace pelko::CoverImage {

QImage fitted(const QImage &image)
{
    if (image.width() <= maximumSide && image.height() <= maximumSide)
        return image;
    // 1920 × 1080 becomes 960 × 540.
    return image.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void write(const QImage &image, const QString &path)
{
    OwnFiles::refuseLinkedTarget(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError::cannotWrite(path, file.errorString());
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    // Throwing before commit() discards the temporary file and leaves an existing cover as it was.
    if (!writer.write(fitted(image).convertToFormat(QImage::Format_RGB888)))
        throw FileSystemError::cannotWrite(path, writer.errorString());
    if (!file.commit())
        throw FileSystemError::cannotWrite(path, file.errorString());
}

} // namespace pelko::CoverImage
