/*
 * Answers two questions about a track's file and removal: which path may be revealed, and what
 * selection remains once tracks are gone.
 */
#include "TrackRemoval.h"

#include "library/LibraryFiles.h"

#include <QSet>

namespace pelko {

std::optional<QString> revealableTrackFile(const MediaItem &item, const SubtitleTrack &track)
{
    // A backslash is refused separately because it separates folders on Windows.
    if (!LibraryFiles::isPlainName(track.fileName) || track.fileName.contains(QLatin1Char('\\')))
        return std::nullopt;
    return item.folderPath() + QLatin1Char('/') + track.fileName;
}

SubtitleSelection selectionWithout(const SubtitleSelection &selection, const QList<SubtitleTrack> &removed)
{
    // A removed original is entered under both its names, since a selection may hold either one.
    QSet<QString> ids;
    for (const SubtitleTrack &track : removed) {
        ids.insert(track.id());
        if (track.isOriginal)
            ids.insert(SubtitleTrack::originalID());
    }
    const auto names = [&](const std::optional<QString> &line) { return line && ids.contains(*line); };
    if (names(selection.primary))
        return SubtitleSelection::none();
    SubtitleSelection kept = selection;
    if (names(kept.secondary))
        kept.secondary.reset();
    return kept;
}

} // namespace pelko
