/*
 * Finds the finished file of a download in two steps. locate() first tries the path yt-dlp
 * announced, which must pass acceptAnnouncedFile(); otherwise it lists the folder, lets
 * finishedCandidates() filter and order the names, and takes the first regular file. Both ways
 * rely on the output being named "video." plus an extension.
 */
#include "online/DownloadOutput.h"

#include "common/FileSystemError.h"
#include "process/ProcessError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include <dirent.h>
#include <cerrno>
#include <cstring>

namespace pelko::DownloadOutput {
namespace {

const QLatin1String prefix("video.");

bool isIntermediateExtension(const QString &extension)
{
    static const QStringList intermediate{QStringLiteral("part"), QStringLiteral("ytdl"), QStringLiteral("temp"),
                                          QStringLiteral("tmp")};
    // An empty extension comes from a file named just "video."; the "part-" test catches numbered
    // fragments such as "part-Frag3".
    return extension.isEmpty() || intermediate.contains(extension) || extension.startsWith(QLatin1String("part-"));
}

QStringList listFolder(const QString &destination)
{
    // Entries of any kind, hidden ones included; a folder that cannot be read is an error,
    // unlike QDir, which reports it as empty.
    DIR *folder = ::opendir(QFile::encodeName(destination).constData());
    if (!folder)
        throw FileSystemError(QCoreApplication::translate("Downloads", "无法读取下载文件夹：%1").arg(destination),
                              destination, QString::fromLocal8Bit(std::strerror(errno)));
    QStringList names;
    while (const dirent *entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(folder);
    return names;
}

} // namespace

std::optional<QString> acceptAnnouncedFile(const QString &announced, const QString &destination)
{
    if (announced.isEmpty())
        return std::nullopt;
    // A relative announcement is resolved against the destination, while an absolute one stays as
    // it is and must pass the folder check below.
    const QFileInfo file(QDir(destination).absoluteFilePath(announced));
    // isFile() follows links, so a link to a regular file would pass without the isSymLink() test.
    if (!file.exists() || !file.isFile() || file.isSymLink() || !file.fileName().startsWith(prefix))
        return std::nullopt;
    const QString folder = QFileInfo(destination).canonicalFilePath();
    // Both sides are canonical, so ".." and linked folders cannot hide the real place. With
    // destination "/tmp/run", "/tmp/run/../video.mp4" resolves to the folder "/tmp" and is
    // refused, as is a file in a subfolder.
    if (folder.isEmpty() || QFileInfo(file.canonicalFilePath()).path() != folder)
        return std::nullopt;
    return file.canonicalFilePath();
}

QStringList finishedCandidates(const QStringList &entries, const QString &preferredExtension)
{
    QStringList found;
    for (const QString &name : entries) {
        if (!name.startsWith(prefix))
            continue;
        const QString extension = name.mid(prefix.size());
        // Everything after "video." counts as the extension, so "video.f137.mp4" gives "f137.mp4",
        // whose dot marks it as a separate stream.
        if (extension.contains(QLatin1Char('.')) || isIntermediateExtension(extension))
            continue;
        found << name;
    }
    std::sort(found.begin(), found.end());
    const QString preferred = prefix + preferredExtension;
    // The preferred name moves to the front only if it was found: m4a, mp4, webm with "mp4"
    // preferred becomes mp4, m4a, webm.
    if (!preferredExtension.isEmpty() && found.removeOne(preferred))
        found.prepend(preferred);
    return found;
}

QString locate(const std::optional<QString> &announced, const QString &destination, const QString &preferredExtension)
{
    if (announced) {
        if (const std::optional<QString> file = acceptAnnouncedFile(*announced, destination))
            return *file;
    }
    const QDir folder(destination);
    for (const QString &name : finishedCandidates(listFolder(destination), preferredExtension)) {
        const QFileInfo info(folder.filePath(name));
        // The candidates were chosen by name alone, so a folder or link with a fitting name is
        // passed over here.
        if (info.isFile() && !info.isSymLink())
            return info.absoluteFilePath();
    }
    throw ProcessError(QStringLiteral("yt-dlp"), 0, QCoreApplication::translate("Downloads", "下载完成但没有找到输出文件"));
}

} // namespace pelko::DownloadOutput
