/*
 * Builds what a popover row displays and decides which redo it offers. trackRowContent takes the
 * badge and title from the language, matches the row's token against the selection of its place,
 * asks canRedoRow about redoing, and picks the panel from the work or the track.
 * retranslatableTracks and versionsOf filter the film's non-original tracks for those panels.
 */
#include "TrackRowContent.h"

#include "model/SubtitleLanguage.h"

#include <QCoreApplication>

namespace pelko {

TrackRowContent trackRowContent(const TrackRowInput &row, const MediaItem &item)
{
    TrackRowContent content;
    if (row.track || row.code) {
        // The track's own language wins over row.code; the placeholder texts below need both to be
        // missing.
        const SubtitleLanguage language = SubtitleLanguage::forCode(row.track ? row.track->languageCode : *row.code);
        content.badge = language.badge;
        content.title = language.name;
    } else {
        content.badge = QCoreApplication::translate("Player", "原", "Badge for an original track whose language isn't known yet");
        content.title = QCoreApplication::translate("Player", "原文", "Subtitle track in the original language");
    }
    if (row.track) {
        // Player and studio keep separate selections, so a track can be on in one and off in the
        // other.
        const SubtitleSelection &selection = row.place == PopoverPlace::studio ? row.transcriptSelection : row.selection;
        content.isOn = selection.primary && *selection.primary == row.token;
    }
    content.canRedo = row.track && !row.work
        && canRedoRow(row.isOriginal, row.works, item, row.hasPlayableVideo, row.hasActiveJob);
    // A row with work opens a panel only after a failure; the redo panels need a track and no
    // work.
    if (row.work)
        content.panel = row.work->phase == SubtitleWork::Phase::Failed ? RowPanel::failure : RowPanel::none;
    else if (row.track)
        content.panel = row.isOriginal ? RowPanel::recognizeAgain : RowPanel::translateAgain;
    return content;
}

bool canRedoRow(bool isOriginal, const QList<SubtitleWork> &works, const MediaItem &item, bool hasPlayableVideo,
                bool hasActiveJob)
{
    // The original row looks only at the two flags; `works` matters to translation rows alone.
    if (isOriginal)
        return hasPlayableVideo && !hasActiveJob;
    if (!item.originalTrack())
        return false;
    using Phase = SubtitleWork::Phase;
    // A work without a language code is a recognition. A running translation has a code and so
    // does not stop a redo, nor does a recognition that has failed.
    return std::none_of(works.begin(), works.end(), [](const SubtitleWork &work) {
        return !work.languageCode
            && (work.phase == Phase::Running || work.phase == Phase::Blocked || work.phase == Phase::Waiting);
    });
}

QList<SubtitleTrack> retranslatableTracks(const MediaItem &item)
{
    QList<SubtitleTrack> tracks;
    for (const SubtitleTrack &track : item.nonOriginalTracks()) {
        // Platform and recognized tracks are left out because they were not made by translating
        // the original.
        if (!track.origin || *track.origin == SubtitleOrigin::Translated)
            tracks << track;
    }
    return tracks;
}

QList<SubtitleTrack> versionsOf(const MediaItem &item, const SubtitleTrack &track)
{
    QList<SubtitleTrack> versions;
    for (const SubtitleTrack &other : item.nonOriginalTracks()) {
        if (other.languageCode == track.languageCode)
            versions << other;
    }
    return versions;
}

} // namespace pelko
