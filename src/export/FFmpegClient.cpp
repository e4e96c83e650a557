#include "export/FFmpegClient.h"

#include "async/MainThread.h"
#include "async/Sleep.h"
#include "platform/ProcessGroup.h"
#include "process/OutputCollector.h"
#include "process/ProcessError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <memory>
#include <mutex>

namespace pelko {
namespace {

constexpr std::chrono::milliseconds terminationGrace{2000};

// Everything one run shares between the coroutine, the QProcess handlers (calling thread) and
// the cancellation callback (any thread). `mutex` guards `group` and `cancelled`.
struct Run {
    std::unique_ptr<QProcess> process;
    std::shared_ptr<OutputCollector> collector;
    std::mutex mutex;
    ProcessGroupHandle group;
    bool cancelled = false;

    bool finished = false;
    bool launchFailed = false;
    QString launchError;
    std::coroutine_handle<> waiter;
};

// Resumes the waiting coroutine from the event loop, never from inside a QProcess signal.
void markFinished(const std::shared_ptr<Run> &run)
{
    if (run->finished)
        return;
    run->finished = true;
    if (auto waiter = std::exchange(run->waiter, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
}

// Holds a plain pointer, and every awaited task below is made in a statement of its own: g++ 12
// destroys non-trivial temporaries of a co_await expression twice.
struct FinishedAwaiter {
    Run *run;
    bool await_ready() const noexcept { return run->finished; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { run->waiter = handle; }
    void await_resume() const noexcept {}
};

struct Outcome {
    bool cancelled = false;
    bool launchFailed = false;
    QString launchError;
    bool crashed = false;
    int exitCode = 0;
    QString errorTail;
};

// Gives a cancelled group the grace period after SIGTERM, then SIGKILLs what is left, so that
// the call returns only when nothing of FFmpeg runs on.
Task<void> reap(ProcessGroupHandle group)
{
    QElapsedTimer clock;
    clock.start();
    while (group->hasMembers() && clock.elapsed() < terminationGrace.count()) {
        auto pause = sleepFor(std::chrono::milliseconds(20));
        co_await std::move(pause);
    }
    if (group->hasMembers()) {
        group->kill();
        while (group->hasMembers() && clock.elapsed() < 2 * terminationGrace.count()) {
            auto pause = sleepFor(std::chrono::milliseconds(20));
            co_await std::move(pause);
        }
    }
}

// Never throws after the launch: the outcome is thrown by the caller.
Task<Outcome> launch(QString executable, QStringList arguments, std::optional<QString> currentDirectory,
                     LineHandler onLine, CancelToken token, EnvironmentOverrides environment)
{
    auto run = std::make_shared<Run>();
    run->collector = std::make_shared<OutputCollector>(false, std::move(onLine));
    run->process = std::make_unique<QProcess>();
    QProcess *process = run->process.get();
    process->setProgram(executable);
    process->setArguments(arguments);
    process->setProcessEnvironment(ProcessEnvironment::build(environment));
    if (currentDirectory)
        process->setWorkingDirectory(*currentDirectory);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setChildProcessModifier([] { becomeProcessGroupLeader(); });

    Run *raw = run.get();
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [raw] {
        raw->collector->receive(raw->process->readAllStandardOutput(), ProcessStream::StandardOutput);
    });
    QObject::connect(process, &QProcess::readyReadStandardError, process, [raw] {
        raw->collector->receive(raw->process->readAllStandardError(), ProcessStream::StandardError);
    });
    QObject::connect(process, &QProcess::started, process, [raw] {
        auto group = std::make_shared<ProcessGroup>(static_cast<pid_t>(raw->process->processId()));
        bool cancelled = false;
        {
            std::lock_guard lock(raw->mutex);
            raw->group = group;
            cancelled = raw->cancelled;
        }
        if (cancelled)
            group->terminate();
    });
    std::weak_ptr<Run> weak = run;
    QObject::connect(process, &QProcess::finished, process, [weak] {
        if (auto run = weak.lock())
            markFinished(run);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [weak](QProcess::ProcessError error) {
        auto run = weak.lock();
        if (!run || error != QProcess::FailedToStart || run->finished)
            return;
        run->launchFailed = true;
        run->launchError = run->process->errorString();
        markFinished(run);
    });

    CancelRegistration registration = token.onCancel([weak] {
        auto run = weak.lock();
        if (!run)
            return;
        ProcessGroupHandle group;
        {
            std::lock_guard lock(run->mutex);
            run->cancelled = true;
            group = run->group;
        }
        if (group) {
            group->terminate();
            postToMainThread([group] {
                QTimer::singleShot(terminationGrace, QCoreApplication::instance(), [group] {
                    if (!group->hasEnded() && group->hasMembers())
                        group->kill();
                });
            });
        }
    });

    process->start();
    FinishedAwaiter finished{run.get()}; // named: g++ 12 destroys brace-made co_await temporaries twice
    co_await finished;
    registration.reset();

    Outcome outcome;
    ProcessGroupHandle group;
    {
        std::lock_guard lock(run->mutex);
        group = run->group;
    }
    outcome.cancelled = token.isCancelled();
    if (run->launchFailed) {
        outcome.launchFailed = true;
        outcome.launchError = run->launchError;
        co_return outcome;
    }
    run->collector->receive(process->readAllStandardOutput(), ProcessStream::StandardOutput);
    run->collector->receive(process->readAllStandardError(), ProcessStream::StandardError);
    run->collector->flush();
    outcome.crashed = process->exitStatus() == QProcess::CrashExit;
    outcome.exitCode = process->exitCode();
    outcome.errorTail = run->collector->errorTail();
    if (group) {
        if (outcome.cancelled) {
            auto reaping = reap(group);
            co_await std::move(reaping);
        }
        group->markEnded();
    }
    co_return outcome;
}

void raise(const Outcome &outcome)
{
    if (outcome.cancelled)
        throw CancelledError();
    if (outcome.launchFailed)
        throw ProcessLaunchError(QStringLiteral("ffmpeg"), outcome.launchError);
    if (outcome.crashed || outcome.exitCode != 0)
        throw ProcessError(QStringLiteral("ffmpeg"), outcome.exitCode, outcome.errorTail, outcome.crashed);
}

Task<void> runFFmpeg(QString executable, QStringList arguments, std::optional<QString> currentDirectory,
                     double duration, ProgressCallback progress, CancelToken token,
                     EnvironmentOverrides environment)
{
    token.throwIfCancelled();
    LineHandler onLine = [duration, progress = std::move(progress)](ProcessStream stream, const QString &line) {
        FFmpegClient::parseProgress(stream, line, duration, progress);
    };
    auto launched = launch(std::move(executable), FFmpegClient::fixedArguments() + arguments,
                           std::move(currentDirectory), std::move(onLine), token, std::move(environment));
    const Outcome outcome = co_await std::move(launched);
    raise(outcome);
}

} // namespace

const QStringList &FFmpegClient::fixedArguments()
{
    static const QStringList fixed{"-hide_banner", "-nostdin", "-y", "-loglevel", "error",
                                   "-progress", "pipe:1", "-nostats"};
    return fixed;
}

Task<void> FFmpegClient::run(QStringList arguments, std::optional<QString> currentDirectory, double duration,
                             ProgressCallback progress, CancelToken token, EnvironmentOverrides environment) const
{
    return runFFmpeg(m_executable, std::move(arguments), std::move(currentDirectory), duration,
                     std::move(progress), std::move(token), std::move(environment));
}

void FFmpegClient::parseProgress(ProcessStream stream, const QString &line, double duration,
                                 const ProgressCallback &progress)
{
    if (stream != ProcessStream::StandardOutput || !(duration > 0) || !std::isfinite(duration) || !progress)
        return;
    QStringView rest;
    if (line.startsWith(QLatin1String("out_time_us=")))
        rest = QStringView(line).mid(12);
    else if (line.startsWith(QLatin1String("out_time_ms=")))
        rest = QStringView(line).mid(12);
    else
        return;
    bool ok = false;
    const double microseconds = rest.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(microseconds) || microseconds < 0)
        return;
    progress(std::min(microseconds / 1'000'000.0 / duration, 1.0));
}

} // namespace pelko
