// Film folders, their records, renames, discards and the download staging folders.
#include "library/LibraryService.h"

#include "common/Logging.h"
#include "common/FileNames.h"
#include "common/FileSystemError.h"
#include "library/DiskQueue.h"
#include "library/FilmFolderName.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "platform/AppDirectories.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace pelko {
namespace {

// Cuts the milliseconds off without rounding: 12:00:05.678 becomes 12:00:05.000.
QDateTime nowInWholeSeconds()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.addMSecs(-now.time().msec());
}

// The record exactly as a reader of the written bytes gets it.
MediaItemRecord readBack(const QByteArray &bytes, const MediaItemRecord &fallback)
{
    try {
        return MediaItemRecord::decode(bytes);
    } catch (const std::exception &error) {
        qCWarning(lcLibrary).noquote() << "a film record is undecodable, the fallback is kept:" << errorDetail(error);
        return fallback;
    }
}

} // namespace

// Writes folder and record directly, without the disk queue, so a film is on disk before it
// appears in the list and failures reach the caller as exceptions.
MediaItem::Ptr LibraryService::createItem(const QString &title, const std::optional<QString> &sourceURL,
                                          const std::optional<QString> &identifier, bool copyPending)
{
    if (!isOpen())
        throw LibraryError::noLibraryOpen();
    const QUuid id = QUuid::createUuid();
    const QString root = rootPath();
    QString folder;
    // mkdir claims a name atomically, so two films never share a folder.
    for (const QString &name : FilmFolderName::candidates(title, identifier, id)) {
        const QString candidate = root + QLatin1Char('/') + name;
        if (LibraryFiles::createFolderExclusively(candidate)) {
            folder = candidate;
            break;
        }
    }
    // Empty means that no candidate could be created, because the names were taken or the library
    // cannot be written to. The base name serves only for the message.
    if (folder.isEmpty())
        throw FileSystemError::cannotCreateFolder(root + QLatin1Char('/') + FilmFolderName::base(title, identifier, id));

    MediaItem::Ptr item = MediaItem::create(id, title, sourceURL, QUrl::fromLocalFile(folder), nowInWholeSeconds());
    const MediaItemRecord record = item->record();
    const QString marker = folder + QLatin1Char('/') + QLatin1String(LibraryFiles::copyPendingMarker);
    try {
        if (copyPending)
            LibraryFiles::writeAtomically(marker, {});
        const QByteArray bytes = record.encode();
        LibraryFiles::writeAtomically(folder + QLatin1Char('/') + MediaItemRecord::fileName(), bytes);
        m_knownRecords.insert(id, readBack(bytes, record));
    } catch (...) {
        // rmdir() removes only an empty folder, so the marker has to go first. Removing a marker
        // that was never written does no harm.
        QFile::remove(marker);
        QDir().rmdir(folder); // still empty: nothing of the user's is lost
        throw;
    }
    // The new film goes to the front of a copy, and setItems() swaps the lists and signals once.
    QList<MediaItem::Ptr> items = m_items;
    items.prepend(item);
    setItems(std::move(items));
    return item;
}

void LibraryService::save(const MediaItem::Ptr &item)
{
    // Not awaited by anyone: every failure is caught here and reported.
    [](QPointer<LibraryService> self, MediaItem::Ptr item) -> Task<> {
        // Taken before the item is moved into writeRecord(), as the failure report below still
        // needs it.
        const QUuid id = item ? item->id() : QUuid();
        QString message;
        try {
            co_await writeRecord(self, std::move(item));
            co_return;
        } catch (const AppError &error) {
            message = error.userMessage();
        } catch (const std::exception &error) {
            message = QString::fromLocal8Bit(error.what());
        }
        if (self)
            emit self->storageFailed(id, message);
    }(QPointer<LibraryService>(this), item);
}

// Here a failure goes to the awaiting caller as an exception and storageFailed is not emitted.
Task<> LibraryService::saveAndWait(MediaItem::Ptr item)
{
    co_await writeRecord(QPointer<LibraryService>(this), std::move(item));
}

// Runs synchronously up to the queued write, so the bookkeeping is done when save() returns.
Task<> LibraryService::writeRecord(QPointer<LibraryService> self, MediaItem::Ptr item)
{
    // Compares the object, not just the id. The return is silent, so saveAndWait() also finishes
    // normally for a film that has left the list, and a late save cannot write into a folder that
    // discardItem() is deleting.
    if (!self || !item || self->item(item->id()) != item)
        co_return; // thrown away, removed, or of a library that has closed
    const QUuid id = item->id();
    const MediaItemRecord record = item->record();
    // Encoded before the job is queued, so later changes to the item cannot get into this write;
    // they need a save of their own.
    const QByteArray bytes = record.encode();
    if (self->m_reloading)
        self->m_savedDuringScan.insert(id);
    const quint64 generation = ++self->m_saveGenerations[id];
    const QString path = item->folderPath() + QLatin1Char('/') + MediaItemRecord::fileName();
    // A failed write throws here, so the known record stays at the last one that reached the disk.
    co_await DiskQueue::library().perform([path, bytes] { LibraryFiles::writeAtomically(path, bytes); });
    if (self)
        self->noteRecordWritten(id, generation, readBack(bytes, record));
}

// With two quick saves, generations 1 and 2, the end of the first finds 2 in the table and is
// ignored. A cleared table yields 0, which matches no save because counting starts at 1.
void LibraryService::noteRecordWritten(const QUuid &id, quint64 generation, const MediaItemRecord &record)
{
    // Only the newest save of a film speaks for what is on disk.
    if (m_saveGenerations.value(id) == generation && item(id))
        m_knownRecords.insert(id, record);
}

// Changes the title in the record; the film's folder keeps its name. An empty title is ignored,
// and so is one that differs only by outer spaces: " Trip " for "Trip".
void LibraryService::rename(const MediaItem::Ptr &item, const QString &title)
{
    const QString trimmed = title.trimmed();
    if (!item || trimmed.isEmpty() || trimmed == item->title())
        return;
    item->setTitle(trimmed);
    save(item);
}

void LibraryService::discardItem(const MediaItem::Ptr &item)
{
    if (!item)
        return;
    const QString folder = item->folderPath();
    // On the serial queue the removal runs after record writes already queued for this film, so
    // none of them can bring the folder back.
    DiskQueue::library().enqueue([folder] { LibraryFiles::removeAll(folder); });
    removeFromItems(item);
}

// Takes the film off the list by id and leaves its files alone. During a rescan the id is also
// noted in m_removedDuringScan.
void LibraryService::removeFromItems(const MediaItem::Ptr &item)
{
    if (!item)
        return;
    const QUuid id = item->id();
    QList<MediaItem::Ptr> items = m_items;
    items.removeIf([&id](const MediaItem::Ptr &candidate) { return candidate->id() == id; });
    setItems(std::move(items));
    if (m_reloading)
        m_removedDuringScan.insert(id);
}

// The same name leads to the same folder again, and mkpath() accepts one that exists. Renewing its
// time makes the age limit in purgeStagingFolder() count from the latest request, not from the
// first.
QString LibraryService::partialDownloadFolder(const QString &name)
{
    if (!isOpen())
        throw LibraryError::noLibraryOpen();
    const QString base = m_isOnNetworkDrive ? AppDirectories::partialDownloadsFolder()
                                            : rootPath() + QStringLiteral("/.partial");
    const QString folder = base + QLatin1Char('/') + sanitizeFileName(name);
    if (!QDir().mkpath(folder))
        throw FileSystemError::cannotCreateFolder(folder);
    ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), nullptr, 0); // renewed; a failure is harmless
    return folder;
}

void LibraryService::purgeStagingFolder(const QString &folder)
{
    // 604800 seconds are seven days (7 × 24 × 3600).
    LibraryFiles::purgeEntriesOlderThan(folder, QDateTime::currentDateTime().addSecs(-604800));
}

} // namespace pelko
