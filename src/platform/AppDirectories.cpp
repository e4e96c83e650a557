#include "platform/AppDirectories.h"

#include "common/FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdlib.h>

namespace pelko {

QString AppDirectories::createDirectory(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

QString AppDirectories::supportRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Pelko");
}

QString AppDirectories::supportFolder(const QString &name)
{
    createDirectory(supportRoot());
    return createDirectory(supportRoot() + QLatin1Char('/') + name);
}

QString AppDirectories::toolsFolder() { return supportFolder(QStringLiteral("bin")); }
QString AppDirectories::modelsFolder() { return supportFolder(QStringLiteral("models")); }
QString AppDirectories::partialDownloadsFolder() { return supportFolder(QStringLiteral("Partial Downloads")); }
QString AppDirectories::filterListsFolder() { return supportFolder(QStringLiteral("FilterLists")); }

QString AppDirectories::keyValueStoreFolder()
{
    // The folder is made once per process; later calls only name it.
    static std::once_flag once;
    std::call_once(once, [] { supportFolder(QStringLiteral("kv")); });
    return supportRoot() + QStringLiteral("/kv");
}

QString AppDirectories::cacheFolder()
{
    return createDirectory(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                           QStringLiteral("/Pelko"));
}

QString AppDirectories::makeTemporaryWorkFolder()
{
    const QString base = QDir::tempPath();
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/Pelko-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        const int error = errno;
        throw FileSystemError::cannotCreateFolder(base, QString::fromLocal8Bit(std::strerror(error)));
    }
    return QFile::decodeName(pattern);
}

} // namespace pelko
