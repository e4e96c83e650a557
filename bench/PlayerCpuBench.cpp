// CPU time of watching a film: pelko's player window against `mpv --vo=gpu`, both drawing on
// the same X display (Xvfb) with Mesa's software OpenGL, for the same 20 s 720p lavfi film at
// 25 frames a second. pelko opens the film by its pelko: link, Space starts it, and its CPU
// time over 19 s of playing is scaled to the film's 20 s; mpv plays the film from start to end
// and is measured whole (its start and exit included). mpv refuses a software renderer
// unless `--gpu-sw` lets it.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "BenchProfile.h"
#include "library/LibraryService.h"
#include "model/MediaItemRecord.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace pelko::bench {
namespace {

constexpr int filmSeconds = 20;
// Shorter than the film, so that the measurement ends before playback does.
constexpr int measuredSeconds = 19;
// Used both as the record's title and inside the pattern that finds the window, so a character
// with a meaning in regular expressions would change the search.
const char *const filmTitle = "Bench Player Film";

// A profile in HOME whose library holds the film; returns the film's id.
QUuid seedProfile(const QString &home, const QString &film)
{
    pointProfileAt(home);
    const QString root = LibraryService::create(home + QStringLiteral("/Films.pelko"));
    MediaItemRecord record;
    // A version 5 id is computed from its name, so each run of the benchmark gets the same one.
    record.id = QUuid::createUuidV5(QUuid(), QStringLiteral("bench-player-film"));
    record.title = QString::fromUtf8(filmTitle);
    record.duration = filmSeconds;
    record.video = QStringLiteral("video.mp4");
    record.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    const QString folder = makeFilmFolder(root, record);
    // QFile::copy does not overwrite, so a video left in this folder ends the set-up with an
    // error.
    if (!QFile::copy(film, folder + QStringLiteral("/video.mp4")))
        throw std::runtime_error("cannot place the bench film");
    writeFilmRecord(folder, record);
    markReturningUser(root);
    return record.id;
}

// A fingerprint of the window's current picture. Raw video carries no timestamps or headers, so
// equal pictures give equal hashes; the caller only compares two of them.
QByteArray windowShot(const QString &window)
{
    return QCryptographicHash::hash(runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
        QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-window_id"), window, QStringLiteral("-i"),
        QString::fromLocal8Bit(qgetenv("DISPLAY")), QStringLiteral("-frames:v"), QStringLiteral("1"),
        QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")}), QCryptographicHash::Sha1);
}

// One run of pelko: CPU milliseconds of 20 s of playing, or a failure.
double measurePelko(const QString &pelko, const QUuid &film, QString &failure)
{
    // Starts the player, finds its window, presses Space and reads the CPU time at both ends of
    // the measured stretch. An exception becomes `failure`, and the player is still stopped below,
    // so it cannot run on into the next measurement.
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(pelko, {QStringLiteral("pelko://open?id=") + film.toString(QUuid::WithoutBraces)});
    double spent = 0;
    try {
        // With --sync xdotool waits until a window appears, so `timeout` ends it after 60 s. The
        // anchored pattern skips windows that merely contain the title, and the first id is taken
        // if several match.
        const QString window = QString::fromLatin1(runTool(QStringLiteral("timeout"), {QStringLiteral("60"), QStringLiteral("xdotool"),
            QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
            QStringLiteral("^%1$").arg(QString::fromUtf8(filmTitle))}, 70000)).split('\n').first().trimmed();
        player.waitForFinished(3000); // the window settles; the player keeps running
        // xdotool sends the key to whichever window has the focus, so the focus must be in place
        // first.
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("space")});
        // Read after the key press, which leaves the player's start-up and the opening of the film
        // out of the result.
        const double before = runningCpuMs(player.processId());
        // waitForFinished serves as a pause that ends early if the player exits. The pauses of 3 s
        // and 16 s add up to the 19 s measured.
        player.waitForFinished(3000);
        const QByteArray early = windowShot(window);
        player.waitForFinished(measuredSeconds * 1000 - 3000);
        const QByteArray late = windowShot(window);
        // Scales to the whole film: 3800 ms spent over 19 s count as 4000 ms for 20 s.
        spent = (runningCpuMs(player.processId()) - before) * filmSeconds / measuredSeconds;
        // Equal pictures 16 s apart mean that the film did not play, and the CPU time would be
        // that of an idle window.
        if (early == late)
            failure = QStringLiteral("the player window showed no moving picture");
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    player.terminate();
    // Asks the player to quit and kills it after 10 s, then waits again so that the process is
    // reaped before returning.
    if (!player.waitForFinished(10000)) {
        player.kill();
        player.waitForFinished();
    }
    return spent;
}

} // namespace

BenchRow playerCpu(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("player CPU, 720p");
    row.target = QStringLiteral("≤ 1.5× mpv --vo=gpu");
    row.maxRatio = 1.5;
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (context.pelko.isEmpty() || mpv.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        row.failure = QStringLiteral("pelko, mpv or xdotool missing (scripts/bench installs mpv and xdotool)");
        return row;
    }
    row.failure = missingForWindows(context.pelko);
    if (!row.failure.isEmpty())
        return row;
    const QString film = context.workFolder + QStringLiteral("/player-720p.mp4");
    QUuid id;
    try {
        // The test pattern changes from frame to frame, which the comparison of the two window
        // shots depends on. -y replaces a film left by an earlier run.
        runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=1280x720:rate=25:duration=%1").arg(filmSeconds),
            QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:duration=%1").arg(filmSeconds),
            QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"), QStringLiteral("aac"), film});
        // The profile is made once and shared by all runs of pelko, which open the film by this
        // id.
        id = seedProfile(context.workFolder + QStringLiteral("/player-home"), film);
    } catch (const std::exception &error) {
        row.failure = QString::fromUtf8(error.what());
        return row;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // Chromium, on which Qt WebEngine is built, refuses to start as root with its sandbox on.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    long anchorPeakKb = 0;
    alternate(context.runs,
        [&](bool counted) {
            // Each run has its own failure text, copied only when set, so a later good run does
            // not clear an earlier failure.
            QString failure;
            const double spent = measurePelko(context.pelko, id, failure);
            if (!failure.isEmpty())
                row.failure = failure;
            if (counted)
                row.oursMs << spent;
        },
        [&](bool counted) {
            // --no-config keeps the user's mpv settings out of the comparison, and --ao=null
            // removes the need for a sound device.
            const ChildRun played = spawnAndWait(mpv, {QStringLiteral("--no-config"), QStringLiteral("--vo=gpu"), QStringLiteral("--gpu-sw"),
                QStringLiteral("--ao=null"), QStringLiteral("--really-quiet"), film});
            if (played.exitCode != 0)
                row.failure = QStringLiteral("mpv did not play the film (exit %1)").arg(played.exitCode);
            anchorPeakKb = std::max(anchorPeakKb, played.peakRssKb);
            // CPU time rather than wall time: playback is paced by the film's clock, so its wall
            // time would say little about the work done.
            if (counted)
                row.anchorMs << played.cpuMs;
        });
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
    // The size of oursMs gives the number of counted runs, without the warm-ups.
    row.notes << QStringLiteral("CPU ms for %1 s of a 1280×720 25 fps film, %2 runs each, software OpenGL")
                     .arg(filmSeconds)
                     .arg(row.oursMs.size());
    return row;
}

} // namespace pelko::bench
