// The studio's open time against the watch layout's: `pelko` launched with a link to one film
// (a lavfi film with its sound and a transcript), once with the stored mode studio and once
// with watch, on the same X display. Each run reports the time from the link's delivery to the
// frame that shows the film's first picture and, in studio mode, the studio.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "BenchProfile.h"
#include "BenchStudioFilm.h"
#include "settings/UserDefaults.h"

#include <QRegularExpression>

#include <cstdlib>
#include <unistd.h>

namespace pelko::bench {
namespace {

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
    row.failure = missingForWindows(context.pelko);
    if (!row.failure.isEmpty())
        return row;
    const QString home = context.workFolder + QStringLiteral("/studio-home");
    QUuid film;
    try {
        film = seedStudioFilm(home);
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
