#pragma once

#include "export/OutputFrame.h"

#include <QString>

#include <optional>

namespace pelko {

// Where the watermark image goes: its file name in the work folder and its offsets from the
// right and bottom edges of the finished picture.
struct WatermarkPlacement {
    QString fileName;
    qint64 right = 0;
    qint64 bottom = 0;
    bool operator==(const WatermarkPlacement &) const = default;
};

struct RenderPlanInputs {
    std::optional<PixelSize> sourceSize; // the display size as probed, before it is made even
    std::optional<OutputFrame> frame;
    std::optional<qint64> cap;           // limits the shorter side
    std::optional<QString> subtitlesFile;
    std::optional<QString> sendcmdFile;
    std::optional<WatermarkPlacement> watermark;
    QString fontsDirectory;
};

// The "-vf" chain of one render and the size it produces: frame filter, scale, subtitles,
// watermark, always in this order. Pure computation.
struct RenderPlan {
    std::optional<PixelSize> outputSize; // absent when the source size was not given
    std::optional<QString> filter;       // absent when nothing needs filtering

    bool operator==(const RenderPlan &) const = default;

    static RenderPlan make(const RenderPlanInputs &inputs);
};

} // namespace pelko
