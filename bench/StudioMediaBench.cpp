// The timeline's media: the waveform of an hour of sound against ffmpeg decoding it to
// 8 kHz mono, and thumbnails of a film through the timeline's cache against one ffmpeg run
// per picture.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "studio/AudioPeaks.h"
#include "studio/TimelineFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <memory>

namespace pelko::bench {
namespace {

// Times two media jobs of the timeline, each against ffmpeg: reading the loudness peaks of a long
// sound, and fetching scattered thumbnails from a film. The two row functions first make their
// input with ffmpeg, then start this program again as a child for our side. The child functions do
// the real work in that new process, check the amount they got and report through the exit code.
// soundSeconds and pictureTimes tie the sides together: the peaks child is told the length it
// should find, and both thumbnail sides ask for the same times.
constexpr int soundSeconds = 3600;
constexpr int filmSeconds = 300;
constexpr int pictureCount = 40;

// The output path goes last, where ffmpeg expects it. Exit code 0 alone is not enough: the file
// must also hold something, and a missing file has size 0 and so fails too.
bool make(const QString &ffmpeg, const QStringList &arguments, const QString &output)
{
    QStringList all{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    all << arguments << output;
    return spawnAndWait(ffmpeg, all).exitCode == 0 && QFileInfo(output).size() > 0;
}

// The times asked for: spread over the film, not in order, as a scrolled timeline asks.
QList<double> pictureTimes()
{
    // The slots lie 7 s apart from 3.2 s to 276.2 s, all inside the 300 s film. The order begins
    // 3.2, 122.2, 241.2, 80.2, so neighbouring requests are far apart and reading straight ahead
    // doesn't help.
    QList<double> times;
    // 17 and 40 share no divisor: i × 17 mod 40 visits every slot once.
    for (int i = 0; i < pictureCount; ++i)
        times << 3.2 + (i * 17 % pictureCount) * 7.0;
    return times;
}

} // namespace

int studioPeaksChild(const QStringList &arguments)
{
    const std::optional<AudioPeaks> peaks = AudioPeaks::read(arguments.value(0), {});
    const qint64 expected = arguments.value(1).toLongLong() * AudioPeaks::perSecond;
    // Encoded sound seldom has exactly the length asked for, so a difference of up to one second's
    // worth of values passes. No result at all gives 3, the same as a wrong count.
    return peaks && std::abs(peaks->values.size() - expected) <= AudioPeaks::perSecond ? 0 : 3;
}

int studioThumbnailsChild(const QStringList &arguments)
{
    std::unique_ptr<TimelineFrames> frames(TimelineFrames::forFile(arguments.value(0), {}));
    const QList<double> times = pictureTimes();
    QEventLoop loop;
    int arrived = 0;
    // Set before the first request, so that no picture can arrive uncounted. The loop ends when as
    // many have arrived as there are times.
    frames->onFrame = [&](double) {
        if (++arrived == times.size())
            loop.quit();
    };
    // Spacing 0.5 s: every time is a key of its own.
    for (double t : times)
        frames->imageAtTime(t, 0.5);
    // Without this limit a picture that never arrives would keep the child, and the benchmark
    // waiting for it, running forever. After two minutes the loop exits with 1, which becomes exit
    // code 3.
    QTimer::singleShot(120000, &loop, [&loop] { loop.exit(1); });
    if (loop.exec() != 0)
        return 3;
    // Arrivals alone could include the same picture twice; comparing the stored keys with the 40
    // times shows that each one has its own entry. A shortfall gives 4.
    return frames->keys().size() == times.size() ? 0 : 4;
}

BenchRow studioPeaks(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("studio peaks, 1 h");
    row.target = QStringLiteral("<= 0.5x ffmpeg to 8 kHz");
    row.maxRatio = 0.5;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        row.failure = QStringLiteral("ffmpeg not found");
        return row;
    }
    // The left channel's tone is at full level for the first two seconds of every three and at 0.3
    // for the third; the right channel holds a steady 0.5.
    const QString sound = context.workFolder + QStringLiteral("/hour.m4a");
    // A film's usual sound: stereo AAC at 48 kHz, here speech-like bursts over a tone.
    if (!make(ffmpeg, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("aevalsrc=sin(2*PI*220*t)*(0.3+0.7*lt(mod(t\\,3)\\,2))|sin(2*PI*330*t)*0.5:s=48000:d=%1")
                           .arg(soundSeconds),
                       QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-aac_coder"), QStringLiteral("fast"),
                       QStringLiteral("-b:a"), QStringLiteral("128k")},
              sound)) {
        row.failure = QStringLiteral("cannot make the sound");
        return row;
    }
    row.notes << QStringLiteral("stereo AAC 48 kHz, %1 MB").arg(QFileInfo(sound).size() / 1e6, 0, 'f', 1);
    const QStringList ours{QStringLiteral("--child"), QStringLiteral("studio-peaks"), sound, QString::number(soundSeconds)};
    // The format has to be named because /dev/null has no extension to tell it from. Raw floats
    // need no encoder worth mentioning, so the time is mostly decoding, mixing to mono and
    // resampling.
    const QStringList anchor{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), sound,
                             QStringLiteral("-vn"), QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"),
                             QStringLiteral("8000"), QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-y"),
                             QStringLiteral("/dev/null")};
    // Runs with counted false leave their time out, but a failure in them still marks the row.
    alternate(context.runs,
        [&](bool counted) {
            const ChildRun run = spawnAndWait(context.self, ours);
            if (run.exitCode != 0)
                row.failure = QStringLiteral("our peaks failed (exit %1)").arg(run.exitCode);
            if (counted)
                row.oursMs << run.wallMs;
        },
        [&](bool counted) {
            const ChildRun run = spawnAndWait(ffmpeg, anchor);
            if (run.exitCode != 0)
                row.failure = QStringLiteral("ffmpeg failed (exit %1)").arg(run.exitCode);
            if (counted)
                row.anchorMs << run.wallMs;
        });
    return row;
}

BenchRow studioThumbnails(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("timeline thumbnails");
    row.target = QStringLiteral(">= 10x ffmpeg per frame");
    // Ten times as fast means at most a tenth of the time: if ffmpeg needs 4000 ms for all the
    // pictures, ours may take 400 ms.
    row.maxRatio = 0.1;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        row.failure = QStringLiteral("ffmpeg not found");
        return row;
    }
    const QString film = context.workFolder + QStringLiteral("/film.mp4");
    // 720p H.264 with a key frame every two seconds, as downloads usually come.
    if (!make(ffmpeg, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc2=s=1280x720:r=25:d=%1").arg(filmSeconds), QStringLiteral("-c:v"),
                       QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                       QStringLiteral("-g"), QStringLiteral("50"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")},
              film)) {
        row.failure = QStringLiteral("cannot make the film");
        return row;
    }
    row.notes << QStringLiteral("%1 pictures of a %2 s 720p film").arg(pictureCount).arg(filmSeconds);
    // Each ffmpeg run overwrites this one file, which -y allows without a question.
    const QString picture = context.workFolder + QStringLiteral("/picture.png");
    const QList<double> times = pictureTimes();
    alternate(context.runs,
        [&](bool counted) {
            // One child fetches all the pictures, so its start-up is paid once and is part of our
            // time.
            const ChildRun run = spawnAndWait(context.self, {QStringLiteral("--child"), QStringLiteral("studio-thumbnails"), film});
            if (run.exitCode != 0)
                row.failure = QStringLiteral("our thumbnails failed (exit %1)").arg(run.exitCode);
            if (counted)
                row.oursMs << run.wallMs;
        },
        [&](bool counted) {
            double total = 0;
            for (double t : times) {
                // With -ss before -i ffmpeg seeks in the input and decodes from a nearby key
                // frame, not from the film's beginning, which keeps the comparison fair for late
                // times.
                const ChildRun run = spawnAndWait(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                    QString::number(t, 'f', 3), QStringLiteral("-i"), film, QStringLiteral("-frames:v"), QStringLiteral("1"),
                    QStringLiteral("-vf"), QStringLiteral("scale=160:90:force_original_aspect_ratio=decrease"),
                    QStringLiteral("-y"), picture});
                if (run.exitCode != 0)
                    row.failure = QStringLiteral("ffmpeg failed (exit %1)").arg(run.exitCode);
                // The sum over all the times is one measurement, to match the single child run
                // that delivers the whole set.
                total += run.wallMs;
            }
            // The total is added once per round, after the last picture, so both lists hold values
            // of the same kind.
            if (counted)
                row.anchorMs << total;
        });
    return row;
}

} // namespace pelko::bench
