// Removing films: to the Trash, or for good where there is none.
#include "library/LibraryService.h"

#include "common/FileSystemError.h"
#include "library/DiskQueue.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "model/MediaItemRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace pelko {

namespace {

// The film's record goes last: a removal that stops part-way then leaves a folder that is
// still the film, with what is left, and never files that no film owns.
bool removeFilmFolder(const QString &folder)
{
    const QString record = MediaItemRecord::fileName();
    bool removed = true;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name != record)
            removed = LibraryFiles::removeAll(folder + QLatin1Char('/') + name) && removed;
    }
    return removed && LibraryFiles::removeAll(folder);
}

} // namespace

Task<> LibraryService::moveToTrash(MediaItem::Ptr item)
{
    QPointer<LibraryService> self(this);
    const QString folder = item->folderPath();
    const TrashMover mover = m_trashMover;
    // Queued behind every record write of the film, so no later write can bring it back.
    const Trash::Result result = co_await DiskQueue::library().perform([folder, mover] {
        if (!LibraryFiles::exists(folder))
            return Trash::Result{Trash::Outcome::Trashed, {}};
        return mover(folder);
    });
    if (result.outcome == Trash::Outcome::NotSupported)
        throw TrashUnavailable(result.detail);
    if (result.outcome == Trash::Outcome::ReadOnly)
        throw LibraryError::libraryReadOnly(result.detail);
    if (result.outcome == Trash::Outcome::Failed)
        throw LibraryError::trashFailed(QFileInfo(folder).fileName(), result.detail);
    if (self)
        self->removeFromItems(item);
}

Task<> LibraryService::deletePermanently(MediaItem::Ptr item)
{
    QPointer<LibraryService> self(this);
    const QString folder = item->folderPath();
    Task<bool> removing = DiskQueue::library().perform([folder] {
        // A hidden name first: a crash halfway through the removal then leaves no film with
        // some of its files gone, only a hidden folder that no scan takes for a film.
        const QFileInfo info(folder);
        const QString prefix = QStringLiteral(".removing-");
        // What an earlier crash left halfway goes now.
        for (const QString &left : QDir(info.absolutePath()).entryList({prefix + QLatin1Char('*')},
                                                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            LibraryFiles::removeAll(info.absolutePath() + QLatin1Char('/') + left);
        const QString hidden = info.absolutePath() + QLatin1Char('/') + prefix +
                               QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!LibraryFiles::exists(folder) || !LibraryFiles::moveWithoutReplacing(folder, hidden))
            return LibraryFiles::removeAll(folder);
        if (removeFilmFolder(hidden))
            return true;
        // What could not be removed stays the film, listed as it is, not a hidden remainder.
        LibraryFiles::moveWithoutReplacing(hidden, folder);
        return false;
    });
    const bool removed = co_await std::move(removing);
    if (!removed)
        throw FileSystemError::cannotRemove(folder);
    if (self)
        self->removeFromItems(item);
}

} // namespace pelko
