/*
 * Resolves the two language settings against the tracks a film really has. The first line is
 * settled through a chain of fallbacks, and the second is then checked against the track found,
 * not against the setting.
 */
#include "InitialSubtitleChoice.h"

#include "model/SubtitleTrack.h"
#include "settings/AppSettings.h"

#include <algorithm>

namespace pelko {

SubtitleSelection primarySubtitleChoice(const MediaItem &item, const QString &primarySetting,
                                        const QString &secondarySetting)
{
    // Takes the part before the first "#": "zh-Hans#a" gives "zh-Hans", and a setting without "#"
    // stays whole.
    const QString plain = primarySetting.section(QLatin1Char('#'), 0, 0);
    SubtitleSelection selection;
    std::optional<SubtitleTrack> first;
    // The exact setting goes first so that a requested variant wins over the plain track. Without
    // a variant both candidates are equal and the second lookup merely repeats.
    for (const QString &candidate : {primarySetting, plain}) {
        if (candidate.isEmpty())
            continue;
        if ((first = item.track(candidate))) {
            selection.primary = candidate;
            break;
        }
    }
    // A plain language with no plain track of it: the pipeline stores its translations with a
    // variant, so the setting's language starts on its first track of any variant.
    if (!first && !plain.isEmpty() && plain == primarySetting) {
        // Reached only when the setting itself names no variant; a missing variant whose plain
        // track is missing too goes straight to the original.
        const QList<SubtitleTrack> tracks = item.subtitleTracks();
        const auto inLanguage = std::find_if(tracks.begin(), tracks.end(),
                                             [&](const SubtitleTrack &t) { return t.languageCode == plain; });
        if (inLanguage != tracks.end()) {
            first = *inLanguage;
            // Stores the found track's own id, since the plain language did not match a track.
            selection.primary = inLanguage->id();
        }
    }
    if (!first) {
        first = item.originalTrack();
        // Without an original track the second setting is not consulted, so no selection has a
        // second line alone.
        if (!first)
            return SubtitleSelection::none();
        selection.primary = SubtitleTrack::originalID();
    }
    if (!secondarySetting.isEmpty()) {
        const std::optional<SubtitleTrack> second = item.track(secondarySetting);
        // A missing second track leaves the second line unset without affecting the first.
        if (second && second->languageCode != first->languageCode)
            selection.secondary = secondarySetting;
    }
    return selection;
}

SubtitleSelection primarySubtitleChoice(const MediaItem &item, const AppSettings &settings)
{
    return primarySubtitleChoice(item, settings.primarySubtitleLanguage(), settings.secondarySubtitleLanguage());
}

} // namespace pelko
