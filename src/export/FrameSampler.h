#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "export/FFmpegClient.h"
#include "export/PersonDetector.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// Frames of a stretch of video at a fixed step, extracted by one FFmpeg run as grey PGM files
// of at most 480 × 480 pixels (display rotation applied).
namespace FrameSampler {

// How many frames a stretch of `duration` seconds gives at `step`: t = 0, step, … ≤ duration.
qsizetype frameCount(double duration, double step);

// The frames at start + i × step in order, written into `folder`; the list may be shorter than
// frameCount when the video ends early. Throws CancelledError or FFmpeg's error.
Task<QStringList> extract(FFmpegClient ffmpeg, QString source, double start, double duration, double step,
                          QString folder, CancelToken token);

// A binary PGM ("P5", 8 bits) as FFmpeg writes it; absent when the file does not read.
std::optional<GrayImage> readPGM(const QString &path);

} // namespace FrameSampler

} // namespace pelko
