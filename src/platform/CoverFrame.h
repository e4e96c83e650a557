#pragma once

#include "common/AppError.h"

#include <QByteArray>
#include <QString>

namespace pelko {

// One frame of a video decoded in-process (libavcodec, libswscale), turned upright by the
// display matrix and scaled down to fit a square box with its proportions kept. Plain RGB
// bytes, so that callers choose the image format. Safe on any thread.
struct CoverFrame {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    QByteArray rgb; // RGB888, `height` rows of `bytesPerLine` bytes

    // The frame at `seconds` (negative or not finite means 0; the first frame at or after the
    // time, else the last one before the end). Throws CoverFrameError when the file cannot
    // be opened, has no picture, or no frame decodes.
    static CoverFrame decode(const QString &path, double seconds, int maxSide);
};

class CoverFrameError : public AppError {
public:
    using AppError::AppError;
};

} // namespace pelko
