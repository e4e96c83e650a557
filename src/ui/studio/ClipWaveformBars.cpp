/*
 * Reduces a stretch of audio peaks to a few bar heights and lays them out as centred rectangles.
 * bars() scales what values() returns to the loudest bar, so the picture shows relative loudness.
 */
#include "ClipWaveformBars.h"

#include "studio/AudioPeaks.h"

#include <algorithm>
#include <cmath>

namespace pelko::ClipWaveformBars {

QList<float> values(const QList<float> &peaks, double start, double end)
{
    if (!std::isfinite(start) || !std::isfinite(end) || end <= start)
        return {};
    const double step = (end - start) / barCount;
    const double window = step / windowsPerBar;
    const qsizetype count = peaks.size();
    QList<float> result;
    result.reserve(barCount);
    for (int i = 0; i < barCount; ++i) {
        float sum = 0;
        for (int j = 0; j < windowsPerBar; ++j) {
            const double a = start + i * step + j * window;
            const double b = a + window;
            // At 50 values a second, a 14 s stretch has 1 s bars and windows of 1/12 s; the first
            // window ends at 4.17 and so reads values 0 to 4.
            const qsizetype lo = std::max<qsizetype>(qsizetype(std::trunc(a * AudioPeaks::perSecond)), 0);
            const qsizetype hi =
                std::min<qsizetype>(std::max<qsizetype>(qsizetype(std::ceil(b * AudioPeaks::perSecond)), lo + 1), count);
            if (lo < hi)
                sum += *std::max_element(peaks.cbegin() + lo, peaks.cbegin() + hi);
        }
        result.append(sum / float(windowsPerBar));
    }
    return result;
}

QList<QRectF> bars(const QList<float> &peaks, double start, double end, const QSizeF &size)
{
    const QList<float> heights = values(peaks, start, end);
    if (heights.isEmpty())
        return {};
    // The floor avoids dividing by zero in silence and keeps very faint sound from filling the
    // frame.
    const float m = std::max(*std::max_element(heights.cbegin(), heights.cend()), 0.01f);
    const double w = size.width();
    const double h = size.height();
    QList<QRectF> result;
    for (int i = 0; i < heights.size(); ++i) {
        // In a frame 40 high a full bar is 30 + 4 = 34 and a silent one 4.
        const double barHeight = double(heights[i] / m) * (h - 10) + 4;
        // The bars span 13 × 4 + 2 = 54, hence the offset that centres them.
        result.append(QRectF(4.0 * i + (w - 54) / 2, (h - barHeight) / 2, 2, barHeight));
    }
    return result;
}

} // namespace pelko::ClipWaveformBars
