#include "library/LibraryScanner.h"

#include "common/Logging.h"
#include "common/DamagedJson.h"
#include "library/LibraryFiles.h"
#include "library/RecordRepair.h"
#include "model/EmbeddedOriginal.h"
#include "platform/OwnFiles.h"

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
    // A link, a FIFO, a device or a huge file under the record's name is no film.
    const std::optional<QByteArray> bytes = OwnFiles::readRegularFile(recordPath).bytes;
    if (!bytes)
        return std::nullopt;
    ScannedFolder scanned;
    scanned.folder = path;
    try {
        scanned.record = MediaItemRecord::decode(*bytes);
    } catch (const std::exception &error) {
        qCWarning(lcLibrary).noquote() << "a film record is undecodable:" << path << errorDetail(error);
        try {
            std::optional<MediaItemRecord> rebuilt = RecordRepair::rebuild(*bytes, path);
            if (!rebuilt) {
                qCWarning(lcLibrary).noquote() << "nothing in the folder shows a film, it is skipped:" << path;
                return std::nullopt;
            }
            scanned.record = std::move(*rebuilt);
            scanned.damagedRecordCopy = DamagedJson::keepCopy(recordPath, *bytes);
            LibraryFiles::writeAtomically(recordPath, scanned.record.encode());
        } catch (const std::exception &repairError) {
            qCWarning(lcLibrary).noquote() << "the damaged film record is left as it is, the folder is skipped:"
                                           << errorDetail(repairError);
            return std::nullopt;
        }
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
