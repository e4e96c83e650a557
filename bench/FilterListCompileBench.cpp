// Debian's EasyList and EasyPrivacy converted and compiled into rule-list texts and pop-up
// rules, as the blocker does on every rebuild. The anchor is `sort -u` over the same files: one
// deduplicating pass over the lines, the least any compile has to do.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "blocker/RuleCompiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelko::bench {
namespace {

const QString easyListFolder = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");
const QStringList easyLists{easyListFolder + QStringLiteral("/easylist.txt"), easyListFolder + QStringLiteral("/easyprivacy.txt")};
constexpr double targetMs = 2000;
constexpr int bigListMegabytes = 40;
constexpr double memoryPerListByte = 10;

// Our compile of `lists` against `sort -u` over them, alternately, into the row's times;
// gives our peak memory. Sets the row's failure when a run fails.
long measureCompile(const BenchContext &context, const QString &sort, const QStringList &lists, BenchRow &row)
{
    const QStringList ours = QStringList{QStringLiteral("--child"), QStringLiteral("filter-list-compile")} + lists;
    const QStringList anchor = QStringList{QStringLiteral("-u"), QStringLiteral("-o"), QStringLiteral("/dev/null")} + lists;
    long peakKb = 0;
    alternate(context.runs,
        [&](bool counted) {
            const ChildRun run = spawnAndWait(context.self, ours);
            if (run.exitCode != 0)
                row.failure = QStringLiteral("compile failed (exit %1)").arg(run.exitCode);
            else if (counted)
                row.oursMs << run.wallMs;
            peakKb = std::max(peakKb, run.peakRssKb);
        },
        [&](bool counted) {
            const ChildRun run = spawnAndWait(sort, anchor);
            if (counted && run.exitCode == 0)
                row.anchorMs << run.wallMs;
        });
    if (row.failure.isEmpty() && (row.oursMs.isEmpty() || row.anchorMs.isEmpty()))
        row.failure = QStringLiteral("no measured run");
    return peakKb;
}

} // namespace

int filterListCompileChild(const QStringList &arguments)
{
    const CompiledRules compiled = RuleCompiler::compileFilterFiles(arguments);
    qsizetype rules = 0;
    for (qsizetype count : compiled.ruleCounts)
        rules += count;
    return rules > 10000 && !compiled.popupRules.isEmpty() ? 0 : 3;
}

BenchRow filterListCompile(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("EasyList compile");
    row.target = QStringLiteral("< 2000 ms");
    const QStringList &lists = easyLists;
    for (const QString &list : lists) {
        if (!QFile::exists(list)) {
            row.failure = QStringLiteral("%1 missing (webext-ublock-origin-chromium)").arg(list);
            return row;
        }
    }
    const QString sort = QStandardPaths::findExecutable(QStringLiteral("sort"));
    if (sort.isEmpty()) {
        row.failure = QStringLiteral("sort not found");
        return row;
    }
    const long peakKb = measureCompile(context, sort, lists, row);
    if (!row.failure.isEmpty())
        return row;
    row.extraConditionsHold = median(row.oursMs) < targetMs;
    row.notes << QStringLiteral("peak %1 MB").arg(peakKb / 1024) << (row.extraConditionsHold ? QStringLiteral("under 2 s")
                                                                                             : QStringLiteral("over 2 s"));
    return row;
}

// One list of 40 MB, made of EasyList's and EasyPrivacy's lines in varied copies: the memory of
// its compile is bounded by its size. The anchor is again `sort -u` over the same file.
BenchRow filterListCompileBig(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("40 MB list compile");
    row.target = QStringLiteral("peak ≤ 10× the list");
    const QStringList &lists = easyLists;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString sort = QStandardPaths::findExecutable(QStringLiteral("sort"));
    if (python.isEmpty() || sort.isEmpty() || !QFile::exists(lists[0]) || !QFile::exists(lists[1])) {
        row.failure = QStringLiteral("needs python3, sort and webext-ublock-origin-chromium");
        return row;
    }
    const QString big = QDir(context.workFolder).filePath(QStringLiteral("big-list.txt"));
    const QStringList generate = QStringList{QStringLiteral(PELKO_SOURCE_DIR "/bench/blocker/generate-big-list.py"),
                                             QString::number(bigListMegabytes), big} + lists;
    if (spawnAndWait(python, generate).exitCode != 0) {
        row.failure = QStringLiteral("list not generated");
        return row;
    }
    const qint64 listBytes = QFileInfo(big).size();
    const long peakKb = measureCompile(context, sort, {big}, row);
    if (!row.failure.isEmpty())
        return row;
    const double perByte = peakKb * 1024.0 / listBytes;
    row.extraConditionsHold = perByte <= memoryPerListByte;
    row.notes << QStringLiteral("peak %1 MB for %2 MB, %3× (≤ 10)").arg(peakKb / 1024).arg(listBytes / (1024 * 1024)).arg(perByte, 0, 'f', 1);
    return row;
}

} // namespace pelko::bench
