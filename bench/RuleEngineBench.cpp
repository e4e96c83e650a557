// The content-rule engine against @ghostery/adblocker (npm, run as a black box) on Debian's
// EasyList and EasyPrivacy and the same 50,000 generated requests: both load the raw lists and
// decide every request in-process. Targets: our median decision at most half of the anchor's,
// p99 under 50 µs, load under 1 s, and at least 97 % of the decisions equal to the anchor's.
#include "Benchmarks.h"

#include "BenchProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace pelko::bench {
namespace {

const QString easyListFolder = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");
const QString benchFolder = QStringLiteral(PELKO_SOURCE_DIR "/bench/blocker");
constexpr int requestCount = 50000;

QJsonObject jsonOf(const ChildRun &run) { return QJsonDocument::fromJson(run.output).object(); }

} // namespace

BenchRow ruleEngineMatch(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("Blocker decisions");
    row.target = QStringLiteral("median ≤ 0.5× anchor");
    row.maxRatio = 0.5;
    const QStringList lists{easyListFolder + QStringLiteral("/easylist.txt"), easyListFolder + QStringLiteral("/easyprivacy.txt")};
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString anchorScript = benchFolder + QStringLiteral("/anchor/decide.mjs");
    if (context.pelkoctl.isEmpty() || node.isEmpty() || python.isEmpty()) {
        row.failure = QStringLiteral("needs pelkoctl, node and python3");
        return row;
    }
    if (!QDir(benchFolder + QStringLiteral("/anchor/node_modules/@ghostery/adblocker")).exists()) {
        row.failure = QStringLiteral("anchor not installed: npm install in bench/blocker/anchor");
        return row;
    }
    for (const QString &list : lists) {
        if (!QFile::exists(list)) {
            row.failure = QStringLiteral("%1 missing (webext-ublock-origin-chromium)").arg(list);
            return row;
        }
    }
    const QString requests = QDir(context.workFolder).filePath(QStringLiteral("requests.jsonl"));
    if (spawnAndWait(python, QStringList{benchFolder + QStringLiteral("/generate-requests.py"), QString::number(requestCount), requests} + lists)
            .exitCode != 0) {
        row.failure = QStringLiteral("requests not generated");
        return row;
    }

    const QStringList ours = QStringList{QStringLiteral("blocker"), QStringLiteral("bench"), QStringLiteral("--requests"), requests,
                                         QStringLiteral("--lists")} + lists;
    const QString decisions = QDir(context.workFolder).filePath(QStringLiteral("anchor-decisions.txt"));
    const QStringList anchor = QStringList{anchorScript, QStringLiteral("--requests"), requests, QStringLiteral("--decisions"),
                                           decisions, QStringLiteral("--lists")} + lists;
    QList<double> p99, load;
    alternate(context.runs,
        [&](bool counted) {
            const QJsonObject result = jsonOf(spawnAndWait(context.pelkoctl, ours, true));
            if (result.value(QLatin1String("requests")).toInt() != requestCount)
                row.failure = QStringLiteral("pelkoctl blocker bench failed");
            else if (counted) {
                row.oursMs << result.value(QLatin1String("median_us")).toDouble() / 1000;
                p99 << result.value(QLatin1String("p99_us")).toDouble();
                load << result.value(QLatin1String("load_ms")).toDouble();
            }
        },
        [&](bool counted) {
            const QJsonObject result = jsonOf(spawnAndWait(node, anchor, true));
            if (counted && result.value(QLatin1String("requests")).toInt() == requestCount)
                row.anchorMs << result.value(QLatin1String("median_us")).toDouble() / 1000;
        });
    if (!row.failure.isEmpty() || row.oursMs.isEmpty() || row.anchorMs.isEmpty()) {
        if (row.failure.isEmpty())
            row.failure = QStringLiteral("no measured run");
        return row;
    }

    // Agreement: our decisions line by line against the anchor's of the last run.
    QFile theirs(decisions);
    if (!theirs.open(QIODevice::ReadOnly)) {
        row.failure = QStringLiteral("decisions not readable");
        return row;
    }
    // pelkoctl reads the requests from standard input; the shell only redirects it.
    const QByteArray mine = spawnAndWait(QStringLiteral("/bin/sh"),
                                         {QStringLiteral("-c"), QStringLiteral("\"$0\" blocker match --lists \"$1\" \"$2\" < \"$3\""),
                                          context.pelkoctl, lists[0], lists[1], requests},
                                         true)
                                .output;
    const QList<QByteArray> a = mine.trimmed().split('\n');
    const QList<QByteArray> b = theirs.readAll().trimmed().split('\n');
    qsizetype equal = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        equal += a[i] == b[i];
    const double agreement = b.isEmpty() ? 0 : 100.0 * equal / std::max(a.size(), b.size());

    const double p99Us = median(p99);
    const double loadMs = median(load);
    row.extraConditionsHold = p99Us < 50 && loadMs < 1000 && agreement >= 97;
    row.notes << QStringLiteral("median %1 µs vs %2 µs").arg(median(row.oursMs) * 1000, 0, 'f', 2).arg(median(row.anchorMs) * 1000, 0, 'f', 2)
              << QStringLiteral("p99 %1 µs (< 50)").arg(p99Us, 0, 'f', 1)
              << QStringLiteral("load %1 ms (< 1000)").arg(loadMs, 0, 'f', 0)
              << QStringLiteral("agreement %1 % (≥ 97)").arg(agreement, 0, 'f', 2);
    return row;
}

} // namespace pelko::bench
