// The content-rule engine against @ghostery/adblocker (npm, run as a black box) on Debian's
// EasyList and EasyPrivacy, on three sets of 50,000 generated requests: one mixing in hosts the
// lists name, one of pages' loads made without looking at any list, and one of even shares of
// each kind of load (listed hosts, listed path patterns on unlisted hosts, hashed first-party
// assets, third-party calls with query strings, every resource type). Both engines load the raw
// lists and decide every request in-process. Targets: our median decision at most 0.3× the
// anchor's, p99 under 25 µs, load under 0.5 s, and at least 97 % of the decisions equal to the
// anchor's.
#include "Benchmarks.h"

#include "BenchProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStandardPaths>

namespace pelko::bench {
namespace {

const QString easyListFolder = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");
const QString benchFolder = QStringLiteral(PELKO_SOURCE_DIR "/bench/blocker");
constexpr int requestCount = 50000;

QJsonObject jsonOf(const ChildRun &run) { return QJsonDocument::fromJson(run.output).object(); }

// Why the blocker benchmarks cannot run here, or nothing when they can.
QString missingPrerequisite(const BenchContext &context, const QStringList &lists)
{
    if (context.pelkoctl.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        return QStringLiteral("needs pelkoctl, node and python3");
    if (!QDir(benchFolder + QStringLiteral("/anchor/node_modules/@ghostery/adblocker")).exists())
        return QStringLiteral("anchor not installed: npm install in bench/blocker/anchor");
    for (const QString &list : lists) {
        if (!QFile::exists(list))
            return QStringLiteral("%1 missing (webext-ublock-origin-chromium)").arg(list);
    }
    return {};
}

const QStringList easyLists{easyListFolder + QStringLiteral("/easylist.txt"), easyListFolder + QStringLiteral("/easyprivacy.txt")};

} // namespace

namespace {

// `generator` writes the requests: python3 GENERATOR COUNT OUT [ARGUMENTS…].
BenchRow ruleEngineMatchOn(const BenchContext &context, const QString &name, const QString &generator, const QStringList &generatorArguments)
{
    BenchRow row;
    row.name = name;
    row.target = QStringLiteral("median ≤ 0.3× anchor");
    row.maxRatio = 0.3;
    const QStringList &lists = easyLists;
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString anchorScript = benchFolder + QStringLiteral("/anchor/decide.mjs");
    row.failure = missingPrerequisite(context, lists);
    if (!row.failure.isEmpty())
        return row;
    const QString requests = QDir(context.workFolder).filePath(QFileInfo(generator).completeBaseName() + QStringLiteral(".jsonl"));
    if (spawnAndWait(python, QStringList{benchFolder + QLatin1Char('/') + generator, QString::number(requestCount), requests} + generatorArguments)
            .exitCode != 0) {
        row.failure = QStringLiteral("requests not generated");
        return row;
    }

    const QStringList ours = QStringList{QStringLiteral("blocker"), QStringLiteral("bench"), QStringLiteral("--requests"), requests,
                                         QStringLiteral("--lists")} + lists;
    const QString decisions = QDir(context.workFolder).filePath(QFileInfo(generator).completeBaseName() + QStringLiteral("-anchor.txt"));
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
    row.extraConditionsHold = p99Us < 25 && loadMs < 500 && agreement >= 97;
    row.notes << QStringLiteral("median %1 µs vs %2 µs").arg(median(row.oursMs) * 1000, 0, 'f', 2).arg(median(row.anchorMs) * 1000, 0, 'f', 2)
              << QStringLiteral("p99 %1 µs (< 25)").arg(p99Us, 0, 'f', 1)
              << QStringLiteral("load %1 ms (< 500)").arg(loadMs, 0, 'f', 0)
              << QStringLiteral("agreement %1 % (≥ 97)").arg(agreement, 0, 'f', 2);
    return row;
}

} // namespace

BenchRow ruleEngineMatch(const BenchContext &context)
{
    return ruleEngineMatchOn(context, QStringLiteral("Blocker decisions"), QStringLiteral("generate-requests.py"), easyLists);
}

BenchRow ruleEngineMatchPages(const BenchContext &context)
{
    return ruleEngineMatchOn(context, QStringLiteral("Blocker, page loads"), QStringLiteral("generate-page-requests.py"), {});
}

BenchRow ruleEngineMatchMixed(const BenchContext &context)
{
    return ruleEngineMatchOn(context, QStringLiteral("Blocker, mixed kinds"), QStringLiteral("generate-mixed-requests.py"), easyLists);
}

} // namespace pelko::bench

namespace pelko::bench {
namespace {

// Our median per kilobyte at each length measured so far in this run, to show growth.
QMap<int, double> &oursPerKilobyte()
{
    static QMap<int, double> perKilobyte;
    return perKilobyte;
}

// Addresses of `kilobytes` made of one token repeated, a parameter repeated and one long
// token: the shapes whose decision time used to grow with the square of the length.
QString writeLongRequests(const QString &folder, int kilobytes)
{
    const qsizetype length = qsizetype(kilobytes) * 1024;
    const auto fill = [&](const QByteArray &head, const QByteArray &unit) {
        QByteArray url = head;
        while (url.size() + unit.size() <= length)
            url += unit;
        return url;
    };
    const QList<QByteArray> urls{fill("https://x.example/", "pixel/"), fill("https://x.example/track?", "ad=pixel&"),
                                 fill("https://cdn.example/a.js?", "x")};
    const QString path = QDir(folder).filePath(QStringLiteral("long-%1k.jsonl").arg(kilobytes));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (int round = 0; round < 3; ++round) {
        for (const QByteArray &url : urls) {
            const QJsonObject line{{"url", QString::fromLatin1(url)}, {"sourceUrl", QStringLiteral("https://page.example/")},
                                   {"type", QStringLiteral("image")}};
            file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        }
    }
    return path;
}

} // namespace

BenchRow ruleEngineLongUrls(const BenchContext &context, int kilobytes)
{
    BenchRow row;
    row.name = kilobytes >= 1024 ? QStringLiteral("Blocker, %1 MB address").arg(kilobytes / 1024)
                                 : QStringLiteral("Blocker, %1 KB address").arg(kilobytes);
    row.target = QStringLiteral("median ≤ 1× anchor");
    row.maxRatio = 1.0;
    const QStringList &lists = easyLists;
    row.failure = missingPrerequisite(context, lists);
    if (!row.failure.isEmpty())
        return row;
    const QString requests = writeLongRequests(context.workFolder, kilobytes);
    if (requests.isEmpty()) {
        row.failure = QStringLiteral("requests not written");
        return row;
    }
    const int expected = 9;
    const QStringList ours = QStringList{QStringLiteral("blocker"), QStringLiteral("bench"), QStringLiteral("--requests"), requests,
                                         QStringLiteral("--lists")} + lists;
    const QStringList anchor = QStringList{benchFolder + QStringLiteral("/anchor/decide.mjs"), QStringLiteral("--requests"),
                                           requests, QStringLiteral("--lists")} + lists;
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    alternate(context.runs,
        [&](bool counted) {
            const QJsonObject result = jsonOf(spawnAndWait(context.pelkoctl, ours, true));
            if (result.value(QLatin1String("requests")).toInt() != expected)
                row.failure = QStringLiteral("pelkoctl blocker bench failed");
            else if (counted)
                row.oursMs << result.value(QLatin1String("median_us")).toDouble() / 1000;
        },
        [&](bool counted) {
            const QJsonObject result = jsonOf(spawnAndWait(node, anchor, true));
            if (counted && result.value(QLatin1String("requests")).toInt() == expected)
                row.anchorMs << result.value(QLatin1String("median_us")).toDouble() / 1000;
        });
    if (!row.failure.isEmpty() || row.oursMs.isEmpty() || row.anchorMs.isEmpty()) {
        if (row.failure.isEmpty())
            row.failure = QStringLiteral("no measured run");
        return row;
    }
    // Linear: the time per kilobyte stays within a small factor of the shortest length's.
    const double perKilobyte = median(row.oursMs) * 1000 / kilobytes;
    oursPerKilobyte()[kilobytes] = perKilobyte;
    row.notes << QStringLiteral("%1 µs per KB").arg(perKilobyte, 0, 'f', 3);
    const int shortest = oursPerKilobyte().firstKey();
    if (shortest != kilobytes) {
        const double growth = perKilobyte / oursPerKilobyte().value(shortest);
        row.notes << QStringLiteral("%1× the per-KB time at %2 KB (≤ 3)").arg(growth, 0, 'f', 2).arg(shortest);
        row.extraConditionsHold = growth <= 3;
    }
    return row;
}

BenchRow ruleEngineLongUrl8k(const BenchContext &context) { return ruleEngineLongUrls(context, 8); }
BenchRow ruleEngineLongUrl128k(const BenchContext &context) { return ruleEngineLongUrls(context, 128); }
BenchRow ruleEngineLongUrl2m(const BenchContext &context) { return ruleEngineLongUrls(context, 2048); }

} // namespace pelko::bench
