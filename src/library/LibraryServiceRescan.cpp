// Rescans of the library folder and the link checks of linked films.
#include "library/LibraryService.h"

#include "async/MainThread.h"

#include <QCoroSignal>
#include "library/DiskQueue.h"
#include "library/LibraryScanner.h"
#include "library/LinkCheck.h"

#include <QDir>

#include <algorithm>

namespace pelko {
namespace {

// Works on the text alone: cleanPath folds doubled slashes and dot segments, so "/a//b/" and
// "/a/b" compare equal, while symbolic links stay unresolved and letter case still counts.
QString standardized(const QString &path)
{
    return QDir::cleanPath(path);
}

} // namespace

// Returns without waiting for the scan. m_reloading keeps a second loop from starting, since the
// sets of ids saved and removed during a scan can serve one pass at a time.
void LibraryService::reload()
{
    if (m_reloading) {
        m_reloadAgain = true;
        return;
    }
    m_reloading = true;
    reloadLoop(QPointer<LibraryService>(this)); // runs on by itself and catches everything
}

// Waits for the end of the whole loop, repeat passes included, not just for the pass now running.
// Without the early return, a caller would wait for a signal that no loop is about to send.
Task<> LibraryService::waitForReload()
{
    if (!m_reloading)
        co_return;
    co_await qCoro(this, &LibraryService::reloadFinished);
}

// Reaches the service through the guarded pointer alone, because the service can be destroyed
// while a pass is suspended; the pointer is tested again after each wait.
Task<> LibraryService::reloadLoop(QPointer<LibraryService> self)
{
    // A pass is never cancelled; requests made during one cause exactly one more.
    do {
        if (!self)
            co_return;
        // Cleared before the pass, not after it, so that a request arriving during the pass is
        // still set when the loop condition reads it.
        self->m_reloadAgain = false;
        try {
            Task<> pass = performReload(self);
            co_await std::move(pass);
        } catch (const CancelledError &) {
        } catch (...) {
            // A pass that fails leaves the films as they are.
        }
    } while (self && self->m_reloadAgain);
    if (self) {
        // Dropped before the signal, so that a slot calling reload() starts a new loop instead of
        // setting a flag that this one no longer reads.
        self->m_reloading = false;
        emit self->reloadFinished();
    }
}

// One pass: scan on the disk queue, merge into the item list, save what merge() changed, report
// rebuilt records, then check the links. The caller must pass a live pointer, which is used before
// the first wait.
Task<> LibraryService::performReload(QPointer<LibraryService> self)
{
    if (!self->isOpen())
        co_return;
    const QUrl rootURL = self->m_rootURL;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Rounded down to the second: a film created at 12:00:05 during a scan begun at 12:00:05.700
    // would otherwise look older than the scan and be dropped by merge().
    const QDateTime start = now.addMSecs(-now.time().msec()); // createdAt has whole seconds
    // Emptied before the scan starts, because merge() takes their contents as what happened while
    // it ran.
    self->m_savedDuringScan.clear();
    self->m_removedDuringScan.clear();

    std::optional<QList<ScannedFolder>> scanned = co_await scanLater(self->rootPath());
    if (!self || self->m_rootURL != rootURL)
        co_return; // switched or closed meanwhile
    if (!scanned)
        co_return; // the root could not be listed: keep the films known so far
    // These copies have their new id only in memory so far. Unsaved, their files would keep the
    // shared id and the next scan would meet the same duplicate again.
    for (const MediaItem::Ptr &copy : self->merge(*scanned, start))
        self->save(copy);
    QStringList rebuilt;
    QStringList withoutCopy;
    QStringList unsaved;
    for (const ScannedFolder &folder : std::as_const(*scanned)) {
        if (!folder.recordRebuilt)
            continue;
        if (!folder.repairUnsaved) {
            rebuilt << folder.record.title;
            // withoutCopy is a subset of rebuilt: the titles for which no copy of the damaged
            // record is named.
            if (folder.damagedRecordCopy.isEmpty())
                withoutCopy << folder.record.title;
        } else if (!self->m_unsavedRepairsTold.contains(folder.folder)) {
            self->m_unsavedRepairsTold.insert(folder.folder);
            unsaved << folder.record.title;
        }
    }
    if (!rebuilt.isEmpty())
        emit self->recordsRebuilt(rebuilt, withoutCopy);
    if (!unsaved.isEmpty())
        emit self->recordRepairsUnsaved(unsaved);
    co_await self->refreshLinks();
}

// An absent result means that the root could not be listed. An empty list is different: it goes on
// to merge() and drops the films created before the scan.
Task<std::optional<QList<ScannedFolder>>> LibraryService::scanLater(QString root)
{
    return DiskQueue::library().perform([root] { return LibraryScanner::scanFolders(root); });
}

// Builds the new item list from the scan and the films in memory, installs it, and returns the
// duplicates that got a new id, for the caller to save. A film already known by id keeps its
// MediaItem object, so pointers held elsewhere still mean the same film.
QList<MediaItem::Ptr> LibraryService::merge(const QList<ScannedFolder> &scanned, const QDateTime &start)
{
    QHash<QUuid, MediaItem::Ptr> existing;
    for (const MediaItem::Ptr &item : std::as_const(m_items)) {
        if (!existing.contains(item->id()))
            existing.insert(item->id(), item);
    }
    // QHash has no dependable order, so the order of the scan is kept here; it decides between
    // films with equal creation times in the stable sort below.
    QList<QUuid> groupOrder;
    QHash<QUuid, QList<const ScannedFolder *>> groups;
    for (const ScannedFolder &folder : scanned) {
        if (!groups.contains(folder.record.id))
            groupOrder << folder.record.id;
        groups[folder.record.id] << &folder;
    }

    QList<MediaItem::Ptr> result;
    QList<MediaItem::Ptr> copies;
    for (const QUuid &id : std::as_const(groupOrder)) {
        // The scan may have read the folder before the film was removed; taking it in would bring
        // the film back.
        if (m_removedDuringScan.contains(id))
            continue;
        const QList<const ScannedFolder *> &folders = groups[id];
        const MediaItem::Ptr known = existing.value(id);
        // Of several folders with one id, the known film's own folder keeps the id; without a
        // match the first scanned one does. With folders A and B and the known film in B, primary
        // becomes 1 and A is treated as the copy.
        qsizetype primary = 0;
        if (known) {
            const QString knownFolder = standardized(known->folderPath());
            for (qsizetype i = 0; i < folders.size(); ++i) {
                if (standardized(folders[i]->folder) == knownFolder) {
                    primary = i;
                    break;
                }
            }
        }
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const ScannedFolder &folder = *folders[i];
            MediaItem::Ptr film;
            if (i != primary) {
                // A copied film folder: it gets an identity of its own.
                MediaItemRecord record = folder.record;
                record.id = QUuid::createUuid();
                film = MediaItem::create(record, QUrl::fromLocalFile(folder.folder));
                copies << film;
            } else if (!known) {
                film = MediaItem::create(folder.record, QUrl::fromLocalFile(folder.folder));
                m_knownRecords.insert(id, folder.record);
            } else if (m_savedDuringScan.contains(id)) {
                film = known; // its save is newer than the file the scan read
            } else {
                film = known;
                if (standardized(film->folderPath()) != standardized(folder.folder))
                    film->setFolderURL(QUrl::fromLocalFile(folder.folder));
                const auto knownRecord = m_knownRecords.constFind(id);
                // The file is applied only when it differs both from the record last seen on disk
                // and from the film. If it still equals the record last seen, the difference comes
                // from memory, and applying the file would undo that edit.
                if ((knownRecord == m_knownRecords.cend() || *knownRecord != folder.record)
                    && film->record() != folder.record)
                    film->apply(folder.record); // changed outside the program
                m_knownRecords.insert(id, folder.record);
            }
            // The scan tested the video named in its own record, so the result counts only while
            // the film names the same one.
            if (film->videoFileName() == folder.record.video && film->isVideoMissing() != folder.isVideoMissing)
                film->setIsVideoMissing(folder.isVideoMissing);
            result << film;
        }
    }

    QSet<QUuid> found;
    for (const MediaItem::Ptr &film : std::as_const(result))
        found.insert(film->id());
    for (const MediaItem::Ptr &film : std::as_const(m_items)) {
        if (!found.contains(film->id()) && film->createdAt() >= start)
            result << film; // created while the scan ran
    }
    std::stable_sort(result.begin(), result.end(), [](const MediaItem::Ptr &a, const MediaItem::Ptr &b) {
        return a->createdAt() > b->createdAt();
    });
    setItems(result);
    if (m_filmCountReporter)
        m_filmCountReporter(int(result.size()));
    return copies;
}

// Checks copies of the paths and bookmarks on a worker, then applies the outcomes by index:
// films[i], pairs[i] and results[i] belong together, so the lists must be filled in step.
Task<> LibraryService::refreshLinks()
{
    QPointer<LibraryService> self(this);
    struct Pair {
        std::optional<QString> path;
        std::optional<QByteArray> bookmark;
    };
    QList<MediaItem::Ptr> films;
    QList<Pair> pairs;
    for (const MediaItem::Ptr &film : std::as_const(m_items)) {
        if (film->linkedVideoPath()) {
            films << film;
            pairs << Pair{film->linkedVideoPath(), film->linkedVideoBookmark()};
        }
    }
    if (films.isEmpty())
        co_return;
    const QList<LinkCheck> results = co_await runOnWorker([pairs] {
        QList<LinkCheck> checks;
        for (const Pair &pair : pairs)
            checks << LinkCheck::check(pair.path, pair.bookmark);
        return checks;
    });
    if (!self)
        co_return;
    for (qsizetype i = 0; i < std::min(films.size(), results.size()); ++i) {
        const MediaItem::Ptr &film = films[i];
        if (film->linkedVideoPath() != pairs[i].path)
            continue; // relinked while the check ran
        const LinkCheck &check = results[i];
        switch (check.kind) {
        case LinkCheck::Kind::Found:
            film->setIsLinkBroken(false);
            break;
        case LinkCheck::Kind::Missing:
            film->setIsLinkBroken(true);
            break;
        // The one outcome that changes the film's stored link and therefore saves it. An absent
        // check.bookmark leaves the present bookmark in place.
        case LinkCheck::Kind::Moved:
            film->setIsLinkBroken(false);
            film->setLinkedVideoPath(check.path);
            if (check.bookmark)
                film->setLinkedVideoBookmark(check.bookmark);
            self->save(film);
            break;
        }
    }
}

} // namespace pelko
