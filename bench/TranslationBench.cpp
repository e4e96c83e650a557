// 1,000 cues translated through a loopback chat server that answers after a fixed delay,
// against the ideal time of the batches at the provider's concurrency; then again from the
// cache, which must send nothing.
#include "Benchmarks.h"

#include "LoopbackChatServer.h"
#include "async/BlockingWait.h"
#include "translation/ProviderRequestLimiter.h"
#include "translation/StoredTranslationCache.h"
#include "translation/SubtitleTranslator.h"

#include <QDir>

#include <chrono>
#include <cmath>
#include <random>

namespace pelko::bench {
namespace {

// Both the generator and the check of the results use this count, so a translation that drops or
// adds a cue fails the run.
constexpr int cueCount = 1000;
constexpr int delayMs = 200;
// What the settings give a custom OpenAI-compatible provider without a stored choice.
constexpr int defaultConcurrency = 3;

const char *const words[] = {"we", "crossed", "the", "bridge", "before", "dawn", "and", "nobody", "asked",
                             "why", "it", "was", "raining", "so", "hard", "that", "night", "again"};

QList<SubtitleCue> generatedCues()
{
    // The seed is fixed and the C++ standard defines mt19937's sequence, so every run translates
    // the same cues. A cue gets 4 + (0 to 7) words, that is 4 to 11.
    std::mt19937 random(7104);
    QList<SubtitleCue> cues;
    double time = 0.5;
    for (int i = 0; i < cueCount; ++i) {
        QString text;
        const int length = 4 + int(random() % 8);
        for (int w = 0; w < length; ++w)
            text += (w ? QStringLiteral(" ") : QString()) + QLatin1String(words[random() % std::size(words)]);
        // A number keeps every line distinct, so that the cache cannot answer one from another.
        text += QStringLiteral(" (%1)").arg(i);
        // Numbers start at 1. Each cue lasts 2 s and the next starts 2.5 s after it, so cues never
        // overlap: 0.5 to 2.5, then 3.0 to 5.0.
        cues.append({i + 1, time, time + 2.0, text});
        time += 2.5;
    }
    return cues;
}

// The generated cues hold only English words and a number, so a cue handed back untouched cannot
// pass the prefix test. The size is compared first, because an empty result would otherwise pass
// the loop.
bool allTranslated(const QList<SubtitleCue> &result)
{
    if (result.size() != cueCount)
        return false;
    for (const SubtitleCue &cue : result) {
        if (!cue.text.startsWith(QStringLiteral("译：")))
            return false;
    }
    return true;
}

} // namespace

BenchRow translationThroughput(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("translation throughput");
    row.target = QStringLiteral("<= 1.1x ideal, cached: 0 req");
    row.maxRatio = 1.1;
    const QList<SubtitleCue> cues = generatedCues();
    SubtitleTranslator translator;
    translator.configuration.endpoint.provider = LLMProviderID::Custom;
    translator.configuration.endpoint.model = QStringLiteral("bench-model");
    translator.configuration.targetLanguage = QStringLiteral("Simplified Chinese");
    translator.configuration.concurrency = defaultConcurrency;
    // Rounds up, so that a last, partly filled batch counts. With a batch size of 30, 1000 cues
    // would make 1029 / 30 = 34 batches; three at a time that is 12 rounds, and 12 x 200 ms gives
    // an ideal of 2400 ms.
    const int batches = (cueCount + translator.configuration.batchSize - 1) / translator.configuration.batchSize;
    const double ideal = std::ceil(double(batches) / defaultConcurrency) * delayMs;

    try {
        LoopbackChatServer server(delayMs);
        translator.configuration.endpoint.baseURL = server.baseURL();
        int cachedRequests = 0;
        int firstRequests = 0;
        int mostInFlight = 0;
        // Makes one pass more than asked for. Pass 0 is a warm-up whose time is dropped, though
        // its request counts and failures still go into the row.
        for (int i = 0; i <= context.runs; ++i) {
            // A fresh store and limiter per run, so that every first run starts cold.
            const QString folder = context.workFolder + QStringLiteral("/translations-%1").arg(i);
            QDir().mkpath(folder);
            ProviderRequestLimiter limiter;
            // The translator outlives the limiter, which ends with the pass, so the pointer has to
            // be set again before each pass translates.
            translator.limiter = &limiter;
            translator.cache = std::make_shared<StoredTranslationCache>(folder);

            server.resetCounts();
            const auto started = std::chrono::steady_clock::now();
            const QList<SubtitleCue> first = blockingWait(translator.translate(cues, std::nullopt, std::nullopt, {})).cues;
            const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            firstRequests = std::max(firstRequests, server.requestCount());
            mostInFlight = std::max(mostInFlight, server.mostInFlight());
            if (!allTranslated(first))
                row.failure = QStringLiteral("a first run left lines untranslated");

            // Cleared between the two translations, so that the count read next belongs to the
            // cached one alone.
            server.resetCounts();
            const QList<SubtitleCue> second = blockingWait(translator.translate(cues, std::nullopt, std::nullopt, {})).cues;
            // Keeps the highest count of all passes, so one request in a single cached run is
            // enough to break the condition below.
            cachedRequests = std::max(cachedRequests, server.requestCount());
            if (!allTranslated(second))
                row.failure = QStringLiteral("a cached run left lines untranslated");
            if (i > 0) {
                row.oursMs << elapsed;
                // The anchor is calculated, not measured; it is added once per counted pass to
                // pair with that pass's time.
                row.anchorMs << ideal;
            }
        }
        // Speed alone does not pass: a batch sent twice would raise the first count above the
        // number of batches.
        row.extraConditionsHold = cachedRequests == 0 && firstRequests == batches;
        row.notes << QStringLiteral("%1 batches at %2, %3 requests, %4 at once; cached run: %5 requests")
                         .arg(batches).arg(defaultConcurrency).arg(firstRequests).arg(mostInFlight).arg(cachedRequests);
    } catch (const std::exception &error) {
        row.failure = QString::fromLocal8Bit(error.what());
    }
    return row;
}

} // namespace pelko::bench
