#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "process/ProcessEnvironment.h"
#include "process/ProcessStream.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelko {

// A fraction of the run's duration, 0…1.
using ProgressCallback = std::function<void(double)>;

// Runs the FFmpeg executable once per call through the process runner, with fixed arguments
// in front that silence its console and make it write progress blocks to standard output. Cancelling the token stops
// FFmpeg's whole process group; the call then throws CancelledError once FFmpeg is gone.
// A non-zero status throws ProcessError("ffmpeg", status, the last 20 error lines).
class FFmpegClient {
public:
    explicit FFmpegClient(QString executable) : m_executable(std::move(executable)) {}

    const QString &executable() const { return m_executable; }

    static const QStringList &fixedArguments();

    // `duration` ≤ 0: no progress. `progress` is called on the caller's thread.
    Task<void> run(QStringList arguments, std::optional<QString> currentDirectory, double duration,
                   ProgressCallback progress, CancelToken token = {},
                   EnvironmentOverrides environment = {}) const;

    // Reports "out_time_us=" (else "out_time_ms=", also microseconds) of standard output.
    static void parseProgress(ProcessStream stream, const QString &line, double duration,
                              const ProgressCallback &progress);

private:
    QString m_executable;
};

} // namespace pelko
