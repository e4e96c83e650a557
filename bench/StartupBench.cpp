// `pelkoctl run -- true` against /bin/true, both started the same way by this program; the
// runner's own share is measured in this process as well.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "async/BlockingWait.h"
#include "process/ProcessRunner.h"

#include <QFileInfo>

#include <chrono>

namespace pelko::bench {

// Measures what starting a trivial program through pelkoctl adds over starting it directly, then
// repeats the comparison for ProcessRunner inside this process. The first pair of timings fills
// the row, while the second ends up only in a note, as two medians. No maxRatio is set here, in
// line with a target that only reports.
BenchRow processStartup(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("process start-up");
    row.target = QStringLiteral("report only");
    if (context.pelkoctl.isEmpty() || !QFileInfo(context.pelkoctl).isExecutable()) {
        row.failure = QStringLiteral("pelkoctl not built");
        return row;
    }
    const QStringList ours = {QStringLiteral("run"), QStringLiteral("--"), QStringLiteral("true")};
    // Runs this short vary a lot in relative terms, so four times the usual number is taken.
    alternate(context.runs * 4,
        [&](bool counted) {
            const ChildRun run = spawnAndWait(context.pelkoctl, ours, true);
            // The printed text is checked as well as the exit code, because it shows that pelkoctl
            // ran the inner command and saw it end with 0.
            if (run.exitCode != 0 || !run.output.contains("exit: 0"))
                row.failure = QStringLiteral("pelkoctl run -- true failed (exit %1)").arg(run.exitCode);
            if (counted)
                row.oursMs << run.wallMs;
        },
        [&](bool counted) {
            const ChildRun run = spawnAndWait(QStringLiteral("/bin/true"), {});
            if (counted)
                row.anchorMs << run.wallMs;
        });
    row.notes << QStringLiteral("%1 runs each").arg(row.oursMs.size());

    // Without pelkoctl's own start: the runner against a bare spawn, both from here.
    QList<double> runner;
    QList<double> bare;
    alternate(context.runs * 4,
        [&](bool counted) {
            // The clock starts before the runner is called, so setting up the call and waiting for
            // its result both count.
            const auto started = std::chrono::steady_clock::now();
            try {
                // Blocks until the process has finished; an exception becomes the row's failure
                // instead of ending the benchmark.
                blockingWait(ProcessRunner::run(QStringLiteral("/bin/true"), ProcessOptions{}));
            } catch (const std::exception &) {
                row.failure = QStringLiteral("the process runner could not run /bin/true");
            }
            if (counted)
                runner << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        },
        [&](bool counted) {
            const ChildRun run = spawnAndWait(QStringLiteral("/bin/true"), {});
            if (counted)
                bare << run.wallMs;
        });
    // A failure from either comparison holds this note back, so medians are not shown beside a run
    // that went wrong.
    if (row.failure.isEmpty())
        row.notes << QStringLiteral("in-process ProcessRunner %1 ms vs spawn %2 ms")
                     .arg(median(runner), 0, 'f', 2).arg(median(bare), 0, 'f', 2);
    return row;
}

} // namespace pelko::bench
