#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "platform/ProcessGroup.h"
#include "process/OutputCollector.h"
#include "process/ProcessEnvironment.h"
#include "process/ProcessError.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace pelko {

// The outcome of a run that exited normally with status 0.
struct ProcessResult {
    int exitCode = 0;
    QString standardOutput;    // whole output when collected, else empty
    QString standardErrorTail; // last 20 non-empty lines joined by "\n"
};

struct ProcessOptions {
    QStringList arguments;
    std::optional<QString> currentDirectory; // absent: the program's own working folder
    EnvironmentOverrides environment;        // on top of ProcessEnvironment::build()
    bool collectStandardOutput = false;
    // Once, right after the launch; keep the group to pause, resume or stop the run.
    std::function<void(const ProcessGroupHandle &)> onLaunch;
    // Every non-empty line of either stream, on the thread that called run().
    LineHandler onLine;
    // The program's name in errors; absent: the last path component of the executable, which
    // for a versioned or wrapped copy ("ffmpeg-5") is not the name a user knows.
    std::optional<QString> commandName;
    // Between SIGTERM and SIGKILL when the run is cancelled.
    std::chrono::milliseconds terminationGrace{2000};
};

// Runs child processes. Each child leads its own process group with standard input from
// /dev/null, and the group ends with this program should the program die during the run
// (ParentDeathWatch). Cancelling the token sends SIGTERM (and SIGCONT, for a paused run) to
// the whole group and SIGKILL after the grace period; the run then throws CancelledError whatever the
// status, also when the cancellation came before the launch finished. Runs on the main
// thread's event loop and blocks no thread.
class ProcessRunner {
public:
    // Throws CancelledError, ProcessLaunchError or ProcessError.
    static Task<ProcessResult> run(QString executable, ProcessOptions options, CancelToken token = {});

    // Stops a running group as a cancellation does: SIGTERM + SIGCONT now, SIGKILL after
    // `grace` if anything of it is left. Any thread.
    static void terminateProcessIfRunning(const ProcessGroupHandle &group,
                                          std::chrono::milliseconds grace = std::chrono::milliseconds(2000));
};

} // namespace pelko
