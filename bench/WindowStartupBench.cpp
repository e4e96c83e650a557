// From launch to the first frame of the library window, `pelko` against a bare Qt Quick program
// that shows one ApplicationWindow with a menu bar, both on the same X display (Xvfb).
#include "Benchmarks.h"

#include "BenchProcess.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <unistd.h>

namespace pelko::bench {

BenchRow windowStartup(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("window start-up");
    row.target = QStringLiteral("≤ 1.5× bare window");
    row.maxRatio = 1.5;
    const QString bare = QFileInfo(context.self).absolutePath() + QStringLiteral("/pelko_bench_bare_window");
    if (context.pelko.isEmpty() || !QFileInfo(context.pelko).isExecutable() || !QFileInfo(bare).isExecutable()) {
        row.failure = QStringLiteral("pelko or the bare window program not built");
        return row;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        row.failure = QStringLiteral("no X display (scripts/bench starts Xvfb)");
        return row;
    }
    // Both draw on the display with OpenGL; pelko reports its first frame and ends.
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("PELKO_STARTUP_PROBE", "1", 1);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    alternate(context.runs,
        [&](bool counted) {
            // A fresh profile each time: a first launch, no library open.
            QTemporaryDir home(context.workFolder + QStringLiteral("/home-XXXXXX"));
            ::setenv("XDG_CONFIG_HOME", qPrintable(home.path() + QStringLiteral("/config")), 1);
            ::setenv("XDG_DATA_HOME", qPrintable(home.path() + QStringLiteral("/data")), 1);
            ::setenv("XDG_RUNTIME_DIR", qPrintable(home.path()), 1);
            const ChildRun run = spawnAndWait(context.pelko, {}, true);
            if (run.exitCode != 0 || !run.output.contains("pelko: first frame"))
                row.failure = QStringLiteral("pelko did not show its window (exit %1)").arg(run.exitCode);
            if (counted)
                row.oursMs << run.wallMs;
        },
        [&](bool counted) {
            const ChildRun run = spawnAndWait(bare, {}, true);
            if (run.exitCode != 0 || !run.output.contains("bare: first frame"))
                row.failure = QStringLiteral("the bare window did not show (exit %1)").arg(run.exitCode);
            if (counted)
                row.anchorMs << run.wallMs;
        });
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("PELKO_STARTUP_PROBE");
    row.notes << QStringLiteral("%1 runs each, first frame of a 1280×800 window").arg(row.oursMs.size());
    return row;
}

} // namespace pelko::bench
