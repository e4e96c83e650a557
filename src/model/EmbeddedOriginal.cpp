/*
 * Picks which platform-origin track can stand as a film's original and, for a film without a
 * source address, marks it in place.
 */
#include "model/EmbeddedOriginal.h"

#include <algorithm>

namespace pelko::EmbeddedOriginal {

std::optional<qsizetype> chosenTrack(const QList<SubtitleTrack> &tracks, const QList<bool> &defaults)
{
    if (std::any_of(tracks.begin(), tracks.end(), [](const SubtitleTrack &t) { return t.isOriginal; }))
        return std::nullopt;
    std::optional<qsizetype> first;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        if (tracks[i].effectiveOrigin() != SubtitleOrigin::Platform)
            continue;
        // value() answers false past the end, so an empty or short defaults list falls back to the
        // first platform track.
        if (defaults.value(i, false))
            return i;
        if (!first)
            first = i;
    }
    return first;
}

bool promote(QList<SubtitleTrack> &tracks, bool hasSourceURL)
{
    if (hasSourceURL)
        return false;
    const std::optional<qsizetype> chosen = chosenTrack(tracks);
    if (!chosen)
        return false;
    tracks[*chosen].isOriginal = true;
    return true;
}

} // namespace pelko::EmbeddedOriginal
