// The recognition helper's peak memory over an hour of sound against six minutes of it, with
// the vocabulary-only test model, over the real whisper library when the build has it (else
// the stand-in): the helper holds one part of the sound at a time and hands the library a few
// minutes per call, so the hour may cost at most 100 MB more.
#include "Benchmarks.h"

#include "BenchProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelko::bench {
namespace {

constexpr int sampleRate = 16000;
constexpr long boundKb = 100 * 1024;

// Speech-like sound: a tone in bursts with a pause of a fifth of a second each second.
QString writeSound(const QString &folder, int minutes)
{
    const QString path = folder + QStringLiteral("/sound-%1min.f32").arg(minutes);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    std::vector<float> second(sampleRate);
    for (int i = 0; i < sampleRate; ++i)
        second[size_t(i)] = i < sampleRate * 4 / 5 ? float(0.3 * std::sin(2 * M_PI * 220.0 * i / sampleRate)) : 0.0f;
    for (int s = 0; s < minutes * 60; ++s)
        file.write(reinterpret_cast<const char *>(second.data()), qint64(second.size() * sizeof(float)));
    return file.error() == QFile::NoError ? path : QString();
}

} // namespace

BenchRow speechMemory(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("speech helper memory");
    row.target = QStringLiteral("60 min peak <= 6 min + 100 MB");
    const QString model = QStringLiteral(PELKO_SOURCE_DIR "/../shared/speech-fixtures/for-tests-ggml-tiny.bin");
    if (!QFileInfo::exists(model)) {
        row.failure = QStringLiteral("../shared/speech-fixtures is absent");
        return row;
    }
    const QString shortSound = writeSound(context.workFolder, 6);
    const QString longSound = writeSound(context.workFolder, 60);
    if (shortSound.isEmpty() || longSound.isEmpty()) {
        row.failure = QStringLiteral("cannot write the sound files");
        return row;
    }
    auto arguments = [&](const QString &sound) {
        return QStringList{QStringLiteral("whisper"), QStringLiteral("--samples"), sound, QStringLiteral("--model"), model,
                           QStringLiteral("--library"), QStringLiteral(PELKO_BENCH_WHISPER_LIBRARY),
                           QStringLiteral("--language"), QStringLiteral("auto"), QStringLiteral("--threads"), QStringLiteral("2")};
    };
    long longPeakKb = 0;
    long shortPeakKb = 0;
    auto measure = [&](const QString &sound, const char *what, long &peakKb, QList<double> &times, bool counted) {
        const ChildRun run = spawnAndWait(QStringLiteral(PELKO_BENCH_TRANSCRIBE_HELPER), arguments(sound));
        if (run.exitCode != 0)
            row.failure = QStringLiteral("the helper failed on %1 (exit %2)").arg(QLatin1String(what)).arg(run.exitCode);
        peakKb = std::max(peakKb, run.peakRssKb);
        if (counted)
            times << run.wallMs;
    };
    // Ours: the hour; the anchor: six minutes, the same helper. The target is the peak, which
    // repeating does not move: one run each (over the real library an hour of sound takes
    // minutes).
    measure(longSound, "an hour", longPeakKb, row.oursMs, true);
    measure(shortSound, "six minutes", shortPeakKb, row.anchorMs, true);
    QFile::remove(shortSound);
    QFile::remove(longSound);
    row.extraConditionsHold = longPeakKb - shortPeakKb <= boundKb;
#ifdef PELKO_BENCH_WHISPER_REAL
    const QString library = QStringLiteral("libwhisper");
#else
    const QString library = QStringLiteral("the whisper stand-in");
#endif
    row.notes << QStringLiteral("%1: peak 6 min %2 MB, 60 min %3 MB")
                     .arg(library)
                     .arg(shortPeakKb / 1024.0, 0, 'f', 1)
                     .arg(longPeakKb / 1024.0, 0, 'f', 1);
    return row;
}

} // namespace pelko::bench
