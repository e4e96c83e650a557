#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "library/LibraryScanner.h"
#include "library/LibraryTypes.h"
#include "model/MediaItem.h"
#include "model/MediaItemRecord.h"
#include "model/SubtitleSelection.h"
#include "model/SubtitleStyle.h"
#include "platform/Trash.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace pelko {

// The open library: its folder, its films and its subtitle style. One per process, on the
// main thread; file work goes to the serial disk queue "Pelko.LibraryDisk" and comes back as
// plain values. Films that leave `items` are never written again. Operations are split by
// concern over LibraryService*.cpp.
class LibraryService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl rootURL READ rootURL NOTIFY rootURLChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY rootURLChanged)
    Q_PROPERTY(QString name READ name NOTIFY rootURLChanged)
public:
    using TrashMover = std::function<Trash::Result(const QString &path)>;

    explicit LibraryService(QObject *parent = nullptr);
    ~LibraryService() override; // waits for the disk work already queued

    QUrl rootURL() const { return m_rootURL; }
    QString rootPath() const { return m_rootURL.toLocalFile(); }
    bool isOpen() const { return !m_rootURL.isEmpty(); }
    QString name() const;
    const QList<MediaItem::Ptr> &items() const { return m_items; }
    MediaItem::Ptr item(const QUuid &id) const;
    const SubtitleStyle &subtitleStyle() const { return m_subtitleStyle; }
    std::optional<QUuid> libraryID() const { return m_libraryID; }
    bool isOnNetworkDrive() const { return m_isOnNetworkDrive; }
    // The manifest exists but cannot be decoded: it is never rewritten, style changes stay in
    // memory for this session.
    bool isManifestReadOnly() const { return m_manifestReadOnly; }

    // Called before the open library is replaced; the shell stops every pipeline job here.
    void setWillClose(std::function<void()> hook) { m_willClose = std::move(hook); }
    // Told the number of films after every rescan (the usage super property).
    void setFilmCountReporter(std::function<void(int)> reporter) { m_filmCountReporter = std::move(reporter); }
    // The Trash layer; tests stand in a volume without Trash.
    void setTrashMover(TrashMover mover) { m_trashMover = std::move(mover); }

    // Library folder. Both throw LibraryError or FileSystemError; a failed open leaves the
    // library open before it untouched.
    void open(const QString &folder);
    static QString create(const QString &folder);
    void updateSubtitleStyle(const SubtitleStyle &style);

    // Rescans: a request during a pass is merged into one more pass.
    void reload();
    bool isReloading() const { return m_reloading; }
    Task<> waitForReload(); // until the loop running now is idle
    Task<> refreshLinks();

    // Film folders and records. `copyPending`: the folder is marked as waiting for its copied
    // video (LibraryFiles::copyPendingMarker) before its first record is written, so that a
    // crash before the copy is in leaves no film at the next open.
    MediaItem::Ptr createItem(const QString &title, const std::optional<QString> &sourceURL = {},
                              const std::optional<QString> &identifier = {}, bool copyPending = false);
    // Queues the record; a failed write is reported through storageFailed and is not taken
    // as the film's known record.
    void save(const MediaItem::Ptr &item);
    // The same, finished when the record is on disk; throws its failure.
    Task<> saveAndWait(MediaItem::Ptr item);
    void rename(const MediaItem::Ptr &item, const QString &title);
    void discardItem(const MediaItem::Ptr &item);
    void removeFromItems(const MediaItem::Ptr &item);
    QString partialDownloadFolder(const QString &name);
    static void purgeStagingFolder(const QString &folder);

    // Subtitle files. The track file and speaker map are written before the track list
    // changes; returns the track as stored.
    Task<SubtitleTrack> saveSubtitleTrack(SubtitleTrackContent content, MediaItem::Ptr item);
    void removeSubtitleTracks(const SubtitleTrack &track, const MediaItem::Ptr &item);
    void removeSubtitleTrack(const SubtitleTrack &track, const MediaItem::Ptr &item);
    // With a range (seconds in the film) the cues are cut to it and start at 0.
    Task<> exportSubtitles(MediaItem::Ptr item, SubtitleSelection selection, SubtitleFileFormat format,
                           QString destination, std::optional<std::pair<double, double>> range = std::nullopt);

    // Local files and the film's video and cover. Copies go to a temporary name first; a
    // cancelled or failed import leaves nothing behind.
    Task<MediaItem::Ptr> importVideo(QString path, VideoImportMode mode, CancelToken token = {});
    Task<> copyIntoLibrary(MediaItem::Ptr item, CancelToken token = {});
    Task<> probeAndCover(MediaItem::Ptr item, QString videoPath);
    // The text subtitle streams inside the video become the film's tracks "视频自带", so the
    // subtitle menu lists them and the player's overlay draws the chosen one; the file's default
    // stream (else the first) becomes the original. Never fails: a stream that cannot be read
    // or saved is left out (logged); a cancelled reading keeps none.
    Task<> adoptEmbeddedSubtitles(MediaItem::Ptr item, QString videoPath, CancelToken token = {});
    // An import reads the film's embedded subtitles after the film is in the library: whether
    // that reading still runs, and its end (at once when none runs).
    bool isReadingEmbeddedSubtitles(const QUuid &itemID) const { return m_readingEmbedded.contains(itemID); }
    Task<> waitForEmbeddedSubtitles(MediaItem::Ptr item);
    // Moves a finished download into the film folder as "video.<ext>" (replacing the film's
    // previous video), makes the film local and saves it.
    Task<> installVideo(MediaItem::Ptr item, QString downloadedFile, CancelToken token = {});
    // Writes "cover.jpg" from encoded image bytes (a site's thumbnail) and saves the film.
    Task<> writeCover(MediaItem::Ptr item, QByteArray imageBytes);

    // Removal. moveToTrash throws TrashUnavailable where the volume has no Trash.
    Task<> moveToTrash(MediaItem::Ptr item);
    Task<> deletePermanently(MediaItem::Ptr item);

signals:
    void rootURLChanged();
    void itemsChanged();
    void subtitleStyleChanged();
    // A write that was not awaited failed: a film's record (its id) or the manifest (null id).
    void storageFailed(const QUuid &itemID, const QString &message);
    void reloadFinished(); // the rescan loop went idle
    void embeddedSubtitlesRead(const QUuid &itemID);
    // A rescan found films whose records no longer read and rebuilt them (their titles);
    // `withoutCopy` are those whose record was gone, so that nothing of it was kept aside.
    void recordsRebuilt(const QStringList &titles, const QStringList &withoutCopy);
    // Films whose records were rebuilt but could not be written (a read-only library): shown
    // repaired for this run. Said once per film folder while the library stays open.
    void recordRepairsUnsaved(const QStringList &titles);

private:
    friend struct LibraryServiceAccess;
    void resetState();
    void setItems(QList<MediaItem::Ptr> items);
    void setRootURL(const QUrl &url);
    void setSubtitleStyle(const SubtitleStyle &style);
    void noteSaved(const QUuid &id);
    void noteRecordWritten(const QUuid &id, quint64 generation, const MediaItemRecord &record);
    static Task<> reloadLoop(QPointer<LibraryService> self);
    static Task<> performReload(QPointer<LibraryService> self);
    static Task<std::optional<QList<ScannedFolder>>> scanLater(QString root);
    QList<MediaItem::Ptr> merge(const QList<ScannedFolder> &scanned, const QDateTime &start);
    static Task<> writeRecord(QPointer<LibraryService> self, MediaItem::Ptr item);

    QUrl m_rootURL;
    QList<MediaItem::Ptr> m_items;
    SubtitleStyle m_subtitleStyle;
    std::optional<QUuid> m_libraryID;
    bool m_isOnNetworkDrive = false;
    bool m_manifestReadOnly = false;
    std::function<void()> m_willClose;
    std::function<void(int)> m_filmCountReporter;
    TrashMover m_trashMover;
    bool m_reloading = false;
    bool m_reloadAgain = false;
    QSet<QUuid> m_savedDuringScan;
    QSet<QUuid> m_readingEmbedded;
    QSet<QString> m_unsavedRepairsTold; // film folders
    QSet<QUuid> m_removedDuringScan;
    QHash<QUuid, MediaItemRecord> m_knownRecords;
    QHash<QUuid, quint64> m_saveGenerations;
};

} // namespace pelko
