#include "process/ProcessRunner.h"
#include "common/SystemErrorText.h"

#include "async/Sleep.h"
#include "async/Latch.h"
#include "platform/ParentDeathWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cstring>
#include <exception>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace pelko {
namespace {

// One output stream of the child through a pipe of our own: QProcess stops reading its pipes
// when the child exits, and a grandchild that still writes (a shell's background job) would be
// lost. The parent keeps the reading end until it reaches its end.
struct OutputPipe {
    std::array<int, 2> fds{-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;
    bool ended = false;

    bool open() { return ::pipe2(fds.data(), O_CLOEXEC) == 0 && ::fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0; }
    void closeWritingEnd()
    {
        if (fds[1] >= 0)
            ::close(std::exchange(fds[1], -1));
    }
    // From the notifier's own handler it must not be deleted there and then.
    void closeReadingEnd(bool fromHandler = false)
    {
        if (notifier) {
            notifier->setEnabled(false);
            if (fromHandler)
                notifier.release()->deleteLater();
            else
                notifier.reset();
        }
        if (fds[0] >= 0)
            ::close(std::exchange(fds[0], -1));
        ended = true;
    }
    ~OutputPipe()
    {
        closeReadingEnd();
        closeWritingEnd();
    }
};

// Shared by the coroutine, the QProcess signal handlers (run thread) and the cancellation
// callback (any thread). `mutex` guards `group` and `cancelled`; the rest belongs to the run
// thread.
struct RunState {
    std::unique_ptr<QProcess> process;
    std::shared_ptr<OutputCollector> collector;
    std::chrono::milliseconds grace{2000};
    OutputPipe output;
    OutputPipe errors;
    // Ends the group should this program die first.
    ParentDeathWatch parentDeath;

    std::mutex mutex;
    ProcessGroupHandle group;
    bool cancelled = false;

    bool exited = false;
    std::exception_ptr readFailure;
    bool launchFailed = false;
    QString launchError;
    Latch finished;

    bool isCancelled()
    {
        std::lock_guard lock(mutex);
        return cancelled;
    }
    // A run completes once the child has exited and both pipes have ended; a cancelled run
    // does not wait for the pipes, which a process outside the group may hold.
    void completeIfDone()
    {
        if (exited && ((output.ended && errors.ended) || isCancelled()))
            finished.open();
    }
    void watch(OutputPipe &pipe, ProcessStream stream)
    {
        pipe.notifier = std::make_unique<QSocketNotifier>(pipe.fds[0], QSocketNotifier::Read);
        QObject::connect(pipe.notifier.get(), &QSocketNotifier::activated, pipe.notifier.get(), [this, &pipe, stream] {
            // Nothing escapes the notifier's signal: a failing line handler or an allocation
            // failure stops the reading, and the run throws it once the program has ended.
            try {
                char buffer[65536];
                for (;;) {
                    const ssize_t n = ::read(pipe.fds[0], buffer, sizeof buffer);
                    if (n > 0) {
                        collector->receive(QByteArray(buffer, n), stream);
                        continue;
                    }
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                        return;
                    break; // the end, or a reading error that no retry mends
                }
            } catch (...) {
                if (!readFailure)
                    readFailure = std::current_exception();
            }
            pipe.closeReadingEnd(true);
            completeIfDone();
        });
    }
};

// Gives the group the grace period to go after SIGTERM, then SIGKILLs what is left, so that a
// cancelled run returns only when nothing of it runs on.
Task<> reapGroup(ProcessGroupHandle group, std::chrono::milliseconds grace)
{
    QElapsedTimer clock;
    clock.start();
    while (group->hasMembers() && clock.elapsed() < grace.count())
        co_await sleepFor(std::chrono::milliseconds(20));
    if (group->hasMembers()) {
        group->kill();
        co_await sleepFor(std::chrono::milliseconds(20));
    }
}

// SIGTERM now; SIGKILL once the grace period has passed, even when the leader ignores the
// termination and so never lets the run complete. The timer lives on the process's thread and
// goes with the process.
void stopGroup(QProcess *process, const ProcessGroupHandle &group, std::chrono::milliseconds grace)
{
    group->terminate();
    QMetaObject::invokeMethod(process, [process, group, grace] {
        QTimer::singleShot(grace, process, [group] {
            if (group->hasMembers())
                group->kill();
        });
    }, Qt::QueuedConnection);
}

} // namespace

void ProcessRunner::terminateProcessIfRunning(const ProcessGroupHandle &group, std::chrono::milliseconds grace)
{
    if (!group || group->hasEnded())
        return;
    group->terminate();
    QTimer::singleShot(grace, QCoreApplication::instance(), [group] {
        if (group->hasMembers())
            group->kill();
    });
}

Task<ProcessResult> ProcessRunner::run(QString executable, ProcessOptions options, CancelToken token)
{
    token.throwIfCancelled();
    const QString command = options.commandName.value_or(QFileInfo(executable).fileName());

    auto state = std::make_shared<RunState>();
    state->grace = options.terminationGrace;
    state->collector = std::make_shared<OutputCollector>(options.collectStandardOutput, std::move(options.onLine));
    state->process = std::make_unique<QProcess>();
    QProcess *process = state->process.get();
    process->setProgram(executable);
    process->setArguments(options.arguments);
    process->setProcessEnvironment(ProcessEnvironment::build(options.environment));
    if (options.currentDirectory)
        process->setWorkingDirectory(*options.currentDirectory);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!state->output.open() || !state->errors.open())
        throw ProcessLaunchError(command, systemErrorText(errno));
    const int outputEnd = state->output.fds[1];
    const int errorEnd = state->errors.fds[1];
    const ParentDeathWatch *parentDeath = &state->parentDeath;
    process->setChildProcessModifier([outputEnd, errorEnd, parentDeath] {
        // After QProcess has set up its own channels: ours replace them.
        ::dup2(outputEnd, STDOUT_FILENO);
        ::dup2(errorEnd, STDERR_FILENO);
        becomeProcessGroupLeader();
        parentDeath->startWatcherInChild();
    });

    RunState *raw = state.get();
    auto onLaunch = std::move(options.onLaunch);
    QObject::connect(process, &QProcess::started, process, [raw, onLaunch] {
        auto group = std::make_shared<ProcessGroup>(static_cast<pid_t>(raw->process->processId()));
        bool cancelled = false;
        {
            std::lock_guard lock(raw->mutex);
            raw->group = group;
            cancelled = raw->cancelled;
        }
        // A cancellation that came while the program was being started stops it now.
        if (cancelled)
            stopGroup(raw->process.get(), group, raw->grace);
        if (onLaunch)
            onLaunch(group);
        // Lines only after the launch was announced; the pipes hold what comes before.
        raw->watch(raw->output, ProcessStream::StandardOutput);
        raw->watch(raw->errors, ProcessStream::StandardError);
    });
    QObject::connect(process, &QProcess::finished, process, [raw] {
        raw->exited = true;
        raw->completeIfDone();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [raw](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart || raw->finished.isOpen())
            return;
        raw->launchFailed = true;
        raw->launchError = raw->process->errorString();
        raw->finished.open();
    });

    CancelRegistration registration = token.onCancel([state] {
        ProcessGroupHandle group;
        {
            std::lock_guard lock(state->mutex);
            state->cancelled = true;
            group = state->group;
        }
        if (group)
            stopGroup(state->process.get(), group, state->grace);
        // Wakes a run whose child has exited while something else still holds its pipes.
        QMetaObject::invokeMethod(state->process.get(), [raw = state.get()] { raw->completeIfDone(); }, Qt::QueuedConnection);
    });

    process->start();
    state->parentDeath.childStarted();
    // Only the child writes into the pipes now, so their ends come when it and whatever it
    // started have closed them.
    state->output.closeWritingEnd();
    state->errors.closeWritingEnd();
    co_await state->finished;
    registration.reset();

    ProcessGroupHandle group;
    {
        std::lock_guard lock(state->mutex);
        group = state->group;
    }
    if (state->launchFailed) {
        state->parentDeath.release();
        token.throwIfCancelled();
        throw ProcessLaunchError(command, state->launchError);
    }
    state->collector->flush();
    const bool crashed = process->exitStatus() == QProcess::CrashExit;
    const int exitCode = process->exitCode();
    if (token.isCancelled()) {
        if (group)
            co_await reapGroup(group, state->grace);
        if (group)
            group->markEnded();
        state->parentDeath.release();
        throw CancelledError();
    }
    if (group)
        group->markEnded();
    state->parentDeath.release();
    if (state->readFailure)
        std::rethrow_exception(state->readFailure);
    if (crashed || exitCode != 0)
        throw ProcessError(command, exitCode, state->collector->errorTail(), crashed);
    ProcessResult result;
    result.exitCode = exitCode;
    result.standardOutput = state->collector->outputText();
    result.standardErrorTail = state->collector->errorTail();
    co_return result;
}

} // namespace pelko
