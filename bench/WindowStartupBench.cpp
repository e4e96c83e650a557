// From launch to the first frame of the library window, `pelko` against a bare Qt Quick program
// that shows one ApplicationWindow with a menu bar, both on the same X display (Xvfb). The main
// line is a returning user's start (onboarding done, a library of a few films open); a second
// line reports the first start of a fresh profile, whose window shows the onboarding.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "BenchProfile.h"
#include "library/LibraryService.h"
#include "model/MediaItemRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace pelko::bench {
namespace {

constexpr int returningFilmCount = 4;

void runFfmpeg(const QStringList &arguments)
{
    runTool(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
}

// A returning user's profile in HOME: settings that say the onboarding is done and name a
// library of a few real films (short ffmpeg videos with their covers).
void seedReturningProfile(const QString &home)
{
    pointProfileAt(home);
    const QString root = LibraryService::create(home + QStringLiteral("/Films.pelko"));
    const QDateTime base(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    const char *const titles[] = {"Harbour Lights", "北方来信", "Quiet Station", "玻璃之夏"};
    for (int i = 0; i < returningFilmCount; ++i) {
        MediaItemRecord record;
        record.id = QUuid::createUuidV5(QUuid(), QStringLiteral("bench-film-%1").arg(i));
        record.title = QString::fromUtf8(titles[i]);
        record.duration = 2;
        record.video = QStringLiteral("video.mp4");
        record.cover = QStringLiteral("cover.jpg");
        record.createdAt = base.addSecs(i * 3600);
        const QString folder = makeFilmFolder(root, record);
        runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=320x180:rate=25:duration=2"), QStringLiteral("-pix_fmt"),
                   QStringLiteral("yuv420p"), folder + QStringLiteral("/video.mp4")});
        runFfmpeg({QStringLiteral("-i"), folder + QStringLiteral("/video.mp4"), QStringLiteral("-frames:v"),
                   QStringLiteral("1"), folder + QStringLiteral("/cover.jpg")});
        writeFilmRecord(folder, record);
    }
    markReturningUser(root);
}

// Both draw on the display with OpenGL; pelko reports its first frame and ends. `prepare`
// points the profile at the home of one run of pelko.
BenchRow measureAgainstBare(const BenchContext &context, BenchRow row, const std::function<void()> &prepare)
{
    const QString bare = QFileInfo(context.self).absolutePath() + QStringLiteral("/pelko_bench_bare_window");
    row.failure = missingForWindows(context.pelko);
    if (row.failure.isEmpty() && !QFileInfo(bare).isExecutable())
        row.failure = QStringLiteral("the bare window program not built");
    if (!row.failure.isEmpty())
        return row;
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("PELKO_STARTUP_PROBE", "1", 1);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    alternate(context.runs,
        [&](bool counted) {
            prepare();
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
    return row;
}

} // namespace

BenchRow windowStartup(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("returning user");
    row.target = QStringLiteral("≤ 1.3× bare window");
    row.maxRatio = 1.3;
    // One profile for every run, made before them; the uncounted warm-up opens its library once.
    const QString home = context.workFolder + QStringLiteral("/returning-home");
    try {
        seedReturningProfile(home);
    } catch (const std::exception &error) {
        row.failure = QString::fromUtf8(error.what());
        return row;
    }
    row = measureAgainstBare(context, row, [&] { pointProfileAt(home); });
    row.notes << QStringLiteral("%1 runs each, returning user (%2 films), first frame of a 1280×800 window")
                     .arg(row.oursMs.size())
                     .arg(returningFilmCount);
    return row;
}

int returningProfileChild(const QStringList &arguments)
{
    if (arguments.size() != 1)
        return 2;
    seedReturningProfile(arguments.first());
    return 0;
}

BenchRow windowFirstStart(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("window first start");
    row.target = QStringLiteral("report only");
    // A fresh profile each time: the window opens on the onboarding.
    std::unique_ptr<QTemporaryDir> home;
    row = measureAgainstBare(context, row, [&] {
        home = std::make_unique<QTemporaryDir>(context.workFolder + QStringLiteral("/home-XXXXXX"));
        pointProfileAt(home->path());
    });
    row.notes << QStringLiteral("%1 runs each, fresh profile (onboarding), first frame of a 1280×800 window")
                     .arg(row.oursMs.size());
    return row;
}

} // namespace pelko::bench
