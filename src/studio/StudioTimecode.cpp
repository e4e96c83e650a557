/*
 * Turns a time into a timecode by counting whole frames first and dividing them into hours,
 * minutes, seconds and leftover frames afterwards.
 */
#include "studio/StudioTimecode.h"

#include <cmath>
#include <cstdint>

namespace pelko {

QString studioTimecode(double seconds, double frameRate)
{
    const double exact = std::floor(std::max(std::isfinite(seconds) ? seconds : 0.0, 0.0) * frameRate);
    // Beyond this the hours no longer fit the text's two digits meaningfully anyway.
    const std::int64_t frames = std::isfinite(exact) && exact >= 0 && exact < 9.0e15 ? std::int64_t(exact) : 0;
    std::int64_t fps = std::isfinite(frameRate) ? std::int64_t(std::llround(std::min(frameRate, 1.0e9))) : 1;
    if (fps < 2)
        fps = 1;
    // For example, 10 s at 29.97 is 299 whole frames; at 30 to the second that makes 9 s and 29
    // frames, "00:00:09:29".
    const std::int64_t s = frames / fps;
    const std::int64_t f = frames % fps;
    return QString::asprintf("%02lld:%02lld:%02lld:%02lld", (long long)(s / 3600), (long long)((s / 60) % 60),
                             (long long)(s % 60), (long long)f);
}

} // namespace pelko
