#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace pelko::bench {

// One finished child process, measured by its parent.
struct ChildRun {
    double wallMs = 0;
    long peakRssKb = 0; // the child's own peak resident set, not its children's
    double cpuMs = 0;   // the child's own user and system time
    int exitCode = -1;  // -1 when it did not exit normally
    QByteArray output;  // standard output when captured
};

// Starts `program` with `arguments` straight through posix_spawn (no shell, no Qt process
// machinery), waits for it and measures it. Standard output goes to /dev/null unless
// captured; standard error is inherited.
ChildRun spawnAndWait(const QString &program, const QStringList &arguments, bool captureOutput = false);

// User and system time so far of a running process and all its threads, in milliseconds.
double runningCpuMs(qint64 pid);

// Why a benchmark that starts pelko's windows cannot run here (pelko not built, no X display),
// or nothing when it can.
QString missingForWindows(const QString &pelko);

// The median of a non-empty list.
double median(QList<double> values);

// Runs ours and the anchor `runs` times each, alternating so that drift hits both alike,
// after one warm-up of each that is not counted (called with counted = false).
void alternate(int runs, const std::function<void(bool counted)> &ours,
               const std::function<void(bool counted)> &anchor);

} // namespace pelko::bench
