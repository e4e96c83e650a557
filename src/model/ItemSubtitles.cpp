/*
 * Turns a film's subtitle files into displayable cues in two stages: loadCues and loadSpeakers
 * read from the folder, then compose works on what they returned and on the film's current tracks.
 * The caller keeps the loaded values and passes them back in, as nothing is cached here.
 */
#include "model/ItemSubtitles.h"

#include "model/MediaItem.h"
#include "model/SRTCodec.h"
#include "model/SubtitleComposer.h"

namespace pelko::ItemSubtitles {

LoadedCues loadCues(const MediaItem &item)
{
    LoadedCues loaded;
    for (const SubtitleTrack &track : item.subtitleTracks()) {
        QList<SubtitleCue> cues;
        try {
            cues = SRTCodec::parseFile(item.subtitleFileURL(track).toLocalFile());
        } catch (const SubtitleFileError &) {
            // An unreadable track shows as a track without cues.
        }
        loaded.insert(track.id(), cues);
    }
    return loaded;
}

std::optional<SpeakerMap> loadSpeakers(const MediaItem &item)
{
    const auto original = item.originalTrack();
    // Tested before the map is loaded, so a film whose original has no speaker count skips that
    // work.
    if (!original || !original->speakerCount)
        return std::nullopt;
    auto map = SpeakerMap::load(item.folderPath());
    if (!map || !map->hasMultipleSpeakers())
        return std::nullopt;
    return map;
}

QList<SubtitleCue> cues(const std::optional<QString> &trackID, const MediaItem &item, const LoadedCues &loaded)
{
    if (!trackID)
        return {};
    // Resolved against the film's current tracks, so cues loaded for a track removed since are not
    // returned; a track added after loading gives an empty list.
    const auto track = item.track(*trackID);
    if (!track)
        return {};
    return loaded.value(track->id());
}

QList<ComposedCue> compose(const std::optional<QString> &primaryID, const std::optional<QString> &secondaryID,
                           const MediaItem &item, const LoadedCues &loaded, const std::optional<SpeakerMap> &speakers)
{
    bool speakersApply = false;
    if (primaryID) {
        if (const auto track = item.track(*primaryID))
            speakersApply = track->effectiveOrigin() != SubtitleOrigin::Platform;
    }
    return SubtitleComposer::compose(cues(primaryID, item, loaded), cues(secondaryID, item, loaded),
                                     speakersApply ? speakers : std::nullopt);
}

} // namespace pelko::ItemSubtitles
