// Subtitle files of a film: saving and removing tracks, the speaker map, exports.
#include "library/LibraryService.h"

#include "common/FileSystemError.h"
#include "library/DiskQueue.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/MediaProbeTasks.h"
#include "model/ASSWriter.h"
#include "model/ItemSubtitles.h"
#include "model/SRTCodec.h"
#include "model/SpeakerMap.h"
#include "model/SubtitleComposer.h"

#include <algorithm>

namespace pelko {
namespace {

// Picks the tracks that a newly saved original replaces outright; an original of another origin
// stays in the list and only loses its flag.
bool isRecognizedOriginal(const SubtitleTrack &track)
{
    return track.isOriginal && track.effectiveOrigin() == SubtitleOrigin::Recognized;
}

// The track's own file name, unless another track (another id) already owns it, as a track
// renamed by an older scheme may: then the first free numbered name beside it.
QString unclaimedFileName(const QString &languageCode, const std::optional<QString> &variant,
                          const QList<SubtitleTrack> &tracks, const QString &folder)
{
    const QString id = SubtitleTrack::makeID(languageCode, variant);
    auto claimedByOther = [&](const QString &name) {
        return std::any_of(tracks.begin(), tracks.end(), [&](const SubtitleTrack &t) {
            return t.fileName == name && t.id() != id;
        });
    };
    const QString name = SubtitleTrack::makeFileName(languageCode, variant);
    // Returned even when such a file exists, so that saving a track again overwrites its own file.
    // Only the numbered names below must also be free on disk.
    if (!claimedByOther(name))
        return name;
    // Relies on makeFileName ending in these four characters. If "en.srt" is taken, the stem is
    // "en" and the candidates are "en.2.srt", "en.3.srt" and so on.
    const QString stem = name.chopped(4); // ".srt"
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1.%2.srt").arg(stem).arg(n);
        if (!claimedByOther(candidate) && !LibraryFiles::exists(folder + QLatin1Char('/') + candidate))
            return candidate;
    }
}

// Compares file names, not ids, because tracks with different ids can name the same file.
bool isReferenced(const QString &fileName, const QList<SubtitleTrack> &tracks)
{
    return std::any_of(tracks.begin(), tracks.end(), [&](const SubtitleTrack &t) { return t.fileName == fileName; });
}

// Only queues the removal and returns. The names are joined to the folder unchecked, so callers
// first put track file names through isPlainName.
void removeFilesLater(const QString &folder, const QStringList &names)
{
    if (names.isEmpty())
        return;
    DiskQueue::library().enqueue([folder, names] {
        for (const QString &name : names)
            LibraryFiles::removeAll(folder + QLatin1Char('/') + name);
    });
}

} // namespace

// Writes the file first and edits the film's track list only afterwards, so a write that throws
// leaves the list as it was. The new track then replaces the one with the same id or is appended,
// and files that no track names any more are queued for removal.
Task<SubtitleTrack> LibraryService::saveSubtitleTrack(SubtitleTrackContent content, MediaItem::Ptr item)
{
    QPointer<LibraryService> self(this);
    // Must come before the file name and the track's id are formed, as both are made from the
    // variant.
    if (content.isOriginal)
        content.variant.reset();
    const QString folder = item->folderPath();
    const QString fileName = unclaimedFileName(content.languageCode, content.variant, item->subtitleTracks(), folder);
    // The name comes from the caller's language code and variant, so it is checked before anything
    // is written under the folder.
    if (!LibraryFiles::isPlainName(fileName))
        throw FileSystemError::cannotWrite(folder + QLatin1Char('/') + fileName);

    std::optional<SpeakerMap> speakers;
    if (content.isOriginal && content.speakers) {
        SpeakerMap map = SpeakerMap::fromCues(content.cues, *content.speakers);
        // With fewer than two speakers the map stays absent, and saving an original then removes
        // the map file instead of writing one.
        if (map.speakerCount() >= 2)
            speakers = std::move(map);
    }
    const QByteArray srt = SRTCodec::write(content.cues).toUtf8();
    const bool isOriginal = content.isOriginal;
    Task<> writing = DiskQueue::library().perform([folder, fileName, srt, speakers, isOriginal] {
        LibraryFiles::writeAtomically(folder + QLatin1Char('/') + fileName, srt);
        // A translation leaves the speaker map alone. An original must replace or remove it, since
        // the old map was made for earlier cues.
        if (!isOriginal)
            return;
        if (speakers)
            speakers->save(folder);
        else
            SpeakerMap::remove(folder);
    });
    co_await std::move(writing);

    SubtitleTrack track;
    track.languageCode = content.languageCode;
    track.variant = content.variant;
    track.isOriginal = content.isOriginal;
    track.fileName = fileName;
    track.lineCount = content.cues.size();
    track.origin = content.origin;
    track.source = content.source;
    if (speakers)
        track.speakerCount = speakers->speakerCount();
    if (content.untranslatedLines > 0)
        track.untranslatedLines = content.untranslatedLines;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Cut to whole seconds: 10:15:30.482 becomes 10:15:30.000.
    track.updatedAt = now.addMSecs(-now.time().msec());

    QStringList obsolete;
    // Edits the list as it stands after the write, which may differ from the one the file name was
    // chosen from.
    item->editSubtitleTracks([&](QList<SubtitleTrack> &tracks) {
        if (track.isOriginal) {
            for (const SubtitleTrack &old : std::as_const(tracks)) {
                if (isRecognizedOriginal(old) && old.fileName != fileName)
                    obsolete << old.fileName;
            }
            tracks.removeIf(isRecognizedOriginal);
            // The originals left over lose their flag, so the track stored below is the only
            // original. Translations are marked because the text they were made from has been
            // replaced.
            for (SubtitleTrack &other : tracks) {
                other.isOriginal = false;
                if (other.effectiveOrigin() == SubtitleOrigin::Translated)
                    other.needsUpdate = true;
            }
        }
        const auto same = std::find_if(tracks.begin(), tracks.end(), [&](const SubtitleTrack &t) { return t.id() == track.id(); });
        if (same != tracks.end()) {
            // The same track may have been stored under another name; its old file would stay
            // behind once the entry is overwritten.
            if (same->fileName != fileName)
                obsolete << same->fileName;
            *same = track;
        } else {
            tracks.append(track);
        }
        // A file another remaining track still names is never removed.
        obsolete.removeIf([&](const QString &name) { return isReferenced(name, tracks) || !LibraryFiles::isPlainName(name); });
    });
    removeFilesLater(folder, obsolete);
    if (self)
        self->save(item);
    co_return track;
}

// Removing an original takes its dependents along. With an original, a translated track and a
// platform track, the first two go and the platform track stays; a track that is not the original
// goes alone.
void LibraryService::removeSubtitleTracks(const SubtitleTrack &track, const MediaItem::Ptr &item)
{
    if (!track.isOriginal) {
        removeSubtitleTrack(track, item);
        return;
    }
    // Collected first, because each removal below edits the list that this loop reads.
    QList<SubtitleTrack> doomed;
    for (const SubtitleTrack &candidate : item->subtitleTracks()) {
        if (candidate.origin != SubtitleOrigin::Platform || candidate.isOriginal)
            doomed << candidate;
    }
    for (const SubtitleTrack &candidate : std::as_const(doomed))
        removeSubtitleTrack(candidate, item);
}

// The track is still read after the list has been edited, so it must not refer to an element of
// the item's own list.
void LibraryService::removeSubtitleTrack(const SubtitleTrack &track, const MediaItem::Ptr &item)
{
    const QString folder = item->folderPath();
    const QString id = track.id();
    item->editSubtitleTracks([&](QList<SubtitleTrack> &tracks) {
        tracks.removeIf([&](const SubtitleTrack &t) { return t.id() == id; });
    });
    QStringList files;
    // Asked after the edit: before it, the track's own entry would count as a reference and its
    // file would never go.
    if (!isReferenced(track.fileName, item->subtitleTracks()) && LibraryFiles::isPlainName(track.fileName))
        files << track.fileName;
    // The speakers belong to the original's recognition; a translation never takes them along.
    if (track.isOriginal)
        files << SpeakerMap::fileName();
    removeFilesLater(folder, files);
    save(item);
}

// Composes the selected tracks, cuts them to the range, turns them into text and writes that on
// the disk queue. Errors, such as having nothing to export, reach the awaiting caller as
// exceptions.
Task<> LibraryService::exportSubtitles(MediaItem::Ptr item, SubtitleSelection selection, SubtitleFileFormat format,
                                       QString destination, std::optional<std::pair<double, double>> range)
{
    // Copied before the first wait; no member of the service is read after this line, so the rest
    // does not depend on the service staying alive.
    const SubtitleStyle style = m_subtitleStyle;
    const ItemSubtitles::LoadedCues loaded = ItemSubtitles::loadCues(*item);
    QList<ComposedCue> composed = ItemSubtitles::compose(selection.primary, selection.secondary, *item, loaded, std::nullopt);
    // An end before the start is raised to the start: 30 to 10 becomes 30 to 30.
    if (range)
        composed = SubtitleComposer::trim(composed, range->first, std::max(range->first, range->second));
    // Tested after the trim, so a range without any cues throws too instead of writing an empty
    // file.
    if (composed.isEmpty())
        throw LibraryError::nothingToExport();
    QString text;
    if (format == SubtitleFileFormat::Srt) {
        text = SRTCodec::write(SubtitleComposer::bilingualCues(composed));
    } else {
        composed = style.arrange(composed);
        // Stays absent when the film has no video to probe; the document is then made without a
        // picture size.
        std::optional<QSizeF> size;
        if (const std::optional<QUrl> video = item->videoURL()) {
            Task<MediaProbe::Result> probing = MediaProbe::duration(video->toLocalFile());
            size = (co_await std::move(probing)).pictureSize;
        }
        text = makeASSDocument(composed, style, size);
    }
    const QByteArray bytes = text.toUtf8();
    co_await DiskQueue::library().perform([destination, bytes] { LibraryFiles::writeAtomically(destination, bytes); });
}

} // namespace pelko
