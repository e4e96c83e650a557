#include "shell/LaunchLock.h"

#include <QFile>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pelko {

int LaunchLock::open(const QString &path)
{
    // Read-only is enough for flock, and a lock file left by another account in a shared
    // temporary folder can still be opened; a link there is not followed.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        qWarning("pelko: cannot open the launch lock %s: %s", qPrintable(path), std::strerror(errno));
    return fd;
}

bool LaunchLock::tryLock()
{
    int result;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void LaunchLock::lock()
{
    int result;
    do
        result = ::flock(m_fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        qWarning("pelko: cannot take the launch lock: %s", std::strerror(errno));
        ::close(std::exchange(m_fd, -1));
    }
}

LaunchLock::~LaunchLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

} // namespace pelko
