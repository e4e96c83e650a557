/*
 * Starts ffmpeg as a child process and turns its progress output into fractions. The run method
 * puts the fixed arguments before the caller's, installs a line callback that feeds parseProgress,
 * and hands everything to the runFFmpeg coroutine, which awaits the process and raises its
 * failures.
 */
#include "export/FFmpegClient.h"

#include "process/ProcessError.h"
#include "process/ProcessRunner.h"

#include <algorithm>
#include <cmath>

namespace pelko {
namespace {

// Takes everything by value: the run may outlive the client that started it.
Task<void> runFFmpeg(QString executable, ProcessOptions options, CancelToken token)
{
    ProcessResult result;
    try {
        result = co_await ProcessRunner::run(std::move(executable), std::move(options), std::move(token));
    } catch (const ProcessError &error) {
        throw error.toldByCause();
    }
    // ffmpeg 5 exits with 0 when the last write of the output fails (a disk filled up as the
    // trailer was written): the file is cut off, and that is a failure.
    if (result.standardErrorTail.contains(QLatin1String("Error writing trailer")) ||
        result.standardErrorTail.contains(QLatin1String("Error closing file")))
        throw ProcessError(QStringLiteral("ffmpeg"), result.exitCode, result.standardErrorTail).toldByCause();
}

} // namespace

const QStringList &FFmpegClient::fixedArguments()
{
    // "-progress pipe:1" is what gives parseProgress its lines, and "-loglevel error" leaves
    // standard error to the messages runFFmpeg searches. "-y" is needed because a render creates
    // its output as an empty file first, and "-nostdin" keeps ffmpeg from waiting for input.
    static const QStringList fixed{"-hide_banner", "-nostdin", "-y", "-loglevel", "error",
                                   "-progress", "pipe:1", "-nostats"};
    return fixed;
}

Task<void> FFmpegClient::run(QStringList arguments, std::optional<QString> currentDirectory, double duration,
                             ProgressCallback progress, CancelToken token, EnvironmentOverrides environment) const
{
    ProcessOptions options;
    options.arguments = fixedArguments() + arguments;
    options.currentDirectory = std::move(currentDirectory);
    options.environment = std::move(environment);
    options.commandName = QStringLiteral("ffmpeg");
    // The callback owns its copies of the duration and the progress function because lines arrive
    // after this method has returned its task.
    options.onLine = [duration, progress = std::move(progress)](ProcessStream stream, const QString &line) {
        parseProgress(stream, line, duration, progress);
    };
    return runFFmpeg(m_executable, std::move(options), std::move(token));
}

void FFmpegClient::parseProgress(ProcessStream stream, const QString &line, double duration,
                                 const ProgressCallback &progress)
{
    if (stream != ProcessStream::StandardOutput || !(duration > 0) || !std::isfinite(duration) || !progress)
        return;
    QStringView rest;
    // Both keys are 12 characters long, so the same cut leaves just the number.
    if (line.startsWith(QLatin1String("out_time_us=")))
        rest = QStringView(line).mid(12);
    else if (line.startsWith(QLatin1String("out_time_ms=")))
        rest = QStringView(line).mid(12);
    else
        return;
    bool ok = false;
    const double microseconds = rest.trimmed().toDouble(&ok);
    // ffmpeg can write "N/A" before it knows a time; that fails the conversion and the line is
    // skipped.
    if (!ok || !std::isfinite(microseconds) || microseconds < 0)
        return;
    // 15,000,000 µs of a 60 s run gives 0.25. The limit of 1 covers output that runs slightly past
    // the expected duration.
    progress(std::min(microseconds / 1'000'000.0 / duration, 1.0));
}

} // namespace pelko
