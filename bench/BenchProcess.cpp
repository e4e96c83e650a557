/*
 * Starts and measures child processes for the benchmarks, and holds the small helpers for
 * repeating runs and reducing their figures. A finished child is measured from the usage the
 * kernel hands over when it is reaped, while a process still running is read from /proc. The
 * helpers share no state; failures to start or read a process are thrown as runtime errors.
 */
#include "BenchProcess.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace pelko::bench {

ChildRun spawnAndWait(const QString &program, const QStringList &arguments, bool captureOutput)
{
    // All strings are stored before any pointer is taken, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    std::vector<std::string> storage;
    storage.push_back(QFile::encodeName(program).toStdString());
    for (const QString &argument : arguments)
        storage.push_back(argument.toStdString());
    std::vector<char *> argv;
    for (std::string &item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as its
    // standard output stays open.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

    ChildRun run;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        if (captureOutput) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        throw std::runtime_error("cannot start " + storage.front());
    }
    if (captureOutput) {
        ::close(pipeFds[1]);
        // The pipe is drained before waiting, since a child blocked on a full pipe would never
        // exit. The read ends once no write end is open, which is why the parent closed its own
        // first.
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0)
                run.output.append(buffer, n);
            else if (n == 0 || errno != EINTR)
                break;
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    rusage usage {};
    // Reaps the child and collects its usage in one call, retrying when a signal interrupts the
    // wait.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    run.peakRssKb = usage.ru_maxrss;
    // For 1.2 s of user and 0.3 s of system time this gives 1000 + 500 = 1500 ms.
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

QString missingForWindows(const QString &pelko)
{
    if (pelko.isEmpty() || !QFileInfo(pelko).isExecutable())
        return QStringLiteral("pelko not built");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("no X display (scripts/bench starts Xvfb)");
    return {};
}

// Sorts its own copy, so the caller's order stays. 4, 1, 3 gives 3; 4, 1, 3, 2 gives (2 + 3) / 2 =
// 2.5.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void alternate(int runs, const std::function<void(bool counted)> &ours,
               const std::function<void(bool counted)> &anchor)
{
    // Runs from 0 to runs inclusive: with runs = 3 there are four rounds, and round 0 is the
    // warm-up.
    for (int i = 0; i <= runs; ++i) {
        ours(i > 0);
        anchor(i > 0);
    }
}

double runningCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read a process's CPU time");
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // The list starts at field 3 of the line, the state, so fields 14 and 15 sit at 11 and 12. At
    // 100 ticks a second, 250 ticks are 2500 ms.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble(); // utime, stime
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

} // namespace pelko::bench
