#pragma once

#include "model/MediaItem.h"
#include "model/SRTCodec.h"

#include <QFile>

namespace pelko::test {

// Writes the cues as the track's SRT file in the film's folder and lists the track on the film;
// false when the file cannot be written, and the track is then not listed.
inline bool addSubtitleTrack(MediaItem &film, const SubtitleTrack &track, const QList<SubtitleCue> &cues)
{
    QFile file(film.folderPath() + u'/' + track.fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(SRTCodec::write(cues).toUtf8()) < 0)
        return false;
    file.close();
    film.editSubtitleTracks([&](QList<SubtitleTrack> &tracks) { tracks.append(track); });
    return true;
}

} // namespace pelko::test
