#include "shell/LaunchLock.h"

#include <QFile>
#include <QtDebug>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pelko {

int LaunchLock::open(const QString &path)
{
    // Read-only is enough for flock; a link is not followed.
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

void LaunchLock::lockWithin(std::chrono::milliseconds patience)
{
    // flock has no timeout: the holder is asked again after growing pauses. A holder decides
    // within a few seconds (its hand-off and listen), so this rarely runs more than a few turns.
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + patience;
    milliseconds pause{10};
    while (!tryLock()) {
        if (errno != EWOULDBLOCK) {
            qWarning("pelko: cannot take the launch lock: %s", std::strerror(errno));
            ::close(std::exchange(m_fd, -1));
            return;
        }
        const auto now = steady_clock::now();
        if (now >= deadline) {
            m_timedOut = true;
            ::close(std::exchange(m_fd, -1));
            return;
        }
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, milliseconds{200});
    }
}

LaunchLock::~LaunchLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

} // namespace pelko
