#include "process/ProcessRunner.h"

#include "async/Sleep.h"
#include "async/Latch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <mutex>

namespace pelko {
namespace {

// Shared by the coroutine, the QProcess signal handlers (run thread) and the cancellation
// callback (any thread). `mutex` guards `group` and `cancelled`; the rest belongs to the run
// thread.
struct RunState {
    std::unique_ptr<QProcess> process;
    std::shared_ptr<OutputCollector> collector;
    std::chrono::milliseconds grace{2000};

    std::mutex mutex;
    ProcessGroupHandle group;
    bool cancelled = false;

    bool launchFailed = false;
    QString launchError;
    Latch finished;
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
    process->setChildProcessModifier([] { becomeProcessGroupLeader(); });

    RunState *raw = state.get();
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [raw] {
        raw->collector->receive(raw->process->readAllStandardOutput(), ProcessStream::StandardOutput);
    });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [raw] {
        raw->collector->receive(raw->process->readAllStandardError(), ProcessStream::StandardError);
    });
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
    });
    QObject::connect(process, &QProcess::finished, process, [raw] { raw->finished.open(); });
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
    });

    process->start();
    co_await state->finished;
    registration.reset();

    ProcessGroupHandle group;
    {
        std::lock_guard lock(state->mutex);
        group = state->group;
    }
    if (state->launchFailed) {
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
        throw CancelledError();
    }
    if (group)
        group->markEnded();
    if (crashed || exitCode != 0)
        throw ProcessError(command, exitCode, state->collector->errorTail(), crashed);
    ProcessResult result;
    result.exitCode = exitCode;
    result.standardOutput = state->collector->outputText();
    result.standardErrorTail = state->collector->errorTail();
    co_return result;
}

} // namespace pelko
