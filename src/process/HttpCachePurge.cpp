/*
 * Deletes a fixed set of cache files and folders below the user's generic cache location, unless
 * the caller's flag says it was done before, and then sets that flag.
 */
#include "process/HttpCachePurge.h"

#include "platform/AppDirectories.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace pelko {

void purgeHttpCacheOnce(const std::function<bool()> &alreadyPurged, const std::function<void()> &markPurged)
{
    // An empty alreadyPurged counts as not yet purged.
    if (alreadyPurged && alreadyPurged())
        return;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/Pelko");
    for (const char *name : {"Cache.db", "Cache.db-wal", "Cache.db-shm"})
        QFile::remove(cache + QLatin1Char('/') + QLatin1String(name));
    QDir(cache + QStringLiteral("/fsCachedData")).removeRecursively();
    // The program's own HTTP disk cache, should one ever have been written.
    QDir(cache + QStringLiteral("/http")).removeRecursively();
    // Set last, so a purge cut short is repeated on the next call.
    if (markPurged)
        markPurged();
}

} // namespace pelko
