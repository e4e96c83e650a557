// The start-up sweep over the journal of a long run that died: 4 MiB of records of partial
// files made and finished one after another, then the work folder it left. Against `sort -u`
// over the same lines, a linear reading of them; a sweep that compared each record with every
// earlier one would take tens of seconds.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "platform/LeftoverJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <unistd.h>

namespace pelko::bench {
namespace {

constexpr qint64 journalBytes = 4 * 1024 * 1024;

// This process's journal of a run that made `folder`'s work folder and then partial after partial
// until the journal holds `journalBytes`; its bytes, once this process has let it go.
QByteArray longRunsJournal(const QString &folder)
{
    const QString workFolder = LeftoverJournal::createFolder(folder + QStringLiteral("/Pelko-XXXXXX"));
    const QDir journals(LeftoverJournal::folder());
    const QString own = journals.filePath(
        journals.entryList({QString::number(::getpid()) + QStringLiteral("-*.journal")}, QDir::Files).value(0));
    while (QFileInfo(own).size() < journalBytes) {
        const QString partial = LeftoverJournal::createFile(folder + QStringLiteral("/.A film of the evening-XXXXXX.part.mp4"));
        QFile::remove(partial);
        LeftoverJournal::forget(partial);
    }
    QFile file(own);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QDir(workFolder).removeRecursively();
    LeftoverJournal::forget(workFolder);
    return bytes;
}

} // namespace

int leftoverSweepChild(const QStringList &arguments)
{
    ::setenv("XDG_CACHE_HOME", QFile::encodeName(arguments.value(0)).constData(), 1);
    LeftoverJournal::removeLeftoversOfEndedRuns();
    return QDir(LeftoverJournal::folder()).entryList({QStringLiteral("*.journal")}, QDir::Files).isEmpty() ? 0 : 3;
}

BenchRow leftoverSweep(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("leftovers sweep");
    row.target = QStringLiteral("<= 3x sort -u");
    row.maxRatio = 3.0;
    const QString sort = QStandardPaths::findExecutable(QStringLiteral("sort"));
    if (sort.isEmpty()) {
        row.failure = QStringLiteral("sort not found");
        return row;
    }
    const QString made = context.workFolder + QStringLiteral("/sweep-made");
    QDir().mkpath(made);
    const QByteArray journal = longRunsJournal(made);
    if (journal.size() < journalBytes) {
        row.failure = QStringLiteral("no journal was written");
        return row;
    }
    row.notes << QStringLiteral("%1 records, %2 MiB").arg(journal.count('\n')).arg(double(journal.size()) / (1 << 20), 0, 'f', 1);
    const QString cacheHome = context.workFolder + QStringLiteral("/sweep-cache");
    const QString journals = cacheHome + QStringLiteral("/Pelko/leftovers");
    const QString copy = context.workFolder + QStringLiteral("/sweep.journal");
    QDir().mkpath(journals);
    const auto placeJournal = [&](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(journal) == journal.size();
    };
    if (!placeJournal(copy)) {
        row.failure = QStringLiteral("cannot write ") + copy;
        return row;
    }
    alternate(context.runs,
        [&](bool counted) {
            placeJournal(journals + QStringLiteral("/4242-ended.journal"));
            const ChildRun run = spawnAndWait(context.self, {QStringLiteral("--child"), QStringLiteral("leftover-sweep"), cacheHome});
            if (run.exitCode != 0)
                row.failure = QStringLiteral("the sweep failed (exit %1)").arg(run.exitCode);
            if (counted)
                row.oursMs << run.wallMs;
        },
        [&](bool counted) {
            const ChildRun run = spawnAndWait(sort, {QStringLiteral("-u"), QStringLiteral("-o"), QStringLiteral("/dev/null"), copy});
            if (run.exitCode != 0)
                row.failure = QStringLiteral("sort failed (exit %1)").arg(run.exitCode);
            if (counted)
                row.anchorMs << run.wallMs;
        });
    return row;
}

} // namespace pelko::bench
