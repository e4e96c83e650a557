// A library of 10,000 film folders opened and rescanned to a complete film list, against
// reading every "item.json" with cat.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "async/BlockingWait.h"
#include "library/LibraryService.h"
#include "model/MediaItemRecord.h"
#include "model/SubtitleTrack.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <random>

namespace pelko::bench {
namespace {

// The parent also passes this count to the child process, so the number generated and the number
// checked for cannot drift apart.
constexpr int filmCount = 10000;
constexpr long peakLimitKb = 200 * 1024;

// Titles are drawn from these few words, so two films can share one; the id in the folder name
// keeps them apart.
const char *const titleWords[] = {"Night", "Harbour", "Letters", "from", "the", "North", "Quiet", "Station",
                                  "Summer", "of", "Glass", "River", "Notes", "Long", "Way", "Home", "Blue"};

// Takes all sixteen bytes from the caller's generator, so the same seed and order of draws give
// the same ids on every run.
QUuid seededUuid(std::mt19937 &random)
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random() & 0xff);
    // Bytes 6 and 8 carry the version and variant of a random (version 4) UUID: 0xAB in byte 6
    // becomes 0x4B, and 0xF5 in byte 8 becomes 0xB5.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(bytes);
}

} // namespace

// The library folder with its manifest and every film folder.
QString generateLibrary(const QString &parent)
{
    const QString root = LibraryService::create(parent + QStringLiteral("/bench.pelko"));
    // With a fixed seed every run measures the same library. Adding, removing or moving a draw in
    // the loop changes the values drawn after it, and so the data that earlier results were
    // measured on.
    std::mt19937 random(4101);
    const QDateTime base(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < filmCount; ++i) {
        MediaItemRecord record;
        record.id = seededUuid(random);
        // Two to five words, as the remainder is 0 to 3.
        const int words = 2 + int(random() % 4);
        for (int w = 0; w < words; ++w)
            record.title += (w ? QStringLiteral(" ") : QString()) + QLatin1String(titleWords[random() % std::size(titleWords)]);
        record.sourceURL = QStringLiteral("https://video.example/watch?v=%1").arg(random(), 8, 16, QLatin1Char('0'));
        record.uploader = QStringLiteral("Channel %1").arg(random() % 300);
        record.duration = 60 + random() % 7200;
        record.video = QStringLiteral("video.mp4");
        record.cover = QStringLiteral("cover.jpg");
        SubtitleTrack original;
        original.languageCode = QStringLiteral("en");
        original.isOriginal = true;
        original.fileName = SubtitleTrack::makeFileName(original.languageCode, std::nullopt);
        original.lineCount = 100 + random() % 1500;
        original.origin = SubtitleOrigin::Recognized;
        // Film i is created i minutes after the base time, with its tracks following 30 and 45
        // seconds later: film 90 is created at 10:30:00, its original track is dated 10:30:30 and
        // its translation 10:30:45.
        original.updatedAt = base.addSecs(i * 60 + 30);
        SubtitleTrack translated;
        translated.languageCode = QStringLiteral("zh-Hans");
        translated.variant = SubtitleTrack::makeVariant(QStringLiteral("openai"), QStringLiteral("gpt-4o-mini"));
        translated.fileName = SubtitleTrack::makeFileName(translated.languageCode, translated.variant);
        translated.lineCount = original.lineCount;
        translated.origin = SubtitleOrigin::Translated;
        translated.updatedAt = base.addSecs(i * 60 + 45);
        record.subtitles = {original, translated};
        record.playbackPosition = double(random() % 600);
        record.createdAt = base.addSecs(i * 60);

        // The first eight hex digits of the id tell apart films with equal titles, which would
        // otherwise write their records into one folder.
        const QString folder = root + QStringLiteral("/%1 [%2]").arg(record.title, record.id.toString(QUuid::WithoutBraces).left(8));
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + MediaItemRecord::fileName());
        if (!file.open(QIODevice::WriteOnly) || file.write(record.encode()) < 0)
            throw std::runtime_error("cannot write a film record");
        // The video is there, as in a real library, so every film reads as complete.
        QFile video(folder + QStringLiteral("/video.mp4"));
        // Opening for writing is enough to create the file; it stays empty.
        if (!video.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write a film video");
    }
    return root;
}

// Runs in a process of its own, so the time and peak memory measured belong to one opening. The
// reload has to be awaited before items() is counted; a count other than the expected one gives
// exit code 3.
int libraryOpenChild(const QStringList &arguments)
{
    LibraryService library;
    library.open(arguments.value(0));
    blockingWait(library.waitForReload());
    return library.items().size() == arguments.value(1).toLongLong() ? 0 : 3;
}

int libraryGenerateChild(const QStringList &arguments)
{
    std::printf("%s\n", qPrintable(generateLibrary(arguments.value(0))));
    return 0;
}

BenchRow libraryOpen(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("library open");
    row.target = QStringLiteral("<= 2x cat, peak <= 200 MB");
    row.maxRatio = 2.0;
    QString root;
    try {
        root = generateLibrary(context.workFolder);
    } catch (const std::exception &error) {
        row.failure = QString::fromLocal8Bit(error.what());
        return row;
    }
    long peakKb = 0;
    const QStringList ours = {QStringLiteral("--child"), QStringLiteral("library-open"), root,
                              QString::number(filmCount)};
    // The word after the script becomes $0 and root becomes $1, whose quotes keep a path with
    // spaces whole. Changing into the library first keeps the 10,000 expanded names short, as the
    // system limits the size of an argument list.
    const QStringList anchor = {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && cat */item.json > /dev/null"),
                                QStringLiteral("sh"), root};
    alternate(context.runs,
        [&](bool counted) {
            const ChildRun run = spawnAndWait(context.self, ours);
            if (run.exitCode != 0)
                row.failure = QStringLiteral("the library did not open to %1 films (exit %2)").arg(filmCount).arg(run.exitCode);
            // The peak covers uncounted runs too, so memory use in a warm-up can also break the
            // limit.
            peakKb = std::max(peakKb, run.peakRssKb);
            if (counted)
                row.oursMs << run.wallMs;
        },
        [&](bool counted) {
            const ChildRun run = spawnAndWait(QStringLiteral("/bin/sh"), anchor);
            if (run.exitCode != 0)
                row.failure = QStringLiteral("cat failed (exit %1)").arg(run.exitCode);
            if (counted)
                row.anchorMs << run.wallMs;
        });
    // Both sides are in KB: 204800 still passes, 204801 does not.
    row.extraConditionsHold = peakKb <= peakLimitKb;
    row.notes << QStringLiteral("%1 films, peak %2 MB").arg(filmCount).arg(peakKb / 1024.0, 0, 'f', 1);
    return row;
}

} // namespace pelko::bench
