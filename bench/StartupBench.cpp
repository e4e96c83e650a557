// `pelkoctl run -- true` against /bin/true, both started the same way by this program.
#include "Benchmarks.h"

#include "BenchProcess.h"

#include <QFileInfo>

namespace pelko::bench {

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
    alternate(context.runs * 4,
        [&](bool counted) {
            const ChildRun run = spawnAndWait(context.pelkoctl, ours, true);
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
    return row;
}

} // namespace pelko::bench
