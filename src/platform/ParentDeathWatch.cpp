#include "platform/ParentDeathWatch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace pelko {
namespace {

constexpr char letGo = 'x';
// Between SIGTERM and SIGKILL once the program is gone.
constexpr int graceMs = 1000;

void closeEverythingBut(int kept) noexcept
{
    // The watcher must hold no end of the child's output pipes or of the pipe through which
    // QProcess learns that the exec happened, else the program would wait on it.
    if (kept > 0 && ::syscall(SYS_close_range, 0u, unsigned(kept - 1), 0u) != 0)
        for (int fd = 0; fd < kept; ++fd)
            ::close(fd);
    if (::syscall(SYS_close_range, unsigned(kept + 1), ~0u, 0u) != 0)
        for (int fd = kept + 1; fd < 65536; ++fd)
            ::close(fd);
}

[[noreturn]] void watch(int readingEnd, pid_t group) noexcept
{
    ::setpgid(0, 0);
    closeEverythingBut(readingEnd);
    // A signal meant for the program's terminal or session is not meant for the watcher.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    const int leader = int(::syscall(SYS_pidfd_open, group, 0u));
    char word = 0;
    ssize_t n;
    do
        n = ::read(readingEnd, &word, 1);
    while (n < 0 && errno == EINTR);
    if (n == 1 && word == letGo)
        ::_exit(0);
    ::kill(-group, SIGTERM);
    ::kill(-group, SIGCONT);
    if (leader >= 0) {
        pollfd exited{leader, POLLIN, 0};
        while (::poll(&exited, 1, graceMs) < 0 && errno == EINTR) {
        }
    } else {
        pollfd nothing{-1, 0, 0};
        ::poll(&nothing, 1, graceMs);
    }
    if (::kill(-group, 0) == 0)
        ::kill(-group, SIGKILL);
    ::_exit(0);
}

} // namespace

ParentDeathWatch::ParentDeathWatch()
{
    // A socket pair rather than a pipe: telling a watcher that someone killed to go must not
    // raise SIGPIPE here.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fds.data()) != 0)
        m_fds = {-1, -1};
}

ParentDeathWatch::~ParentDeathWatch()
{
    childStarted();
    if (m_fds[1] >= 0)
        ::close(std::exchange(m_fds[1], -1));
}

void ParentDeathWatch::startWatcherInChild() const noexcept
{
    if (m_fds[0] < 0)
        return;
    const pid_t group = ::getpid();
    // Forked twice so that the watcher is nobody's child here: the program the child becomes
    // never meets a child it did not start.
    const pid_t middle = ::fork();
    if (middle == 0) {
        if (::fork() == 0)
            watch(m_fds[0], group);
        ::_exit(0);
    }
    if (middle > 0) {
        int status = 0;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void ParentDeathWatch::childStarted()
{
    if (m_fds[0] >= 0)
        ::close(std::exchange(m_fds[0], -1));
}

void ParentDeathWatch::release()
{
    childStarted();
    if (m_fds[1] < 0)
        return;
    ssize_t n;
    do
        n = ::send(m_fds[1], &letGo, 1, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    ::close(std::exchange(m_fds[1], -1));
}

} // namespace pelko
