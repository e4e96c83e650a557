#include "library/LibraryScanner.h"

#include "common/Logging.h"
#include "common/DamagedJson.h"
#include "common/FileSystemError.h"
#include "library/LibraryFiles.h"
#include "library/RecordRepair.h"
#include "model/EmbeddedOriginal.h"
#include "platform/OwnFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko::LibraryScanner {

namespace {

struct FolderJob {
    QString path;
    unsigned char type = DT_UNKNOWN; // as the listing tells it
    std::optional<ScannedFolder> result;
};

bool moveWithoutReplacing(const QString &from, const QString &to) { return LibraryFiles::moveWithoutReplacing(from, to); }

// Rebuilds the record of `scanned.folder` from what `read` gave of it, keeps what stood at
// `recordPath` aside and writes the new record; a repair that cannot be written stays in
// memory. False when nothing shows a film there.
bool repair(ScannedFolder &scanned, const QString &recordPath, const OwnFiles::ReadResult &read)
{
    const QByteArray bytes = read.bytes.value_or(read.start.value_or(QByteArray()));
    std::optional<MediaItemRecord> rebuilt;
    try {
        rebuilt = RecordRepair::rebuild(bytes, scanned.folder);
    } catch (const std::exception &error) {
        qCWarning(lcLibrary).noquote() << "the damaged film record cannot be rebuilt, the folder is skipped:" << errorDetail(error);
        return false;
    }
    if (!rebuilt) {
        qCWarning(lcLibrary).noquote() << "nothing in the folder shows a film, it is skipped:" << scanned.folder;
        return false;
    }
    scanned.record = std::move(*rebuilt);
    scanned.recordRebuilt = true;
    try {
        if (read.bytes) {
            scanned.damagedRecordCopy = DamagedJson::keepCopy(recordPath, *read.bytes);
        } else if (read.exists) {
            // A folder, a FIFO, a link or a file too large to copy: moved aside whole.
            scanned.damagedRecordCopy = DamagedJson::moveAside(recordPath, &moveWithoutReplacing);
            if (scanned.damagedRecordCopy.isEmpty())
                throw FileSystemError::cannotWrite(recordPath, QCoreApplication::translate("Library", "无法移开原来的记录"));
        }
        LibraryFiles::writeAtomically(recordPath, scanned.record.encode());
    } catch (const std::exception &error) {
        qCWarning(lcLibrary).noquote() << "the repaired film record could not be saved, it is used as it is:" << errorDetail(error);
        scanned.repairUnsaved = true;
    }
    return true;
}

std::optional<ScannedFolder> scanFolder(const QString &path, unsigned char type)
{
    if (type == DT_UNKNOWN) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return std::nullopt;
        type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
    }
    if (type != DT_DIR)
        return std::nullopt; // links to folders are not film folders either
    const QString recordPath = path + QLatin1Char('/') + MediaItemRecord::fileName();
    // A link, a FIFO, a device or a huge file under the record's name is never read.
    const OwnFiles::ReadResult read = OwnFiles::readRegularFile(recordPath, OwnFiles::maximumRecordSize, true);
    ScannedFolder scanned;
    scanned.folder = path;
    if (read.bytes) {
        try {
            scanned.record = MediaItemRecord::decode(*read.bytes);
        } catch (const std::exception &error) {
            qCWarning(lcLibrary).noquote() << "a film record is undecodable:" << path << errorDetail(error);
            if (!repair(scanned, recordPath, read))
                return std::nullopt;
        }
    } else {
        // No record to read: only a video shows that the folder held a film.
        if (!RecordRepair::holdsVideo(path))
            return std::nullopt;
        qCWarning(lcLibrary).noquote() << "a film folder without a readable record is rebuilt:" << path;
        if (!repair(scanned, recordPath, read))
            return std::nullopt;
    }
    const bool renamed = migrateLegacySubtitleNames(scanned.record, path);
    // Films imported before their embedded subtitles could stand as the original.
    const bool promoted = EmbeddedOriginal::promote(scanned.record.subtitles, scanned.record.sourceURL.has_value());
    if (renamed || promoted) {
        try {
            LibraryFiles::writeAtomically(recordPath, scanned.record.encode());
        } catch (const std::exception &error) {
            qCWarning(lcLibrary).noquote() << "a migrated film record could not be written:" << errorDetail(error);
            // The next scan migrates again.
        }
    }
    scanned.isVideoMissing = !scanned.record.linkedVideo && scanned.record.video
                             && !LibraryFiles::exists(path + QLatin1Char('/') + *scanned.record.video);
    return scanned;
}

// Film folders are independent of each other, so they are read and decoded side by side. A
// pool of the scanner's own keeps the disk queue from waiting on threads that may be waiting
// on the disk queue.
QThreadPool &scanPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 8));
        return made;
    }();
    return *pool;
}

} // namespace

std::optional<QList<ScannedFolder>> scanFolders(const QString &root)
{
    DIR *dir = ::opendir(QFile::encodeName(root).constData());
    if (!dir)
        return std::nullopt;
    QList<FolderJob> jobs;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(QLatin1Char('.')))
            continue;
        jobs.append({root + QLatin1Char('/') + name, entry->d_type, std::nullopt});
    }
    ::closedir(dir);
    std::sort(jobs.begin(), jobs.end(), [](const FolderJob &a, const FolderJob &b) { return a.path < b.path; });

    QtConcurrent::blockingMap(&scanPool(), jobs, [](FolderJob &job) { job.result = scanFolder(job.path, job.type); });
    QList<ScannedFolder> folders;
    folders.reserve(jobs.size());
    for (FolderJob &job : jobs) {
        if (job.result)
            folders << std::move(*job.result);
    }
    return folders;
}

bool migrateLegacySubtitleNames(MediaItemRecord &record, const QString &folder)
{
    bool changed = false;
    for (SubtitleTrack &track : record.subtitles) {
        const QString current = SubtitleTrack::makeFileName(track.languageCode, track.variant);
        if (!track.fileName.startsWith(QLatin1String("subtitles.")) || track.fileName == current
            || !LibraryFiles::isPlainName(track.fileName) || !LibraryFiles::isPlainName(current))
            continue;
        if (LibraryFiles::moveWithoutReplacing(folder + QLatin1Char('/') + track.fileName,
                                               folder + QLatin1Char('/') + current)) {
            track.fileName = current;
            changed = true;
        }
    }
    return changed;
}

} // namespace pelko::LibraryScanner
