/*
 * Works out how a picture is brought to a target aspect ratio and writes that as an ffmpeg filter
 * with the resulting size. The filter method either leaves a close enough picture alone, enlarges
 * the canvas for blur and black fills, or crops. Computed sides go through evenDimension, so they
 * are even and bounded; cropWindow uses the same rounding to describe the moving window for
 * speaker following.
 */
#include "export/OutputFrame.h"

#include <cmath>

namespace pelko {

std::optional<double> ratioValue(FrameRatio ratio)
{
    switch (ratio) {
    case FrameRatio::Original:
        return std::nullopt;
    case FrameRatio::Portrait:
        return 0.5625;
    case FrameRatio::Square:
        return 1.0;
    case FrameRatio::FourByFive:
        return 0.8;
    }
    return std::nullopt;
}

qint64 evenDimension(double value)
{
    // Not-a-number and out-of-range values are settled before the cast, where they would be
    // undefined. 607.5 is truncated to 607 and lowered to 606.
    if (std::isnan(value) || value < 2)
        return 2;
    if (value >= double(maximumDimension))
        return maximumDimension;
    const auto n = static_cast<qint64>(std::trunc(value));
    return n - n % 2;
}

namespace {

// Truncated, lowered to even, never below 0; for offsets, which may be 0 (unlike sizes).
qint64 evenOffset(double value)
{
    if (std::isnan(value) || value < 0)
        return 0;
    if (value >= double(maximumDimension))
        return maximumDimension;
    const auto n = static_cast<qint64>(std::trunc(value));
    return n - n % 2;
}

QString number(qint64 value) { return QString::number(value); }

} // namespace

double OutputFrame::clampCenter(double center)
{
    if (std::isnan(center) || center < 0)
        return 0;
    return center > 1 ? 1 : center;
}

FrameFilter OutputFrame::filter(qint64 width, qint64 height, double ratio, FrameFill fill, double center,
                                const std::optional<QString> &sendcmdFile)
{
    const double aspect = double(width) / double(height);
    // A difference of up to 0.01 counts as already right and gives no filter with the size
    // unchanged. The height must not be 0, since it is divided by above.
    if (!std::isfinite(ratio) || ratio <= 0 || std::abs(aspect - ratio) <= 0.01)
        return {std::nullopt, {width, height}};

    if (fill == FrameFill::Blur || fill == FrameFill::Black) {
        qint64 w = width;
        qint64 h = height;
        // Only one side grows, so the whole picture stays visible. 1920 × 1080 at ratio 0.5625
        // keeps its width and gets the height 3413.3, lowered to 3412.
        if (aspect > ratio)
            h = evenDimension(double(width) / ratio);
        else
            w = evenDimension(double(height) * ratio);
        const QString size = number(w) + QLatin1Char(':') + number(h);
        if (fill == FrameFill::Black)
            return {QStringLiteral("pad=") + size + QStringLiteral(":(ow-iw)/2:(oh-ih)/2:black"), {w, h}};
        // The background copy is scaled until it covers the canvas, cropped to it and blurred; the
        // untouched picture is then laid over its middle.
        return {QStringLiteral("split=2[bg][fg];[bg]scale=") + size
                    + QStringLiteral(":force_original_aspect_ratio=increase,crop=") + size
                    + QStringLiteral(",boxblur=20:2[blurred];[blurred][fg]overlay=(main_w-overlay_w)/2:(main_h-overlay_h)/2"),
                {w, h}};
    }

    if (aspect > ratio) {
        // 1920 × 1080 at ratio 0.5625 gives the width 607.5, lowered to 606. With center 0.5 the
        // left edge is 1314 × 0.5 = 657, lowered to 656.
        const qint64 w = evenDimension(double(height) * ratio);
        const qint64 x = evenOffset(double(width - w) * clampCenter(center));
        QString crop = QStringLiteral("crop=%1:%2:%3:0").arg(number(w), number(height), number(x));
        // sendcmd has to stand before the crop in the chain because it passes its timed commands
        // on to that filter. The file name is inserted unescaped, so it must hold no characters
        // special to filter syntax.
        if (sendcmdFile)
            crop = QStringLiteral("sendcmd=f=") + *sendcmdFile + QLatin1Char(',') + crop;
        return {crop, {w, height}};
    }
    // The source is narrower than the target here, so the full width is kept and height is cut
    // around the middle; center and sendcmdFile play no part.
    const qint64 h = evenDimension(double(width) / ratio);
    const qint64 y = evenDimension(double(height - h) * 0.5);
    return {QStringLiteral("crop=%1:%2:0:%3").arg(number(width), number(h), number(y)), {width, h}};
}

std::optional<CropWindow> OutputFrame::cropWindow(double width, double height, double ratio)
{
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !std::isfinite(ratio))
        return std::nullopt;
    const qint64 w = evenDimension(width);
    const qint64 h = evenDimension(height);
    if (!(ratio < double(w) / double(h) - 0.01))
        return std::nullopt;
    // Same width rule as the crop in filter, so commands made for this window fit that crop: 1920
    // × 1080 at 0.5625 gives 606 × 1080 with the largest left edge 1314.
    const qint64 windowWidth = evenDimension(ratio * double(h));
    return CropWindow{windowWidth, h, w - windowWidth};
}

size_t qHash(const OutputFrame &frame, size_t seed)
{
    // Covers the same three fields as the equality operator; a field added to the struct must be
    // added here too, or frames that differ in it will collide.
    return qHashMulti(seed, static_cast<int>(frame.ratio), static_cast<int>(frame.fill), frame.center);
}

} // namespace pelko
