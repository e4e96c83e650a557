#pragma once

#include "common/RawValue.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The target aspect ratio of a reframed render.
enum class FrameRatio { Original, Portrait, Square, FourByFive };
// How the target ratio is reached.
enum class FrameFill { Crop, Blur, Black };

// Width ÷ height; absent for `Original`.
std::optional<double> ratioValue(FrameRatio ratio);

// A picture size in whole pixels.
struct PixelSize {
    qint64 width = 0;
    qint64 height = 0;
    bool operator==(const PixelSize &) const = default;
};

// The horizontal crop window of speaker following; all whole even numbers.
struct CropWindow {
    qint64 width = 0;
    qint64 height = 0;
    qint64 maxX = 0; // the largest left edge
    bool operator==(const CropWindow &) const = default;
};

struct FrameFilter {
    std::optional<QString> filter;
    PixelSize size;
};

// The largest size any computed side may take; keeps huge or non-finite inputs away from
// integer conversion.
inline constexpr qint64 maximumDimension = qint64(1) << 30;

// Truncated toward zero, lowered to even, at least 2. Not-a-number gives 2; anything past
// maximumDimension gives maximumDimension.
qint64 evenDimension(double value);

struct OutputFrame {
    FrameRatio ratio = FrameRatio::Original;
    FrameFill fill = FrameFill::Crop;
    double center = 0.5; // 0 = window at the left edge, 1 = at the right edge

    bool operator==(const OutputFrame &) const = default;

    // The centre clamped to 0…1, not-a-number as 0.
    static double clampCenter(double center);

    // The reframing filter for an already-even W × H picture and the size it produces.
    static FrameFilter filter(qint64 width, qint64 height, double ratio, FrameFill fill, double center,
                              const std::optional<QString> &sendcmdFile);

    // The crop window when the target is narrower than the source by more than 0.01.
    static std::optional<CropWindow> cropWindow(double width, double height, double ratio);
};

size_t qHash(const OutputFrame &frame, size_t seed = 0);

template <>
struct RawValues<FrameRatio> {
    static constexpr std::array<std::string_view, 4> texts{"original", "portrait", "square", "fourByFive"};
};

template <>
struct RawValues<FrameFill> {
    static constexpr std::array<std::string_view, 3> texts{"crop", "blur", "black"};
};

} // namespace pelko
