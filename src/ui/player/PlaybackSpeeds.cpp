#include "PlaybackSpeeds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pelko::PlaybackSpeeds {

const QList<float> &all()
{
    static const QList<float> speeds{0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
    return speeds;
}

QString label(float rate)
{
    char digits[32];
    // snprintf under the "C" numeric locale, which the player keeps for mpv; no grouping,
    // point as decimal separator.
    std::snprintf(digits, sizeof digits, "%g", double(std::abs(rate)));
    QString text = QString::fromLatin1(digits).replace(QLatin1Char(','), QLatin1Char('.'));
    return (rate < 0 ? QStringLiteral("\u2212") : QString()) + text + QStringLiteral("\u00d7");
}

float step(int delta, float from)
{
    const QList<float> &speeds = all();
    qsizetype index = speeds.indexOf(from);
    if (index < 0)
        index = 2;
    return speeds[std::clamp<qsizetype>(index + delta, 0, speeds.size() - 1)];
}

} // namespace pelko::PlaybackSpeeds
