// The watcher each child process leaves behind: it ends the child's group once the program is
// gone, lets the group be when the run ends as planned, costs the memory of a small program
// however large the program is, and is started without running any of the program's own code
// between fork and exec.
#include "platform/ParentDeathWatch.h"
#include "platform/ProcessGroup.h"
#include "process/ProcessRunner.h"

#include "support/TestTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace pelko;

namespace {

// "pid (name) state ppid …" of a process; empty when it is gone.
QList<QByteArray> statFields(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// The living children of this process (a subreaper: orphaned descendants come to it) that are
// none of `known`.
QList<pid_t> otherChildren(const QList<pid_t> &known)
{
    QList<pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber || known.contains(pid))
            continue;
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1 && fields[0] != "Z" && fields[1].toInt() == ::getpid())
            children << pid;
    }
    return children;
}

// Waits for `pid` to end, at most `timeoutMs`, and reaps it when it is this process's child.
bool waitForEnd(pid_t pid, int timeoutMs)
{
    const int handle = int(::syscall(SYS_pidfd_open, pid, 0u));
    if (handle < 0)
        return true; // gone already
    pollfd ended{handle, POLLIN, 0};
    const bool done = ::poll(&ended, 1, timeoutMs) == 1;
    ::close(handle);
    if (done)
        ::waitpid(pid, nullptr, WNOHANG);
    return done;
}

// Resident memory of a process in KiB, or -1 once it is gone.
long residentKiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// A shell started as the process runner starts a child, with its watch; returned once it has
// said "ready".
struct WatchedChild {
    std::unique_ptr<ParentDeathWatch> watch = std::make_unique<ParentDeathWatch>();
    QProcess process;
    pid_t watcher = 0;

    explicit WatchedChild(const QString &script)
    {
        process.setChildProcessModifier([watch = watch.get()] {
            becomeProcessGroupLeader();
            watch->startWatcherInChild();
        });
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        watch->childStarted();
        EXPECT_TRUE(process.waitForStarted(30000));
        QByteArray said;
        while (!said.contains("ready") && process.waitForReadyRead(30000))
            said += process.readAllStandardOutput();
        const QList<pid_t> watchers = otherChildren({pid_t(process.processId())});
        EXPECT_EQ(watchers.size(), 1) << "one watcher per child";
        watcher = watchers.value(0);
    }
    ~WatchedChild()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(-pid_t(process.processId()), SIGKILL);
            process.waitForFinished(30000);
        }
        if (watcher > 0) {
            ::kill(watcher, SIGKILL);
            waitForEnd(watcher, 30000);
        }
    }
};

enum class Ending { AsPlanned, ProgramGone, ProgramGoneWhilePaused };

struct WatchRule {
    const char *what;
    const char *script;
    Ending ending;
    int endingSignal; // 0: the child runs on
};

class ChildWatcherRule : public ::testing::TestWithParam<WatchRule> {
protected:
    void SetUp() override { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
};

// How many times a fork handler of this program ran in a process that shares its memory.
std::atomic<int> forkHandlersInSharedMemory{0};
pid_t testProcess = 0;
void countForkHandler()
{
    if (pid_t(::syscall(SYS_getpid)) != testProcess)
        ++forkHandlersInSharedMemory;
}

} // namespace

TEST_P(ChildWatcherRule, EndsTheGroupOnlyWhenTheProgramIsGone)
{
    const WatchRule &rule = GetParam();
    WatchedChild child{QString::fromLatin1(rule.script)};
    ASSERT_GT(child.watcher, 0);
    const pid_t group = pid_t(child.process.processId());
    switch (rule.ending) {
    case Ending::AsPlanned:
        child.watch->release();
        break;
    case Ending::ProgramGoneWhilePaused:
    {
        ::kill(-group, SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        // No signal says that another process has stopped: its state is looked at.
        while (statFields(group).value(0) != "T") {
            ASSERT_LT(clock.elapsed(), 30000) << "the group never stopped";
            QThread::msleep(10);
        }
    }
        [[fallthrough]];
    case Ending::ProgramGone:
        // The program's end of the socket goes without a word, as when the program is killed.
        child.watch.reset();
        break;
    }
    EXPECT_TRUE(waitForEnd(child.watcher, 30000)) << rule.what << ": the watcher stays";
    child.watcher = 0;
    if (rule.endingSignal == 0) {
        EXPECT_FALSE(child.process.waitForFinished(300)) << rule.what;
        EXPECT_EQ(child.process.state(), QProcess::Running) << rule.what;
        return;
    }
    EXPECT_TRUE(child.process.waitForFinished(30000)) << rule.what;
    EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit) << rule.what;
    EXPECT_EQ(child.process.exitCode(), rule.endingSignal) << rule.what;
    EXPECT_FALSE(ProcessGroup(group).hasMembers()) << rule.what;
}

INSTANTIATE_TEST_SUITE_P(Endings, ChildWatcherRule, ::testing::Values(
    WatchRule{"a run that ends as planned", "echo ready; exec sleep 600", Ending::AsPlanned, 0},
    WatchRule{"the program gone", "echo ready; exec sleep 600", Ending::ProgramGone, SIGTERM},
    WatchRule{"the program gone, the child deaf to SIGTERM", "trap '' TERM; echo ready; while :; do sleep 1; done",
              Ending::ProgramGone, SIGKILL},
    WatchRule{"the program gone while the run is paused", "echo ready; exec sleep 600", Ending::ProgramGoneWhilePaused,
              SIGTERM}));

TEST(ChildWatcher, CostsASmallProgramsMemoryWhateverTheProgramsSize)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // This program with a large heap, every page of it in memory.
    constexpr std::size_t heapBytes = std::size_t(256) << 20;
    std::vector<char> heap(heapBytes);
    std::memset(heap.data(), 1, heap.size());

    constexpr int children = 4;
    std::vector<CancelSource> sources(children);
    std::vector<Task<ProcessResult>> runs;
    QList<pid_t> leaders;
    for (int i = 0; i < children; ++i) {
        ProcessOptions options;
        options.arguments = {QStringLiteral("600")};
        options.onLaunch = [&leaders](const ProcessGroupHandle &group) { leaders << group->leader(); };
        runs.push_back(ProcessRunner::run(QStringLiteral("/bin/sleep"), options, sources[std::size_t(i)].token()));
    }
    QElapsedTimer clock;
    clock.start();
    while (leaders.size() < children && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(leaders.size(), children);

    const QList<pid_t> watchers = otherChildren(leaders);
    EXPECT_EQ(watchers.size(), children) << "one watcher per child";
    // A few MB each, once it has become the watcher program; a copy of this program would be
    // the size of its heap.
    constexpr long smallKiB = 8 * 1024;
    for (const pid_t watcher : watchers) {
        long resident = residentKiB(watcher);
        for (clock.restart(); resident > smallKiB && clock.elapsed() < 10000; resident = residentKiB(watcher))
            QThread::msleep(20);
        EXPECT_GT(resident, 0);
        EXPECT_LE(resident, smallKiB) << "the watcher holds " << resident / 1024 << " MiB";
    }
    EXPECT_EQ(heap[heapBytes / 2], 1);

    for (CancelSource &source : sources)
        source.cancel();
    for (Task<ProcessResult> &run : runs)
        EXPECT_THROW(test::await(std::move(run)), CancelledError);
    for (const pid_t watcher : watchers)
        EXPECT_TRUE(waitForEnd(watcher, 30000)) << "the watcher of an ended run stays";
}

TEST(ChildWatcher, RunsNoForkHandlerOfTheProgramBetweenForkAndExec)
{
    testProcess = ::getpid();
    ASSERT_EQ(::pthread_atfork(countForkHandler, countForkHandler, nullptr), 0);
    ProcessOptions options;
    options.arguments = {QStringLiteral("-c"), QStringLiteral("exit 0")};
    EXPECT_EQ(test::await(ProcessRunner::run(QStringLiteral("/bin/sh"), options)).exitCode, 0);
    EXPECT_EQ(forkHandlersInSharedMemory.load(), 0)
        << "the C library's fork ran in the child, which shares this program's memory";
}
