/*
 * Reads a small file through a single descriptor, checking type and size before any content, and
 * detects links before a write. A result with `exists` set but neither `bytes` nor `start` means
 * that something is there but was not accepted or could not be read.
 */
#include "platform/OwnFiles.h"

#include "common/FileSystemError.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko::OwnFiles {

ReadResult readRegularFile(const QString &path, qint64 limit, bool keepStart)
{
    ReadResult read;
    const QByteArray local = QFile::encodeName(path);
    // O_NOFOLLOW makes a final link fail, O_NONBLOCK keeps a FIFO without a writer from hanging
    // the open, and O_NOCTTY keeps a terminal from becoming ours.
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Other errors, such as ELOOP for a link, still mean the name is taken.
        read.exists = errno != ENOENT && errno != ENOTDIR;
        return read;
    }
    read.exists = true;
    struct stat info {};
    // Examines the opened descriptor, not the path, which could name another file by now.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (info.st_size > limit && !keepStart)) {
        ::close(fd);
        return read;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<qint64>(info.st_size, limit)));
    char buffer[16384];
    bool tooLarge = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (bytes.size() + n > limit) { // larger than a record, or grew while being read
                tooLarge = true;
                // With a limit of 100 and 90 bytes held, a read of 20 adds only 10.
                bytes.append(buffer, qsizetype(limit - bytes.size()));
                break;
            }
            bytes.append(buffer, n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return read;
        }
    }
    ::close(fd);
    if (!tooLarge)
        read.bytes = std::move(bytes);
    else if (keepStart)
        read.start = std::move(bytes);
    return read;
}

bool isSymbolicLink(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

void refuseLinkedTarget(const QString &path)
{
    if (isSymbolicLink(path))
        throw FileSystemError::cannotWrite(path, QCoreApplication::translate("Library", "目标是一个符号链接"));
}

} // namespace pelko::OwnFiles
