#include "blocker/StoredRuleFile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko {

namespace {
Q_LOGGING_CATEGORY(lcStoredRules, "pelko.blocker.stored")
}

StoredRuleFile::StoredRuleFile(const QString &path)
{
    // Without blocking, so that a FIFO without a writer is seen for what it is; the type is asked
    // of the opened file, not of the name, which may change in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maximumSize) {
        qCWarning(lcStoredRules) << "a stored rule file that is no regular file, or too large, is refused:" << path;
        ::close(fd);
        return;
    }
    // One byte more than the size, so that a file that grew meanwhile reads as changed.
    QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n > 0) {
            filled += n;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            qCWarning(lcStoredRules) << "a stored rule file could not be read:" << path << std::strerror(errno);
            ::close(fd);
            return;
        }
    }
    ::close(fd);
    if (filled > info.st_size) {
        qCWarning(lcStoredRules) << "a stored rule file grew while it was read, it is refused:" << path;
        return;
    }
    bytes.truncate(filled); // a file cut meanwhile gives fewer bytes, which its checks refuse
    m_bytes = std::move(bytes);
    m_isOpen = true;
}

void StoredRuleFile::clearUnlessRegular(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return;
    qCWarning(lcStoredRules) << "what stands in place of a stored rule file is removed:" << path;
    if (S_ISDIR(info.st_mode))
        QDir(path).removeRecursively();
    else
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace pelko
