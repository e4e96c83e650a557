// Debian's EasyList and EasyPrivacy converted and compiled into rule-list texts and pop-up
// rules, as the blocker does on every rebuild. The anchor is `sort -u` over the same files: one
// deduplicating pass over the lines, the least any compile has to do.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "blocker/RuleCompiler.h"

#include <QFile>
#include <QStandardPaths>

namespace pelko::bench {
namespace {

const QString easyListFolder = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");
constexpr double targetMs = 2000;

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
    const QStringList lists{easyListFolder + QStringLiteral("/easylist.txt"), easyListFolder + QStringLiteral("/easyprivacy.txt")};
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
    if (!row.failure.isEmpty() || row.oursMs.isEmpty() || row.anchorMs.isEmpty()) {
        if (row.failure.isEmpty())
            row.failure = QStringLiteral("no measured run");
        return row;
    }
    row.extraConditionsHold = median(row.oursMs) < targetMs;
    row.notes << QStringLiteral("peak %1 MB").arg(peakKb / 1024) << (row.extraConditionsHold ? QStringLiteral("under 2 s")
                                                                                             : QStringLiteral("over 2 s"));
    return row;
}

} // namespace pelko::bench
