/*
 * Keeps one film's state, tells observers when it changes and derives from it what can be played,
 * resumed or listed. Values come in from a record or through single setters, which store by way of
 * assign; record() copies the persistent part back out. The derived getters cache nothing and
 * compute from the current fields on each call, joining file names to the folder address. Films
 * made by create are released through deleteOnOwnThread.
 */
#include "model/MediaItem.h"

#include "model/SubtitleLanguage.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QThread>

namespace pelko {
namespace {

// Stores before it emits, so a slot that reads the getter already sees the new value. The equality
// test also keeps a slot that writes the same value back from looping.
template <class T, class Signal>
void assign(MediaItem *item, T &member, const T &value, Signal signal)
{
    if (member == value)
        return;
    member = value;
    emit(item->*signal)();
}

// The deleter of the shared pointers. Deleting directly is right only on the film's own thread;
// from elsewhere deleteLater posts the deletion to that thread, whose event loop has to run for it
// to happen.
void deleteOnOwnThread(MediaItem *item)
{
    if (!item)
        return;
    if (QThread::currentThread() == item->thread())
        delete item;
    else
        item->deleteLater();
}

// Joins as local paths and not as URL text, so a "#" or "%" in a file name stays part of the name.
QUrl fileInFolder(const QUrl &folder, const QString &name)
{
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

} // namespace

MediaItem::Ptr MediaItem::create(const QUuid &id, const QString &title, const std::optional<QString> &sourceURL,
                                 const QUrl &folderURL, const QDateTime &createdAt)
{
    return Ptr(new MediaItem(id, title, sourceURL, folderURL, createdAt), deleteOnOwnThread);
}

MediaItem::Ptr MediaItem::create(const MediaItemRecord &record, const QUrl &folderURL)
{
    return Ptr(new MediaItem(record, folderURL), deleteOnOwnThread);
}

MediaItem::MediaItem(const QUuid &id, const QString &title, const std::optional<QString> &sourceURL,
                     const QUrl &folderURL, const QDateTime &createdAt, QObject *parent)
    : QObject(parent), m_id(id), m_createdAt(createdAt), m_title(title), m_sourceURL(sourceURL), m_folderURL(folderURL)
{
}

// Delegates first to set id and createdAt, which apply leaves alone, and the folder, which a
// record does not hold. The signals apply sends from here reach no slot, since nothing can be
// connected yet.
MediaItem::MediaItem(const MediaItemRecord &record, const QUrl &folderURL, QObject *parent)
    : MediaItem(record.id, record.title, record.sourceURL, folderURL, record.createdAt, parent)
{
    apply(record);
}

// Signals go out field by field, so a slot run by an early one still reads the old values of the
// fields set after it.
void MediaItem::apply(const MediaItemRecord &record)
{
    setTitle(record.title);
    setSourceURL(record.sourceURL);
    setUploader(record.uploader);
    setDuration(record.duration);
    // Clears isVideoMissing even when the name is unchanged, so a missing mark has to be set after
    // apply, not before.
    setVideoFileName(record.video);
    setLinkedVideoPath(record.linkedVideo);
    setLinkedVideoBookmark(record.linkedVideoBookmark);
    setOnlineVideoID(record.onlineVideo);
    setOnlineIssue(record.onlineIssue);
    setThumbnailFileName(record.cover);
    setRemoteThumbnailURL(record.remoteCover);
    setSubtitleTracks(record.subtitles);
    setClips(record.clips);
    setClipSuggestions(record.suggestions.value_or(QList<ClipSuggestion>()));
    setPlaybackPosition(record.playbackPosition);
    setLastPlayedAt(record.lastPlayedAt);
}

MediaItemRecord MediaItem::record() const
{
    MediaItemRecord record;
    record.id = m_id;
    record.title = m_title;
    record.sourceURL = m_sourceURL;
    record.uploader = m_uploader;
    record.duration = m_duration;
    record.video = m_videoFileName;
    record.linkedVideo = m_linkedVideoPath;
    record.linkedVideoBookmark = m_linkedVideoBookmark;
    record.onlineVideo = m_onlineVideoID;
    record.onlineIssue = m_onlineIssue;
    record.cover = m_thumbnailFileName;
    record.remoteCover = m_remoteThumbnailURL;
    record.subtitles = m_subtitleTracks;
    record.clips = m_clips;
    // The film does not tell an absent list from an empty one: apply turns absent into empty, and
    // empty is written back as absent. A record holding a present but empty list therefore comes
    // back unequal.
    if (!m_clipSuggestions.isEmpty())
        record.suggestions = m_clipSuggestions;
    record.playbackPosition = m_playbackPosition;
    record.lastPlayedAt = m_lastPlayedAt;
    record.createdAt = m_createdAt;
    return record;
}

void MediaItem::setTitle(const QString &value) { assign(this, m_title, value, &MediaItem::titleChanged); }
void MediaItem::setSourceURL(const std::optional<QString> &value) { assign(this, m_sourceURL, value, &MediaItem::sourceURLChanged); }
void MediaItem::setUploader(const std::optional<QString> &value) { assign(this, m_uploader, value, &MediaItem::uploaderChanged); }
void MediaItem::setDuration(const double &value) { assign(this, m_duration, value, &MediaItem::durationChanged); }
void MediaItem::setFolderURL(const QUrl &value) { assign(this, m_folderURL, value, &MediaItem::folderURLChanged); }

// The flag belongs to the previous file, so it is cleared on each call, even for an equal name. A
// slot on videoFileNameChanged still sees the old flag, because the clearing comes second.
void MediaItem::setVideoFileName(const std::optional<QString> &value)
{
    assign(this, m_videoFileName, value, &MediaItem::videoFileNameChanged);
    setIsVideoMissing(false);
}

void MediaItem::setIsVideoMissing(const bool &value) { assign(this, m_isVideoMissing, value, &MediaItem::isVideoMissingChanged); }
void MediaItem::setLinkedVideoPath(const std::optional<QString> &value) { assign(this, m_linkedVideoPath, value, &MediaItem::linkedVideoPathChanged); }
void MediaItem::setLinkedVideoBookmark(const std::optional<QByteArray> &value) { assign(this, m_linkedVideoBookmark, value, &MediaItem::linkedVideoBookmarkChanged); }
void MediaItem::setIsLinkBroken(const bool &value) { assign(this, m_isLinkBroken, value, &MediaItem::isLinkBrokenChanged); }
void MediaItem::setIsImporting(const bool &value) { assign(this, m_isImporting, value, &MediaItem::isImportingChanged); }
void MediaItem::setOnlineVideoID(const std::optional<QString> &value) { assign(this, m_onlineVideoID, value, &MediaItem::onlineVideoIDChanged); }
void MediaItem::setOnlineIssue(const std::optional<OnlineIssue> &value) { assign(this, m_onlineIssue, value, &MediaItem::onlineIssueChanged); }
void MediaItem::setThumbnailFileName(const std::optional<QString> &value) { assign(this, m_thumbnailFileName, value, &MediaItem::thumbnailFileNameChanged); }
void MediaItem::setRemoteThumbnailURL(const std::optional<QString> &value) { assign(this, m_remoteThumbnailURL, value, &MediaItem::remoteThumbnailURLChanged); }
void MediaItem::setSubtitleTracks(const QList<SubtitleTrack> &value) { assign(this, m_subtitleTracks, value, &MediaItem::subtitleTracksChanged); }
void MediaItem::setClips(const QList<Clip> &value) { assign(this, m_clips, value, &MediaItem::clipsChanged); }
void MediaItem::setClipSuggestions(const QList<ClipSuggestion> &value) { assign(this, m_clipSuggestions, value, &MediaItem::clipSuggestionsChanged); }
void MediaItem::setPlaybackPosition(const double &value) { assign(this, m_playbackPosition, value, &MediaItem::playbackPositionChanged); }
void MediaItem::setLastPlayedAt(const std::optional<QDateTime> &value) { assign(this, m_lastPlayedAt, value, &MediaItem::lastPlayedAtChanged); }

// The callback changes the live list, and one signal follows however many changes it made. If it
// throws, the changes made so far stay and no signal is sent.
void MediaItem::editSubtitleTracks(const std::function<void(QList<SubtitleTrack> &)> &edit)
{
    edit(m_subtitleTracks);
    emit subtitleTracksChanged();
}

void MediaItem::editClips(const std::function<void(QList<Clip> &)> &edit)
{
    edit(m_clips);
    emit clipsChanged();
}

void MediaItem::editClipSuggestions(const std::function<void(QList<ClipSuggestion> &)> &edit)
{
    edit(m_clipSuggestions);
    emit clipSuggestionsChanged();
}

QString MediaItem::folderPath() const { return m_folderURL.toLocalFile(); }

// A linked path wins over a file name in the folder when both are set; hasPlayableVideo picks its
// flag by the same rule, so the two must change together.
std::optional<QUrl> MediaItem::videoURL() const
{
    if (m_linkedVideoPath)
        return QUrl::fromLocalFile(*m_linkedVideoPath);
    if (m_videoFileName)
        return fileInFolder(m_folderURL, *m_videoFileName);
    return std::nullopt;
}

// Judged by the file name's extension alone: the file is not opened and need not exist. No video,
// no suffix or an unknown type all answer false.
bool MediaItem::isAudioOnly() const
{
    const auto url = videoURL();
    if (!url)
        return false;
    const QString name = QFileInfo(url->path()).fileName();
    if (QFileInfo(name).suffix().isEmpty())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // The default type is what the MIME database returns for an extension it does not know.
    if (!type.isValid() || type.isDefault())
        return false;
    if (type.name().startsWith(QLatin1String("audio/")))
        return true;
    // A type whose own name does not start with "audio/" can still inherit from one that does.
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.cbegin(), ancestors.cend(),
                       [](const QString &ancestor) { return ancestor.startsWith(QLatin1String("audio/")); });
}

std::optional<QUrl> MediaItem::thumbnailURL() const
{
    if (!m_thumbnailFileName)
        return std::nullopt;
    return fileInFolder(m_folderURL, *m_thumbnailFileName);
}

bool MediaItem::hasPlayableVideo() const
{
    if (!videoURL())
        return false;
    // Only the flag of the kind in use counts: a linked film ignores isVideoMissing, an unlinked
    // one ignores isLinkBroken. The disk is not consulted here, so the answer is as fresh as the
    // flags.
    return isLinked() ? !m_isLinkBroken : !m_isVideoMissing;
}

// Needs more than 5 played and more than 5 left: with a duration of 100, positions 5 and 95 answer
// false and 50 true. A duration of 0 or less counts as unknown and drops the end test; a known
// duration of 10 or less leaves no position that passes.
bool MediaItem::isResumable() const
{
    return m_playbackPosition > 5 && (m_duration <= 0 || m_playbackPosition < m_duration - 5);
}

// Held at 0 for an unknown duration or a position past the end: 100 − 120 gives 0, not −20.
double MediaItem::remainingTime() const { return std::max(0.0, m_duration - m_playbackPosition); }

// The duration test avoids dividing by zero, and the cap turns 120 of 100 into 1.
double MediaItem::progress() const { return m_duration > 0 ? std::min(1.0, m_playbackPosition / m_duration) : 0; }

std::optional<SubtitleTrack> MediaItem::originalTrack() const
{
    for (const SubtitleTrack &track : m_subtitleTracks) {
        if (track.isOriginal)
            return track;
    }
    return std::nullopt;
}

std::optional<SubtitleTrack> MediaItem::track(const QString &trackID) const
{
    if (trackID == SubtitleTrack::originalID())
        return originalTrack();
    for (const SubtitleTrack &track : m_subtitleTracks) {
        if (track.id() == trackID)
            return track;
    }
    return std::nullopt;
}

QList<SubtitleTrack> MediaItem::nonOriginalTracks() const
{
    QList<SubtitleTrack> tracks;
    for (const SubtitleTrack &track : m_subtitleTracks) {
        if (!track.isOriginal)
            tracks.append(track);
    }
    return tracks;
}

// The original comes first, the rest keep their stored order. This relies on at most one track
// being marked as original: a second one would be in neither part.
QList<SubtitleTrack> MediaItem::orderedTracks() const
{
    QList<SubtitleTrack> tracks;
    if (const auto original = originalTrack())
        tracks.append(*original);
    tracks.append(nonOriginalTracks());
    return tracks;
}

QUrl MediaItem::subtitleFileURL(const SubtitleTrack &track) const { return fileInFolder(m_folderURL, track.fileName); }

// An exact code match on any track is enough. Failing that, only the original is compared by base
// language, so a translation has to match its code exactly.
bool MediaItem::hasSubtitles(const QString &languageCode) const
{
    for (const SubtitleTrack &track : m_subtitleTracks) {
        if (track.languageCode == languageCode)
            return true;
    }
    const auto original = originalTrack();
    if (!original)
        return false;
    if (SubtitleLanguage::forCode(original->languageCode).baseCode() != SubtitleLanguage::forCode(languageCode).baseCode())
        return false;
    // Chinese scripts share the base "zh" but are different subtitle languages.
    return !languageCode.startsWith(QLatin1String("zh"));
}

} // namespace pelko
