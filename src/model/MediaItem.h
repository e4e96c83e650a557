/*
 * Presents one film as a QObject whose fields can be read, set and watched. A macro declares the
 * getter and setter of each changeable field, and every such field has its own change signal.
 * MediaItemRecord is the persistent counterpart: create or apply takes one in and record() gives
 * one out, while the folder address and the missing, broken and importing flags stay outside it.
 * Values such as the video address or the progress are derived from the fields on demand.
 */
#pragma once

#include "model/MediaItemRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pelko {

// The live form of one film of the open library; lives on the main thread. Setters store
// and notify only on a real change (NaN always counts as one); in-place list edits through
// the edit* calls always notify. Other threads get records, never this object.
class MediaItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(double playbackPosition READ playbackPosition WRITE setPlaybackPosition NOTIFY playbackPositionChanged)
    Q_PROPERTY(QUrl folderURL READ folderURL WRITE setFolderURL NOTIFY folderURLChanged)
    Q_PROPERTY(bool isVideoMissing READ isVideoMissing WRITE setIsVideoMissing NOTIFY isVideoMissingChanged)
    Q_PROPERTY(bool isLinkBroken READ isLinkBroken WRITE setIsLinkBroken NOTIFY isLinkBrokenChanged)
    Q_PROPERTY(bool isImporting READ isImporting WRITE setIsImporting NOTIFY isImportingChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
public:
    // A film whose last shared owner may let go on any thread: it is deleted on its own thread.
    using Ptr = std::shared_ptr<MediaItem>;
    // The shared pointer is the owner, so the film must not be given a QObject parent as well:
    // both would delete it.
    static Ptr create(const QUuid &id, const QString &title, const std::optional<QString> &sourceURL,
                      const QUrl &folderURL, const QDateTime &createdAt);
    // The folder is passed beside the record, which does not say where it was read from.
    static Ptr create(const MediaItemRecord &record, const QUrl &folderURL);

    // Built this way the film follows plain QObject ownership; the deletion on its own thread
    // comes with create alone.
    MediaItem(const QUuid &id, const QString &title, const std::optional<QString> &sourceURL,
              const QUrl &folderURL, const QDateTime &createdAt, QObject *parent = nullptr);
    MediaItem(const MediaItemRecord &record, const QUrl &folderURL, QObject *parent = nullptr);

    // Copies a record in through the observed setters (lists only when they differ); never
    // touches id, createdAt, folderURL, isLinkBroken, isImporting.
    void apply(const MediaItemRecord &record);
    // A detached copy: later changes to the film do not reach it, nor the other way round.
    MediaItemRecord record() const;

    QUuid id() const { return m_id; }
    QDateTime createdAt() const { return m_createdAt; }
// The getter returns a reference to the member, so it shows later changes and dies with the film;
// copy the value to keep it across a setter call. A type with a comma outside parentheses would be
// split into two macro arguments.
#define PELKO_MEDIA_PROPERTY(Type, name, Name)                                                  \
    const Type &name() const { return m_##name; }                                              \
    void set##Name(const Type &value);
    // Each entry also needs a setter body, a member with the same name after "m_" and a change
    // signal; the macro supplies none of these.
    PELKO_MEDIA_PROPERTY(QString, title, Title)
    PELKO_MEDIA_PROPERTY(std::optional<QString>, sourceURL, SourceURL)
    PELKO_MEDIA_PROPERTY(std::optional<QString>, uploader, Uploader)
    PELKO_MEDIA_PROPERTY(double, duration, Duration)
    PELKO_MEDIA_PROPERTY(QUrl, folderURL, FolderURL)
    PELKO_MEDIA_PROPERTY(std::optional<QString>, videoFileName, VideoFileName) // also clears isVideoMissing
    PELKO_MEDIA_PROPERTY(bool, isVideoMissing, IsVideoMissing)
    PELKO_MEDIA_PROPERTY(std::optional<QString>, linkedVideoPath, LinkedVideoPath)
    PELKO_MEDIA_PROPERTY(std::optional<QByteArray>, linkedVideoBookmark, LinkedVideoBookmark)
    PELKO_MEDIA_PROPERTY(bool, isLinkBroken, IsLinkBroken)
    PELKO_MEDIA_PROPERTY(bool, isImporting, IsImporting)
    PELKO_MEDIA_PROPERTY(std::optional<QString>, onlineVideoID, OnlineVideoID)
    PELKO_MEDIA_PROPERTY(std::optional<OnlineIssue>, onlineIssue, OnlineIssue)
    PELKO_MEDIA_PROPERTY(std::optional<QString>, thumbnailFileName, ThumbnailFileName)
    PELKO_MEDIA_PROPERTY(std::optional<QString>, remoteThumbnailURL, RemoteThumbnailURL)
    PELKO_MEDIA_PROPERTY(QList<SubtitleTrack>, subtitleTracks, SubtitleTracks)
    PELKO_MEDIA_PROPERTY(QList<Clip>, clips, Clips)
    PELKO_MEDIA_PROPERTY(QList<ClipSuggestion>, clipSuggestions, ClipSuggestions)
    PELKO_MEDIA_PROPERTY(double, playbackPosition, PlaybackPosition)
    PELKO_MEDIA_PROPERTY(std::optional<QDateTime>, lastPlayedAt, LastPlayedAt)
#undef PELKO_MEDIA_PROPERTY

    // In-place edits (append, replace, remove one element): observers are always told.
    void editSubtitleTracks(const std::function<void(QList<SubtitleTrack> &)> &edit);
    // The callback gets the live member, so it must not keep the reference after it returns.
    void editClips(const std::function<void(QList<Clip> &)> &edit);
    void editClipSuggestions(const std::function<void(QList<ClipSuggestion> &)> &edit);

    // Derived values.
    QString folderPath() const;
    // Absent when the film has neither a linked path nor a video file name.
    std::optional<QUrl> videoURL() const;
    // Tells that a link is set, not that its target is there: a film with a broken link is still
    // linked.
    bool isLinked() const { return m_linkedVideoPath.has_value(); }
    // Independent of isLinked and of a file in the folder; the class does not make these exclude
    // each other.
    bool isOnline() const { return m_onlineVideoID.has_value(); }
    bool isAudioOnly() const;
    std::optional<QUrl> thumbnailURL() const;
    // Worked out from the source address on each call, so it follows setSourceURL without a signal
    // of its own.
    MediaSource source() const { return MediaSources::detect(m_sourceURL); }
    bool hasPlayableVideo() const;
    bool isResumable() const;
    double remainingTime() const;
    double progress() const;

    // The track comes back as a copy; changing it leaves the film as it was. Use
    // editSubtitleTracks for that.
    std::optional<SubtitleTrack> originalTrack() const;
    // "original" names the original track; otherwise the first track with that id.
    std::optional<SubtitleTrack> track(const QString &trackID) const;
    QList<SubtitleTrack> nonOriginalTracks() const;
    QList<SubtitleTrack> orderedTracks() const;
    QUrl subtitleFileURL(const SubtitleTrack &track) const;
    bool hasSubtitles(const QString &languageCode) const;

signals:
    // The signals carry no value, and derived values have none of their own. Whoever shows
    // videoURL, for example, has to watch linkedVideoPathChanged, videoFileNameChanged and
    // folderURLChanged.
    void titleChanged();
    void sourceURLChanged();
    void uploaderChanged();
    void durationChanged();
    void folderURLChanged();
    void videoFileNameChanged();
    void isVideoMissingChanged();
    void linkedVideoPathChanged();
    void linkedVideoBookmarkChanged();
    void isLinkBrokenChanged();
    void isImportingChanged();
    void onlineVideoIDChanged();
    void onlineIssueChanged();
    void thumbnailFileNameChanged();
    void remoteThumbnailURLChanged();
    void subtitleTracksChanged();
    void clipsChanged();
    void clipSuggestionsChanged();
    void playbackPositionChanged();
    void lastPlayedAtChanged();

private:
    QUuid m_id;
    QDateTime m_createdAt;
    QString m_title;
    std::optional<QString> m_sourceURL;
    std::optional<QString> m_uploader;
    // 0 stands for unknown: progress then stays 0 and isResumable skips its end test.
    double m_duration = 0;
    QUrl m_folderURL;
    std::optional<QString> m_videoFileName;
    // Not part of the record, so a film just read counts as having its file until this is set.
    bool m_isVideoMissing = false;
    std::optional<QString> m_linkedVideoPath;
    std::optional<QByteArray> m_linkedVideoBookmark;
    // Matters only while a linked path is set, and is not part of the record either.
    bool m_isLinkBroken = false;
    bool m_isImporting = false;
    std::optional<QString> m_onlineVideoID;
    std::optional<OnlineIssue> m_onlineIssue;
    std::optional<QString> m_thumbnailFileName;
    std::optional<QString> m_remoteThumbnailURL;
    QList<SubtitleTrack> m_subtitleTracks;
    QList<Clip> m_clips;
    QList<ClipSuggestion> m_clipSuggestions;
    double m_playbackPosition = 0;
    std::optional<QDateTime> m_lastPlayedAt;
};

} // namespace pelko
