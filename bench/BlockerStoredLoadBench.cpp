// A returning start's wait for the content blocker's stored rules: from the blocker's creation to
// the end of its preparation, which the browser's first page awaits, in a fresh process over the
// profile whose EasyList and EasyPrivacy the blocker downloaded and compiled itself. The anchor is
// @ghostery/adblocker (npm, run as a black box) reading back and deserializing its own stored
// engine of the same two lists, the median of nine in one process.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "BlockerProfile.h"
#include "async/BlockingWait.h"
#include "blocker/ContentBlocker.h"
#include "blocker/RuleStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cstdio>

namespace pelko::bench {
namespace {

const QString easyListFolder = QStringLiteral("/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist");
const QString anchorFolder = QStringLiteral(PELKO_SOURCE_DIR "/bench/blocker/anchor");

} // namespace

int blockerStoredLoadChild(const QStringList &arguments)
{
    if (!enterReturningBlockerProfile(arguments.value(0)))
        return 4;
    BlockerProfile profile(arguments.value(0));
    QElapsedTimer ready;
    ready.start();
    ContentBlocker blocker(profile.lists, profile.defaults, RuleStore(RuleStore::standardFolder()));
    blockingWait(blocker.prepare());
    const double ms = double(ready.nsecsElapsed()) / 1e6;
    // Rules compiled again, or lists fetched again, would measure another start.
    for (const char *id : {"ads", "privacy"}) {
        if (blocker.status(QLatin1String(id)).kind != ContentBlocker::Status::Kind::Ready)
            return 5;
    }
    if (blocker.rules().isEmpty())
        return 3;
    std::printf("%.3f\n", ms);
    return 0;
}

BenchRow blockerStoredLoad(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("blocker stored rules ready");
    row.target = QStringLiteral("≤ 1× anchor's deserialize");
    row.maxRatio = 1.0;
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QDir(anchorFolder + QStringLiteral("/node_modules/@ghostery/adblocker")).exists()) {
        row.failure = QStringLiteral("anchor not installed: node and npm install in bench/blocker/anchor");
        return row;
    }
    QString folder;
    row.failure = returningBlockerProfile(context, folder);
    if (!row.failure.isEmpty())
        return row;
    const QStringList anchor{anchorFolder + QStringLiteral("/load.mjs"), QStringLiteral("--stored"),
                             QDir(context.workFolder).filePath(QStringLiteral("anchor-engine.bin")), QStringLiteral("--lists"),
                             easyListFolder + QStringLiteral("/easylist.txt"), easyListFolder + QStringLiteral("/easyprivacy.txt")};
    QList<double> best;
    alternate(context.runs,
        [&](bool counted) {
            const ChildRun run = spawnAndWait(context.self, {QStringLiteral("--child"), QStringLiteral("blocker-stored-load"), folder}, true);
            bool ok = false;
            const double ms = QString::fromLatin1(run.output).trimmed().toDouble(&ok);
            if (run.exitCode != 0 || !ok)
                row.failure = QStringLiteral("the stored rules did not load (exit %1)").arg(run.exitCode);
            else if (counted)
                row.oursMs << ms;
        },
        [&](bool counted) {
            const QJsonObject result = QJsonDocument::fromJson(spawnAndWait(node, anchor, true).output).object();
            if (counted && result.contains(QLatin1String("load_ms"))) {
                row.anchorMs << result.value(QLatin1String("load_ms")).toDouble();
                best << result.value(QLatin1String("best_ms")).toDouble();
            }
        });
    if (row.failure.isEmpty() && (row.oursMs.isEmpty() || row.anchorMs.isEmpty()))
        row.failure = QStringLiteral("no measured run");
    if (row.failure.isEmpty()) {
        row.notes << QStringLiteral("ours in a fresh process; anchor best %1 ms").arg(*std::min_element(best.begin(), best.end()), 0, 'f', 1);
    }
    return row;
}

} // namespace pelko::bench
