#include "InitialSubtitleChoice.h"

#include "model/SubtitleTrack.h"
#include "settings/AppSettings.h"

namespace pelko {

SubtitleSelection primarySubtitleChoice(const MediaItem &item, const QString &primarySetting,
                                        const QString &secondarySetting)
{
    const QString plain = primarySetting.section(QLatin1Char('#'), 0, 0);
    SubtitleSelection selection;
    std::optional<SubtitleTrack> first;
    for (const QString &candidate : {primarySetting, plain}) {
        if (candidate.isEmpty())
            continue;
        if ((first = item.track(candidate))) {
            selection.primary = candidate;
            break;
        }
    }
    if (!first) {
        first = item.originalTrack();
        if (!first)
            return SubtitleSelection::none();
        selection.primary = SubtitleTrack::originalID();
    }
    if (!secondarySetting.isEmpty()) {
        const std::optional<SubtitleTrack> second = item.track(secondarySetting);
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
