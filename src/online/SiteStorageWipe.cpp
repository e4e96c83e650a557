/*
 * Defers the removal of site storage by means of a marker file in the profile folder. request()
 * writes the marker, isRequested() looks for it, and wipeIfRequested() deletes the listed folders
 * and then the marker. The marker's existence is the whole state; its contents are not read here.
 */
#include "online/SiteStorageWipe.h"

#include "common/Logging.h"
#include "online/PrivateFile.h"

#include <QDir>
#include <QFileInfo>

namespace pelko::SiteStorageWipe {
namespace {

QString requestPath(const QString &profileFolder)
{
    return QDir(profileFolder).filePath(QStringLiteral("pelko-wipe-site-storage"));
}

} // namespace

const QStringList &folderNames()
{
    static const QStringList names{
        QStringLiteral("Local Storage"), QStringLiteral("Session Storage"), QStringLiteral("IndexedDB"),
        QStringLiteral("Service Worker"), QStringLiteral("databases"),      QStringLiteral("File System"),
        QStringLiteral("WebStorage"),     QStringLiteral("shared_proto_db"), QStringLiteral("blob_storage"),
    };
    return names;
}

bool request(const QString &profileFolder)
{
    // An empty path would make QDir mean the current working directory.
    if (profileFolder.isEmpty() || !QDir().mkpath(profileFolder))
        return false;
    return writePrivateFile(requestPath(profileFolder), QByteArrayLiteral("1\n"));
}

bool isRequested(const QString &profileFolder)
{
    return !profileFolder.isEmpty() && QFileInfo::exists(requestPath(profileFolder));
}

bool wipeIfRequested(const QString &profileFolder)
{
    if (!isRequested(profileFolder))
        return true;
    bool removedAll = true;
    const QDir profile(profileFolder);
    for (const QString &name : folderNames()) {
        const QString path = profile.filePath(name);
        const QFileInfo info(path);
        // exists() follows links and is false for a dangling one, so links are asked about
        // separately.
        if (!info.exists() && !info.isSymLink())
            continue;
        // A link is removed itself; what it points to is not the profile's.
        const bool removed = info.isSymLink() || !info.isDir() ? QFile::remove(path) : QDir(path).removeRecursively();
        if (!removed) {
            qCWarning(lcOnline) << "cannot remove the browser's site storage" << path;
            removedAll = false;
        }
    }
    // The marker goes last: if the wipe is interrupted, the next call finds it and starts again,
    // skipping the folders that are already gone.
    if (removedAll)
        QFile::remove(requestPath(profileFolder));
    return removedAll;
}

} // namespace pelko::SiteStorageWipe
