#include "platform/ParentDeathWatch.h"

#include "platform/ProgramModule.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

Q_LOGGING_CATEGORY(lcWatch, "pelko.platform.watch")

namespace pelko {
namespace {

constexpr char letGo = 'x';
// Where the watcher expects the reading end.
constexpr int watcherEnd = 3;

// fork(2) without the C library's wrapper: no fork handlers, no locks. The new process has a copy
// of the caller's memory and continues on a copy of its stack, as with fork.
pid_t rawFork() noexcept { return pid_t(::syscall(SYS_clone, SIGCHLD, 0, nullptr, nullptr, 0)); }

void ignore(int signal) noexcept
{
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    ::sigaction(signal, &ignored, nullptr);
}

// The decimal digits of `value` into `text`, ended by a zero.
void formatDecimal(long value, char (&text)[24]) noexcept
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 23);
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = '\0';
}

// Only `kept` stays open, under descriptor 3 and open across the exec.
[[nodiscard]] bool keepOnlyAsWatcherEnd(int kept) noexcept
{
    if (kept != watcherEnd) {
        if (::dup2(kept, watcherEnd) != watcherEnd)
            return false;
    } else if (::fcntl(watcherEnd, F_SETFD, 0) != 0) {
        return false;
    }
    if (::syscall(SYS_close_range, 0u, unsigned(watcherEnd - 1), 0u) != 0)
        for (int fd = 0; fd < watcherEnd; ++fd)
            ::close(fd);
    if (::syscall(SYS_close_range, unsigned(watcherEnd + 1), ~0u, 0u) != 0)
        for (int fd = watcherEnd + 1; fd < 65536; ++fd)
            ::close(fd);
    return true;
}

} // namespace

QString ParentDeathWatch::watcherProgram()
{
    static const QString program = programModulePath(PELKO_WATCHER_INSTALLED, PELKO_WATCHER_BUILT);
    return program;
}

ParentDeathWatch::ParentDeathWatch() : m_program(QFile::encodeName(watcherProgram()))
{
    if (m_program.isEmpty()) {
        qCWarning(lcWatch) << "no pelko-watch beside the program: a child outlives a program that dies";
        return;
    }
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
    char group[24];
    formatDecimal(long(::getpid()), group);
    char *const arguments[] = {const_cast<char *>(m_program.constData()), group, nullptr};
    char *const noEnvironment[] = {nullptr};
    // Forked twice so that the watcher is nobody's child here: the program the child becomes
    // never meets a child it did not start.
    const pid_t middle = rawFork();
    if (middle == 0) {
        // Out of the child's group, so that what is sent to the group does not reach the
        // watcher; deaf to the terminal's and the session's ends from its first instruction.
        ::setpgid(0, 0);
        ignore(SIGINT);
        ignore(SIGHUP);
        ignore(SIGTERM);
        if (rawFork() == 0) {
            if (keepOnlyAsWatcherEnd(m_fds[0]))
                ::execve(arguments[0], arguments, noEnvironment);
            ::_exit(127);
        }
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
