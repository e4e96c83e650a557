#include "library/LibraryScanner.h"

#include "library/LibraryFiles.h"

#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace pelko::LibraryScanner {

std::optional<QList<ScannedFolder>> scanFolders(const QString &root)
{
    DIR *dir = ::opendir(QFile::encodeName(root).constData());
    if (!dir)
        return std::nullopt;
    QStringList paths;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(QLatin1Char('.')))
            continue;
        paths << root + QLatin1Char('/') + name;
    }
    ::closedir(dir);
    std::sort(paths.begin(), paths.end());

    QList<ScannedFolder> folders;
    for (const QString &path : std::as_const(paths)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        QFile file(path + QLatin1Char('/') + MediaItemRecord::fileName());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ScannedFolder scanned;
        scanned.folder = path;
        try {
            scanned.record = MediaItemRecord::decode(file.readAll());
        } catch (const std::exception &) {
            continue;
        }
        if (migrateLegacySubtitleNames(scanned.record, path)) {
            try {
                LibraryFiles::writeAtomically(file.fileName(), scanned.record.encode());
            } catch (const std::exception &) {
                // The next scan migrates again.
            }
        }
        scanned.isVideoMissing = !scanned.record.linkedVideo && scanned.record.video
                                 && !LibraryFiles::exists(path + QLatin1Char('/') + *scanned.record.video);
        folders << std::move(scanned);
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
