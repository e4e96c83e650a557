#pragma once

#include "model/MediaItem.h"
#include "model/SubtitleSelection.h"

#include <QString>

namespace pelko {

class AppSettings;

// The lines a player starts a film with, from the settings "primarySubtitleLanguage" and
// "secondarySubtitleLanguage": the first line falls back from a variant ("zh-Hans#…") to its
// plain language, a plain language to its first track of any variant, then to the film's
// original track; a second line in the first line's
// language (any variant) is dropped. A film without tracks starts with none.
SubtitleSelection primarySubtitleChoice(const MediaItem &item, const QString &primarySetting,
                                        const QString &secondarySetting);
SubtitleSelection primarySubtitleChoice(const MediaItem &item, const AppSettings &settings);

} // namespace pelko
