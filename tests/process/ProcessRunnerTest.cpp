/*
 * Runs short shell scripts through the process runner and checks what comes back: output lines,
 * exit codes, error types and whether any process is left. The tests hook into a run at two
 * points, at the launch to note the process group and at each output line to react while the child
 * is still running. Cancelling goes through a token, and the group is examined after the awaited
 * run has thrown. The environment builder and the line splitter are also tested alone, without a
 * child.
 */
#include "process/ProcessRunner.h"

#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

using namespace pelko;

namespace {

// Collects the delivered lines with their stream. The handler keeps a pointer to this object, so
// the object must outlive the run that uses it. The mutex covers both adding and reading.
struct Lines {
    QMutex mutex;
    QList<std::pair<ProcessStream, QString>> all;
    LineHandler handler()
    {
        return [this](ProcessStream stream, const QString &line) {
            QMutexLocker lock(&mutex);
            all.append({stream, line});
        };
    }
    QStringList of(ProcessStream stream)
    {
        QMutexLocker lock(&mutex);
        QStringList lines;
        for (const auto &[s, line] : all)
            if (s == stream)
                lines.append(line);
        return lines;
    }
};

// Replaces whatever arguments the options held with the script, and blocks until the run is over.
// A run that fails or is cancelled throws, so a returned result means success.
ProcessResult runShell(const QString &script, ProcessOptions options = {}, CancelToken token = {})
{
    options.arguments = QStringList{QStringLiteral("-c"), script};
    return test::await(ProcessRunner::run(QStringLiteral("/bin/sh"), std::move(options), token));
}

bool groupGone(pid_t group)
{
    return !ProcessGroup(group).hasMembers();
}

} // namespace

TEST(ProcessEnvironment, CompletesPathAndKeepsOrder)
{
    // Inherited folders keep their place, the empty entry is dropped, and the standard folders
    // that are missing follow at the end. /usr/bin is already there and is not added again.
    EXPECT_EQ(ProcessEnvironment::completedPath(QStringLiteral("/usr/bin::/custom")),
              QStringLiteral("/usr/bin:/custom:/usr/local/bin:/bin:/usr/sbin:/sbin"));
    EXPECT_EQ(ProcessEnvironment::completedPath(QString()), QStringLiteral("/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
    // Relative entries would resolve against the child's working folder.
    EXPECT_EQ(ProcessEnvironment::completedPath(QStringLiteral(".:bin:/opt/x")),
              QStringLiteral("/opt/x:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
}

TEST(ProcessEnvironment, SetsEncodingAndLanguageAndLetsOverridesWin)
{
    QProcessEnvironment inherited;
    inherited.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("latin-1"));
    QProcessEnvironment built = ProcessEnvironment::build(inherited, {});
    // The inherited latin-1 is replaced, whereas LANG gets its default only when it is not set at
    // all.
    EXPECT_EQ(built.value(QStringLiteral("PYTHONIOENCODING")), QStringLiteral("utf-8"));
    EXPECT_EQ(built.value(QStringLiteral("LANG")), QStringLiteral("C.UTF-8"));

    inherited.insert(QStringLiteral("LANG"), QString());
    // An override is taken as it stands: this PATH is not completed with the standard folders.
    built = ProcessEnvironment::build(inherited, {{QStringLiteral("PATH"), QStringLiteral("/only")},
                                                  {QStringLiteral("PYTHONIOENCODING"), QStringLiteral("ascii")}});
    EXPECT_TRUE(built.contains(QStringLiteral("LANG")));
    EXPECT_EQ(built.value(QStringLiteral("LANG")), QString()); // an inherited empty LANG stays
    EXPECT_EQ(built.value(QStringLiteral("PATH")), QStringLiteral("/only"));
    EXPECT_EQ(built.value(QStringLiteral("PYTHONIOENCODING")), QStringLiteral("ascii"));
}

// "\r\n" is one line end, not two, and a lone "\r" ends a line as well. The "c" has no line end
// yet, so it is held back until flush().
TEST(OutputCollector, CutsAtCarriageReturnsAndLineFeeds)
{
    Lines lines;
    OutputCollector collector(true, lines.handler());
    collector.receive("a\r\nb\rc", ProcessStream::StandardOutput);
    EXPECT_EQ(lines.of(ProcessStream::StandardOutput), (QStringList{"a", "b"}));
    // The byte 0xFF is not valid UTF-8 and turns into U+FFFD. The second line feed ends an empty
    // line, which is not delivered.
    collector.receive("\xff\n\n", ProcessStream::StandardError);
    collector.flush();
    EXPECT_EQ(lines.of(ProcessStream::StandardOutput), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(lines.of(ProcessStream::StandardError), (QStringList{QString(QChar(0xFFFD))}));
    // The collected text keeps its carriage returns and holds standard output only.
    EXPECT_EQ(collector.outputText(), QStringLiteral("a\r\nb\rc"));
}

TEST(ProcessRunner, DeliversLinesAndCollectsOutput)
{
    Lines lines;
    ProcessOptions options;
    options.collectStandardOutput = true;
    options.onLine = lines.handler();
    const ProcessResult result = runShell(QStringLiteral("printf 'a\\r\\nb\\rc'; echo warn >&2"), options);
    EXPECT_EQ(result.exitCode, 0);
    // The collected output is raw, while the error tail comes without its final line feed.
    EXPECT_EQ(result.standardOutput, QStringLiteral("a\r\nb\rc"));
    EXPECT_EQ(result.standardErrorTail, QStringLiteral("warn"));
    EXPECT_EQ(lines.of(ProcessStream::StandardOutput), (QStringList{"a", "b", "c"}));

    // Without the option the result's output stays empty, even though the program printed
    // something.
    options.collectStandardOutput = false;
    EXPECT_EQ(runShell(QStringLiteral("echo hidden"), options).standardOutput, QString());
}

// The shell ends at once, but the background part holds both pipes open for another half second. A
// run that completed at the shell's exit would lose "late" and "late-warn".
TEST(ProcessRunner, CompletesOnlyWhenWhatTheProgramStartedHasClosedItsOutput)
{
    Lines lines;
    ProcessOptions options;
    options.collectStandardOutput = true;
    options.onLine = lines.handler();
    const ProcessResult result =
        runShell(QStringLiteral("(sleep 0.5; echo late; echo late-warn >&2) & echo early"), options);
    EXPECT_EQ(result.standardOutput, QStringLiteral("early\nlate\n"));
    EXPECT_EQ(result.standardErrorTail, QStringLiteral("late-warn"));
    EXPECT_EQ(lines.of(ProcessStream::StandardOutput), (QStringList{"early", "late"}));
}

// The script never ends by itself, so this test returns only if the handler's exception stops the
// run. The same exception must reach the caller, and the group must be empty by then.
TEST(ProcessRunner, AFailingLineHandlerEndsTheRunWithItsErrorAndLeavesNoProcess)
{
    ProcessOptions options;
    pid_t group = 0;
    options.onLaunch = [&](const ProcessGroupHandle &handle) { group = handle->leader(); };
    options.onLine = [](ProcessStream, const QString &) { throw std::bad_alloc(); };
    EXPECT_THROW(runShell(QStringLiteral("while :; do echo line; done"), options), std::bad_alloc);
    EXPECT_TRUE(groupGone(group));
}

TEST(ProcessRunner, FailureCarriesTheLastTwentyErrorLines)
{
    try {
        runShell(QStringLiteral("for i in $(seq 1 25); do echo line$i >&2; done; exit 3"));
        FAIL() << "no error";
    } catch (const ProcessError &error) {
        // The error names the program without its folder: "sh" for /bin/sh.
        EXPECT_EQ(error.command(), QStringLiteral("sh"));
        EXPECT_EQ(error.exitCode(), 3);
        QStringList expected;
        // Of 25 lines the last 20 are kept, and 25 - 20 + 1 = 6 is the first of them.
        for (int i = 6; i <= 25; ++i)
            expected.append(QStringLiteral("line%1").arg(i));
        EXPECT_EQ(error.errorTail(), expected.join(QLatin1Char('\n')));
        EXPECT_TRUE(error.userMessage().startsWith(QStringLiteral("sh 执行失败（退出码 3）：line6\n")));
    }
    try {
        runShell(QStringLiteral("exit 3"));
        FAIL() << "no error";
    } catch (const ProcessError &error) {
        // With nothing on standard error, the message ends after the exit code, without a colon.
        EXPECT_EQ(error.userMessage(), QStringLiteral("sh 执行失败（退出码 3）"));
    }
}

TEST(ProcessRunner, ACrashIsNeverSuccess)
{
    try {
        // $$ is the shell's own process id, so the shell itself dies from the signal.
        runShell(QStringLiteral("kill -SEGV $$"));
        FAIL() << "no error";
    } catch (const ProcessError &error) {
        EXPECT_TRUE(error.crashed());
        EXPECT_EQ(error.userMessage(), QStringLiteral("sh 异常终止（信号 %1）").arg(SIGSEGV));
    }
}

// The launch callback must not run for a program that never started, since there is no group to
// hand over.
TEST(ProcessRunner, MissingProgramIsALaunchError)
{
    bool launched = false;
    ProcessOptions options;
    options.onLaunch = [&](const ProcessGroupHandle &) { launched = true; };
    EXPECT_THROW(test::await(ProcessRunner::run(QStringLiteral("/nonexistent/tool"), options)), ProcessLaunchError);
    EXPECT_FALSE(launched);
}

TEST(ProcessRunner, RunsInTheGivenFolderWithOverrides)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("cwd"));
    ProcessOptions options;
    options.currentDirectory = folder;
    options.environment = {{QStringLiteral("PELKO_VALUE"), QStringLiteral("x y")}};
    options.collectStandardOutput = true;
    // `read` fails at once because standard input has nothing to give; a child waiting for input
    // would hang the run.
    const ProcessResult result = runShell(QStringLiteral("pwd; echo \"$PELKO_VALUE\"; read line || echo eof"), options);
    EXPECT_EQ(result.standardOutput, folder + QStringLiteral("\nx y\neof\n"));
}

// "ready" is printed after both background sleeps were started, so the cancellation has to reach
// the shell and its children. Ending within 3 s shows that nobody waited for the 30 s sleeps.
TEST(ProcessRunner, CancellingStopsTheWholeGroup)
{
    CancelSource source;
    pid_t group = 0;
    ProcessOptions options;
    options.onLaunch = [&](const ProcessGroupHandle &handle) {
        group = handle->leader();
    };
    options.onLine = [&](ProcessStream, const QString &line) {
        if (line == QLatin1String("ready"))
            source.cancel();
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(runShell(QStringLiteral("sleep 30 & sleep 30 & echo ready; wait"), options, source.token()), CancelledError);
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_GT(group, 0);
    EXPECT_TRUE(groupGone(group));
}

TEST(ProcessRunner, KillsWhatIgnoresTermination)
{
    CancelSource source;
    pid_t group = 0;
    ProcessOptions options;
    // A short grace period keeps the test quick, because the script outlasts it on purpose.
    options.terminationGrace = std::chrono::milliseconds(200);
    options.onLaunch = [&](const ProcessGroupHandle &handle) { group = handle->leader(); };
    options.onLine = [&](ProcessStream, const QString &) { source.cancel(); };
    // The trap is set before "ready" is printed, so SIGTERM is already ignored when the
    // cancellation comes. Child processes inherit an ignored signal, so the inner sleeps ignore it
    // too, and only SIGKILL ends the group.
    EXPECT_THROW(runShell(QStringLiteral("trap '' TERM; echo ready; while :; do sleep 0.05; done"), options, source.token()),
                 CancelledError);
    EXPECT_TRUE(groupGone(group));
}

// A stopped process does not act on SIGTERM until it is continued, so cancelling has to deal with
// the pause as well. Otherwise the run would last until it is killed or never end.
TEST(ProcessRunner, CancellingAPausedRunEndsIt)
{
    CancelSource source;
    ProcessGroupHandle group;
    ProcessOptions options;
    // Keeps the handle itself, not just the leader's id, as the line handler pauses the group
    // through it. It is set at the launch, before a line can arrive.
    options.onLaunch = [&](const ProcessGroupHandle &handle) { group = handle; };
    options.onLine = [&](ProcessStream, const QString &) {
        group->pause();
        EXPECT_TRUE(group->isPaused());
        // Cancels a little later from the event loop, when the handler has returned and the group
        // is already paused.
        QTimer::singleShot(100, [&] { source.cancel(); });
    };
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(runShell(QStringLiteral("echo ready; sleep 30"), options, source.token()), CancelledError);
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(group->hasEnded());
}

TEST(ProcessRunner, CancellationDuringTheLaunchStillCancels)
{
    CancelSource source;
    ProcessOptions options;
    options.arguments = {QStringLiteral("30")};
    auto task = ProcessRunner::run(QStringLiteral("/bin/sleep"), options, source.token());
    source.cancel(); // the child is forked but not yet reported as started
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(test::await(std::move(task)), CancelledError);
    EXPECT_LT(clock.elapsed(), 3000);

    CancelSource before;
    before.cancel();
    // A token cancelled beforehand wins even over a program that would have succeeded at once.
    EXPECT_THROW(test::await(ProcessRunner::run(QStringLiteral("/bin/true"), {}, before.token())), CancelledError);
}
