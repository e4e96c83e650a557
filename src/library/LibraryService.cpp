// The service's state, opening and creating library folders, and the manifest.
#include "library/LibraryService.h"

#include "common/Logging.h"
#include "common/FileSystemError.h"
#include "library/DiskQueue.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/LibraryManifest.h"
#include "platform/AppDirectories.h"
#include "platform/NetworkVolume.h"
#include "platform/OwnFiles.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pelko {
namespace {

// The size check turns away a folder called just ".pelko": those six characters would leave no
// name. The comparison is case-sensitive, so "Films.PELKO" does not count.
bool hasPelkoExtension(const QString &folderName)
{
    return folderName.endsWith(QLatin1String(".pelko")) && folderName.size() > 6;
}

// cleanPath() drops a trailing slash, after which fileName() would be empty: "/a/Films.pelko/"
// gives "Films", and a folder without the extension keeps its whole name.
QString displayName(const QString &path)
{
    const QString last = QFileInfo(QDir::cleanPath(path)).fileName();
    return hasPelkoExtension(last) ? last.chopped(6) : last;
}

// `exists` tells the two cases of absent bytes apart. A new manifest may be written only when
// there is none; one that is there but gave no bytes has to stay.
struct ManifestRead {
    bool exists = false;
    std::optional<QByteArray> bytes; // absent when missing or unreadable
};

ManifestRead readManifest(const QString &folder)
{
    const OwnFiles::ReadResult file = OwnFiles::readRegularFile(folder + QLatin1Char('/') + LibraryManifest::fileName());
    return {file.exists, file.bytes};
}

} // namespace

LibraryService::LibraryService(QObject *parent) : QObject(parent), m_trashMover(&Trash::moveToTrash) {}

LibraryService::~LibraryService()
{
    DiskQueue::library().barrier();
}

QString LibraryService::name() const
{
    return isOpen() ? displayName(rootPath()) : QString();
}

// A linear search that gives null for an unknown id. writeRecord() compares the result with its
// own pointer to find out whether a film still belongs to the open library.
MediaItem::Ptr LibraryService::item(const QUuid &id) const
{
    for (const MediaItem::Ptr &candidate : m_items) {
        if (candidate->id() == id)
            return candidate;
    }
    return nullptr;
}

// The checks, the manifest read and the writing of a new manifest all come before resetState().
// That order is what lets a failure leave the earlier library open.
void LibraryService::open(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        throw LibraryError::notFound(displayName(folder));
    const QString path = QDir::cleanPath(info.absoluteFilePath());

    ManifestRead read;
    // Waiting here keeps the reference to the local `read` valid. Going through the serial queue
    // also puts the read after manifest writes that were queued earlier.
    DiskQueue::library().runAndWait([&read, path] { read = readManifest(path); });

    std::optional<QUuid> libraryID;
    SubtitleStyle style;
    bool readOnly = false;
    if (read.bytes) {
        try {
            const LibraryManifest manifest = LibraryManifest::decode(*read.bytes);
            if (manifest.format > LibraryManifest::currentFormat)
                throw LibraryError::newerFormat();
            libraryID = manifest.id;
            style = manifest.style();
        } catch (const LibraryError &) {
            // Has to stand before the general handler: a newer format must make open() fail, not
            // open the library read-only.
            throw;
        } catch (const std::exception &error) {
            qCWarning(lcLibrary).noquote() << "the library manifest is unreadable, the library opens read-only:" << errorDetail(error);
            // Kept as it is: an unreadable manifest is never replaced by one with a new id.
            readOnly = true;
        }
    } else if (read.exists) {
        readOnly = true; // present but not readable (rights): treat like an undecodable one
    } else {
        // Without a manifest, only a folder with the extension is taken as a library, so choosing
        // an ordinary folder by mistake does not write a manifest into it.
        if (!hasPelkoExtension(QFileInfo(path).fileName()))
            throw LibraryError::notALibrary(QFileInfo(path).fileName());
        const LibraryManifest manifest = LibraryManifest::fresh();
        manifest.write(path);
        libraryID = manifest.id;
    }

    // Must come before the new root is set: resetState() works on the library still open and runs
    // the close hook while the old root is in place.
    resetState();
    setRootURL(QUrl::fromLocalFile(path));
    setSubtitleStyle(style);
    m_libraryID = libraryID;
    m_manifestReadOnly = readOnly;
    m_isOnNetworkDrive = isOnNetworkVolume(path);
    // Before the first scan on the same queue: a copy-import cut by a crash is no film.
    const QString staging = path + QStringLiteral("/.partial");
    // partialDownloadFolder() uses this folder for a library on a network drive and ".partial"
    // otherwise. Both are purged whichever kind is being opened.
    const QString support = AppDirectories::partialDownloadsFolder();
    DiskQueue::library().enqueue([path, staging, support] {
        LibraryFiles::purgeInterruptedLeftovers(path);
        purgeStagingFolder(staging);
        purgeStagingFolder(support);
    });
    reload();
}

// Prepares a folder without opening it: "/x/Films" becomes "/x/Films.pelko". If that already holds
// a manifest, its path is returned and nothing is written.
QString LibraryService::create(const QString &folder)
{
    QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!hasPelkoExtension(QFileInfo(target).fileName()))
        target += QStringLiteral(".pelko");
    const QFileInfo info(target);
    if (info.exists()) {
        if (QFileInfo::exists(target + QLatin1Char('/') + LibraryManifest::fileName()))
            return target;
        // Hidden entries are listed but do not count as content: a folder holding only ".DS_Store"
        // passes, one holding "notes.txt" is refused.
        const QStringList names = QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            if (!name.startsWith(QLatin1Char('.')))
                throw LibraryError::folderNotEmpty(info.fileName());
        }
    }
    if (!QDir().mkpath(target))
        throw FileSystemError::cannotCreateFolder(target);
    LibraryManifest::fresh().write(target);
    return target;
}

// The style changes in memory at once, and the manifest follows on the disk queue. A failed write
// is reported but does not take the style back.
void LibraryService::updateSubtitleStyle(const SubtitleStyle &style)
{
    if (!isOpen() || style == m_subtitleStyle)
        return;
    setSubtitleStyle(style);
    if (m_manifestReadOnly) {
        emit storageFailed({}, LibraryError::manifestUnreadable(name(), {}).userMessage());
        return;
    }
    const QString root = rootPath();
    const std::optional<QUuid> knownID = m_libraryID;
    QPointer<LibraryService> self(this);
    DiskQueue::library().enqueue([root, style, knownID, self] {
        // Read again inside the job, so that only the style is replaced and the rest of the
        // manifest stays as it is on disk now.
        const ManifestRead read = readManifest(root);
        LibraryManifest manifest;
        try {
            if (read.bytes) {
                manifest = LibraryManifest::decode(*read.bytes);
            } else if (read.exists) {
                return; // unreadable: left alone
            } else {
                manifest = LibraryManifest::fresh(); // deleted meanwhile: the library keeps its id
                if (knownID)
                    manifest.id = *knownID;
            }
        } catch (const std::exception &error) {
            qCWarning(lcLibrary).noquote() << "the library manifest became undecodable, the style is not saved:" << errorDetail(error);
            return; // undecodable since it was opened: never replaced
        }
        manifest.setStyle(style);
        try {
            manifest.write(root);
        } catch (const AppError &error) {
            const QString message = error.userMessage();
            // The signal belongs to the main thread, so the disk thread only passes `self` along.
            // It is tested there, because the service may be gone when the queued call runs.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, message] {
                if (self)
                    emit self->storageFailed({}, message);
            }, Qt::QueuedConnection);
        }
    });
}

void LibraryService::resetState()
{
    if (!isOpen())
        return;
    // The hook runs before the barrier, so disk work it queues is also finished before the root
    // and the films are cleared.
    if (m_willClose)
        m_willClose();
    DiskQueue::library().barrier();
    setRootURL({});
    m_libraryID.reset();
    m_manifestReadOnly = false;
    setItems({});
    m_knownRecords.clear();
    m_saveGenerations.clear();
    m_unsavedRepairsTold.clear();
    setSubtitleStyle(SubtitleStyle{});
}

// Signals on every call, even for an equal list, unlike the two setters below.
void LibraryService::setItems(QList<MediaItem::Ptr> items)
{
    m_items = std::move(items);
    emit itemsChanged();
}

// Reopening the same folder still signals, twice: resetState() sets the empty URL first, then
// open() sets the old one again.
void LibraryService::setRootURL(const QUrl &url)
{
    if (m_rootURL == url)
        return;
    m_rootURL = url;
    emit rootURLChanged();
}

void LibraryService::setSubtitleStyle(const SubtitleStyle &style)
{
    if (m_subtitleStyle == style)
        return;
    m_subtitleStyle = style;
    emit subtitleStyleChanged();
}

} // namespace pelko
