// pelko-watch GROUP
//
// Ends process group GROUP once the program that started it is gone without a word. Started by
// exec from a child of the program, between its fork and its own exec, with the reading end of
// a socket pair as descriptor 3; only the program holds the other end. One byte "x" means the
// run ended as planned: leave. The end of the stream without it means the program died (SIGKILL,
// a crash): SIGTERM and SIGCONT to the group, a second's grace, then SIGKILL to what is left.
//
// A program of its own so that it holds none of the program's memory: it links only the C
// library and stays the size of one.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int readingEnd = 3;
constexpr char letGo = 'x';
// Between SIGTERM and SIGKILL once the program is gone.
constexpr int graceMs = 1000;

void closeAllBut(int kept)
{
    if (::syscall(SYS_close_range, unsigned(kept + 1), ~0u, 0u) != 0)
        for (int fd = kept + 1; fd < 65536; ++fd)
            ::close(fd);
    // Standard streams on /dev/null: nothing the C library writes goes anywhere.
    for (int fd = 0; fd < kept; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0)
            continue;
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    char *end = nullptr;
    errno = 0;
    const long group = std::strtol(argv[1], &end, 10);
    if (errno != 0 || end == argv[1] || *end != '\0' || group <= 1)
        return 2;
    closeAllBut(readingEnd);
    // Signals meant for the program's terminal or session are not meant for the watcher (they
    // are ignored from before the exec too); every other one is let through.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    const int leader = int(::syscall(SYS_pidfd_open, pid_t(group), 0u));
    char word = 0;
    ssize_t n;
    do
        n = ::read(readingEnd, &word, 1);
    while (n < 0 && errno == EINTR);
    if (n == 1 && word == letGo)
        return 0;
    ::kill(-pid_t(group), SIGTERM);
    ::kill(-pid_t(group), SIGCONT);
    if (leader >= 0) {
        pollfd exited{leader, POLLIN, 0};
        while (::poll(&exited, 1, graceMs) < 0 && errno == EINTR) {
        }
    } else {
        pollfd nothing{-1, 0, 0};
        ::poll(&nothing, 1, graceMs);
    }
    if (::kill(-pid_t(group), 0) == 0)
        ::kill(-pid_t(group), SIGKILL);
    return 0;
}
