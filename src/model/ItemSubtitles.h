#pragma once

#include "model/ComposedCue.h"
#include "model/SpeakerMap.h"
#include "model/SubtitleCue.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pelko {

class MediaItem;

// Loads a film's subtitles and speakers from its folder and composes a selection. Reads the
// film object, so main thread only; file reads are synchronous and never report a failure.
namespace ItemSubtitles {

using LoadedCues = QHash<QString, QList<SubtitleCue>>; // track id → cues

// One entry per track (empty when its file cannot be read); a later track with the same id wins.
LoadedCues loadCues(const MediaItem &item);
// The speaker map when the original track has a speaker count and the file holds two or
// more speakers.
std::optional<SpeakerMap> loadSpeakers(const MediaItem &item);
// The cues of the track a selection identifier names ("original" included).
QList<SubtitleCue> cues(const std::optional<QString> &trackID, const MediaItem &item,
                        const LoadedCues &loaded);
// Speakers apply only when the first-line track exists and is not the site's own subtitles.
QList<ComposedCue> compose(const std::optional<QString> &primaryID, const std::optional<QString> &secondaryID,
                           const MediaItem &item, const LoadedCues &loaded,
                           const std::optional<SpeakerMap> &speakers);

} // namespace ItemSubtitles

} // namespace pelko
