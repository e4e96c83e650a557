#pragma once

#include "model/MediaItem.h"
#include "model/SubtitleSelection.h"
#include "model/SubtitleTrack.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The track's file to show in the file manager: only a plain name inside the film's folder,
// never a path that "item.json" might carry out of it.
std::optional<QString> revealableTrackFile(const MediaItem &item, const SubtitleTrack &track);

// The selection once `removed` are gone: a first line naming one of them clears both lines,
// a second line naming one is cleared alone. The original goes by "original" and its id.
SubtitleSelection selectionWithout(const SubtitleSelection &selection, const QList<SubtitleTrack> &removed);

} // namespace pelko
