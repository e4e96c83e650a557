// The studio's open time against the watch layout's: `pelko` launched with a link to one film
// (a lavfi film with its sound and a transcript), once with the stored mode studio and once
// with watch, on the same X display. Each run reports the time from the link's delivery to the
// frame that shows the film's first picture and, in studio mode, the studio.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "BenchProfile.h"
#include "library/LibraryService.h"
#include "model/MediaItemRecord.h"
#include "model/SRTCodec.h"
#include "settings/UserDefaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace pelko::bench {
namespace {

// A profile in HOME whose library holds one film of a minute with a transcript of 30 lines.
QUuid seedProfile(const QString &home)
{
    pointProfileAt(home);
    const QString root = LibraryService::create(home + QStringLiteral("/Films.pelko"));
    MediaItemRecord record;
    record.id = QUuid::createUuidV5(QUuid(), QStringLiteral("bench-studio-film"));
    record.title = QStringLiteral("剪辑课");
    record.duration = 60;
    record.video = QStringLiteral("video.mp4");
    record.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    const QString folder = makeFilmFolder(root, record);
    runTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("testsrc2=size=1280x720:rate=25:duration=60"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=60"),
             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
             QStringLiteral("-shortest"), folder + QStringLiteral("/video.mp4")},
            120000);
    QList<SubtitleCue> cues;
    for (int i = 0; i < 30; ++i)
        cues.append({i + 1, i * 2.0, i * 2.0 + 1.8, QStringLiteral("第 %1 句台词").arg(i + 1)});
    const SubtitleTrack track{QStringLiteral("zh"), {}, true, SubtitleTrack::makeFileName(QStringLiteral("zh"), {}),
                              cues.size(), {}, {}, {}, {}, {}};
    QFile srt(folder + QLatin1Char('/') + track.fileName);
    if (!srt.open(QIODevice::WriteOnly) || srt.write(SRTCodec::write(cues).toUtf8()) < 0)
        throw std::runtime_error("cannot write the bench transcript");
    record.subtitles = {track};
    writeFilmRecord(folder, record);
    markReturningUser(root);
    return record.id;
}

// The ready time the program reports, or none.
std::optional<double> readyMs(const QByteArray &output)
{
    static const QRegularExpression line(QStringLiteral("pelko: player ready after (\\d+) ms"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    return match.hasMatch() ? std::optional<double>(match.captured(1).toDouble()) : std::nullopt;
}

} // namespace

BenchRow studioOpen(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("studio open");
    row.target = QStringLiteral("≤ 1.5× watch layout");
    row.maxRatio = 1.5;
    if (context.pelko.isEmpty() || !QFileInfo(context.pelko).isExecutable()) {
        row.failure = QStringLiteral("pelko not built");
        return row;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        row.failure = QStringLiteral("no X display (scripts/bench starts Xvfb)");
        return row;
    }
    const QString home = context.workFolder + QStringLiteral("/studio-home");
    QUuid film;
    try {
        film = seedProfile(home);
    } catch (const std::exception &error) {
        row.failure = QString::fromUtf8(error.what());
        return row;
    }
    const QString link = QStringLiteral("pelko://open?id=") + film.toString(QUuid::WithoutBraces);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("PELKO_STARTUP_PROBE", "player", 1);
    ::setenv("PELKO_AUDIO_OUTPUT", "null", 1);
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    const auto openIn = [&](const char *mode, QList<double> &times, bool counted) {
        UserDefaults(UserDefaults::standardFilePath()).setValue(QStringLiteral("playerMode"), QString::fromLatin1(mode));
        const ChildRun run = spawnAndWait(context.pelko, {link}, true);
        const std::optional<double> ms = readyMs(run.output);
        if (run.exitCode != 0 || !ms)
            row.failure = QStringLiteral("pelko did not show the film in %1 mode (exit %2)").arg(QString::fromLatin1(mode)).arg(run.exitCode);
        else if (counted)
            times << *ms;
    };
    alternate(context.runs, [&](bool counted) { openIn("studio", row.oursMs, counted); },
              [&](bool counted) { openIn("watch", row.anchorMs, counted); });
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("PELKO_STARTUP_PROBE");
    row.notes << QStringLiteral("%1 runs each, a 1280×720 film of a minute with 30 transcript lines, from the link to the ready frame")
                     .arg(row.oursMs.size());
    return row;
}

} // namespace pelko::bench
