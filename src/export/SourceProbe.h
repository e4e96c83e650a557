#pragma once

#include "export/OutputFrame.h"

#include <QString>

#include <optional>

namespace pelko {

// What a render needs to know of its source video.
struct SourceFacts {
    double duration = 0;                   // seconds; 0 when unknown
    std::optional<PixelSize> displaySize;  // the first video stream under its display rotation
    double frameRate = 0;                  // frames per second; 0 when unknown
};

// Reads the facts with libavformat; attached pictures are skipped. Never fails: an unreadable
// file gives empty facts. Blocking; run on a worker.
SourceFacts probeSource(const QString &path);

} // namespace pelko
