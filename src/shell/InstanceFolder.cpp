/*
 * Chooses a folder for a socket file: the first candidate, runtime folder before cache fallback,
 * whose socket path fits the system's limit and which only the current user can enter. An empty
 * result means that none qualified.
 */
#include "shell/InstanceFolder.h"

#include "platform/AppDirectories.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pelko {

bool InstanceFolder::isPrivate(const Facts &facts, uid_t user)
{
    // The match is exact: 0750 fails, and so does 02700 with its setgid bit.
    return facts.exists && facts.isDirectory && facts.owner == user && (facts.mode & 07777) == 0700 && facts.writable;
}

QString InstanceFolder::choose(const QStringList &candidates, uid_t user, const QString &socketFileName)
{
    for (const QString &folder : candidates) {
        if (folder.isEmpty())
            continue;
        const QByteArray socketPath = QFile::encodeName(folder + QLatin1Char('/') + socketFileName);
        // Counted in encoded bytes with room for the closing NUL: where sun_path holds 108 bytes,
        // a path of 107 fits and one of 108 is skipped.
        if (socketPath.size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
            continue;
        if (isPrivate(factsOf(folder), user))
            return folder;
    }
    return {};
}

InstanceFolder::Facts InstanceFolder::factsOf(const QString &folder)
{
    Facts facts;
    const QByteArray path = QFile::encodeName(folder);
    struct stat status {};
    // lstat does not follow links, so a symbolic link to a folder is not taken for a directory.
    if (::lstat(path.constData(), &status) != 0)
        return facts;
    facts.exists = true;
    facts.isDirectory = S_ISDIR(status.st_mode);
    facts.owner = status.st_uid;
    facts.mode = status.st_mode & 07777;
    // access() also answers for a read-only file system, which the mode bits do not show.
    facts.writable = ::access(path.constData(), W_OK | X_OK) == 0;
    return facts;
}

QStringList InstanceFolder::candidates()
{
    QStringList folders{QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)};
    const QString fallback = AppDirectories::cacheFolder() + QStringLiteral("/instance");
    // Made private from the start; an existing one is checked like any other candidate.
    ::mkdir(QFile::encodeName(fallback).constData(), 0700);
    folders << fallback;
    return folders;
}

QString InstanceFolder::forCurrentUser(const QString &socketFileName)
{
    return choose(candidates(), ::geteuid(), socketFileName);
}

} // namespace pelko
