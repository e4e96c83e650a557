// A 50,000-cue bilingual SRT file read and written back by the model's codec, against
// ffmpeg copying the same file's subtitle stream.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "model/SRTCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <random>

namespace pelko::bench {
namespace {

// Builds a large two-language subtitle file, then compares two processes that read it: this
// program started again as a child, and ffmpeg doing a stream copy. srtRoundTrip writes the input
// before either side starts and passes the child the path, a sink and the expected cue count.
// srtRoundTripChild does the parsing and writing in that new process and answers only through its
// exit code. Both sides are timed as whole processes, so each pays for its own start, and both
// write to /dev/null, so the cost of storing the result stays out.
constexpr int cueCount = 50000;

const char *const englishWords[] = {"the", "we", "never", "thought", "river", "would", "come", "back", "after",
                                    "winter", "light", "she", "said", "nothing", "about", "it", "again", "and",
                                    "then", "morning", "train", "left", "without", "us", "maybe", "tomorrow"};
const char16_t *const chineseWords[] = {u"我们", u"从来", u"没想到", u"河水", u"会", u"回来", u"冬天", u"之后",
                                        u"光", u"她说", u"什么", u"也没", u"然后", u"早上", u"火车", u"开走了",
                                        u"也许", u"明天", u"再", u"一次"};

QString generatedSrt()
{
    // The C++ standard fixes the sequence of mt19937 for a given seed, so every run parses the
    // same text and times stay comparable.
    std::mt19937 random(20261221);
    // A plain remainder gives 0 to n - 1 the same way everywhere, while the standard distributions
    // may differ between libraries.
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    QList<SubtitleCue> cues;
    cues.reserve(cueCount);
    double time = 1.0;
    for (int i = 0; i < cueCount; ++i) {
        QString english;
        const int englishLength = 6 + pick(5);
        for (int w = 0; w < englishLength; ++w)
            english += (w ? QStringLiteral(" ") : QString()) + QLatin1String(englishWords[pick(std::size(englishWords))]);
        QString chinese;
        const int chineseLength = 4 + pick(3);
        for (int w = 0; w < chineseLength; ++w)
            chinese += QString::fromUtf16(chineseWords[pick(std::size(chineseWords))]);
        // Cues last from 0.8 to 3.799 seconds.
        const double length = 0.8 + pick(3000) / 1000.0;
        cues.append({i + 1, time, time + length, english + QLatin1Char('\n') + chinese});
        // The next cue starts 0 to 0.499 s after this one ends, so cues stay in time order without
        // overlap: a start of 1.0, a length of 2.3 and a gap of 0.2 put the next one at 3.5.
        time += length + pick(500) / 1000.0;
    }
    return SRTCodec::write(cues);
}

} // namespace

int srtRoundTripChild(const QStringList &arguments)
{
    const QList<SubtitleCue> cues = SRTCodec::parseFile(arguments.value(0));
    QFile out(arguments.value(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(SRTCodec::write(cues).toUtf8()) < 0)
        return 2;
    // The count is compared so that a parser that drops or splits cues can't pass as a fast one;
    // exit code 3 keeps this apart from a failed write, which gives 2.
    return cues.size() == arguments.value(2).toLongLong() ? 0 : 3;
}

BenchRow srtRoundTrip(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("SRT round trip");
    row.target = QStringLiteral("<= 0.5x ffmpeg copy");
    row.maxRatio = 0.5;
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        row.failure = QStringLiteral("ffmpeg not found");
        return row;
    }
    const QString input = context.workFolder + QStringLiteral("/big.srt");
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(generatedSrt().toUtf8()) < 0) {
        row.failure = QStringLiteral("cannot write ") + input;
        return row;
    }
    // Closing flushes the buffered bytes, so the size read next and the processes started later
    // see the whole file.
    file.close();
    row.notes << QStringLiteral("%1 cues, %2 MB").arg(cueCount).arg(QFileInfo(input).size() / 1e6, 0, 'f', 1);

    const QStringList ours = {QStringLiteral("--child"), QStringLiteral("srt-round-trip"), input,
                              QStringLiteral("/dev/null"), QString::number(cueCount)};
    const QStringList anchor = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), input,
                                QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
                                QStringLiteral("srt"), QStringLiteral("-y"), QStringLiteral("/dev/null")};
    alternate(context.runs,
        [&](bool counted) {
            const ChildRun run = spawnAndWait(context.self, ours);
            if (run.exitCode != 0)
                row.failure = QStringLiteral("our round trip failed (exit %1)").arg(run.exitCode);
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

} // namespace pelko::bench
