/*
 * Runs a whisper recognition through a helper program and holds the arithmetic around it: where to
 * sample the audio for its language, how to combine those samples, where to cut long audio and
 * which library to load. transcribe checks the library path, builds the helper's arguments and
 * passes the engine as a callback to TranscriberFrame, which supplies the audio path. The other
 * functions keep no state and depend only on their arguments, apart from the library lookup, which
 * reads the environment.
 */
#include "speech/WhisperTranscriber.h"

#include "speech/RecognitionProcess.h"
#include "speech/SpeechConstants.h"
#include "speech/TranscriberFrame.h"
#include "speech/WhisperError.h"

#include <QFile>

#include <algorithm>

namespace pelko {

// The numbers are the multilingual presets of WhisperModelHeader::alignmentHeadsPreset, here
// chosen by id instead of by shape. An id such as "tiny.en" gets none.
std::optional<int> WhisperTranscriber::alignmentHeadsPreset(const QString &modelID)
{
    if (modelID == QLatin1String("tiny"))
        return 4;
    if (modelID == QLatin1String("base"))
        return 6;
    if (modelID == QLatin1String("small"))
        return 8;
    if (modelID == QLatin1String("medium"))
        return 10;
    // Compared whole, not by prefix, so that the turbo ids fall through to their own preset below.
    if (modelID == QLatin1String("large-v3") || modelID == QLatin1String("large-v3-q5_0"))
        return 13;
    if (modelID.startsWith(QLatin1String("large-v3-turbo")))
        return 14;
    return std::nullopt;
}

// Spreads the probe windows evenly, the first at 0 and the last ending with the audio. Audio no
// longer than one window gets a single probe at 0, and empty audio gets none.
QList<qint64> WhisperTranscriber::languageProbeStarts(qint64 sampleCount)
{
    constexpr qint64 window = SpeechConstants::whisperProbeWindowSamples;
    if (sampleCount <= 0)
        return {};
    if (sampleCount <= window)
        return {0};
    const qint64 c = sampleCount - window;
    // The 2 keeps neighbouring starts less than a window apart until the cap applies: for 2.5
    // windows of audio, c is 1.5 windows and k is 3, giving starts at 0, 0.75 and 1.5 windows. The
    // division below needs k to be at least 2, so the cap must not be lower.
    const qint64 k = std::min(c / window + 2, SpeechConstants::whisperMaxProbeWindows);
    QList<qint64> starts;
    for (qint64 i = 0; i < k; ++i)
        starts.append(c * i / (k - 1));
    return starts;
}

namespace {

bool isConfident(const std::vector<float> &window)
{
    return !window.empty() && *std::max_element(window.begin(), window.end()) >= SpeechConstants::whisperConfidentProbability;
}

} // namespace

// Adds up the probabilities per language index and takes the largest sum; on a tie the lower index
// wins. Windows of {0.1, 0.9} and {0.6, 0.4}, if both count, sum to {0.7, 1.3} and give 1.
std::optional<int> WhisperTranscriber::pickDetectedLanguage(const QList<std::vector<float>> &windows)
{
    QList<const std::vector<float> *> counting;
    for (const auto &window : windows)
        if (isConfident(window))
            counting.append(&window);
    // With no confident window, all of them count, so a weak guess is still returned rather than
    // none.
    if (counting.isEmpty())
        for (const auto &window : windows)
            counting.append(&window);
    if (counting.isEmpty())
        return std::nullopt;
    size_t length = 0;
    for (const auto *window : counting)
        length = std::max(length, window->size());
    // Windows that are all empty leave nothing to sum, and index 0 would otherwise pass for a
    // detected language.
    if (length == 0)
        return std::nullopt;
    std::vector<double> sums(length, 0.0);
    for (const auto *window : counting)
        for (size_t i = 0; i < window->size(); ++i)
            sums[i] += (*window)[i];
    return int(std::max_element(sums.begin(), sums.end()) - sums.begin());
}

// True as soon as two confident windows, not necessarily neighbours, have the same top index. A
// single confident window is not enough.
bool WhisperTranscriber::confidentWindowsAgree(const QList<std::vector<float>> &windows)
{
    QList<qsizetype> tops;
    for (const auto &window : windows) {
        if (!isConfident(window))
            continue;
        const qsizetype top = std::max_element(window.begin(), window.end()) - window.begin();
        if (tops.contains(top))
            return true;
        tops.append(top);
    }
    return false;
}

double WhisperTranscriber::detectionShare(qsizetype windows, qint64 sampleCount)
{
    if (windows <= 0 || sampleCount <= 0)
        return 0;
    const qint64 window = SpeechConstants::whisperProbeWindowSamples;
    // A started window counts as a whole one, and each weighs as much as two probes: 3 probes for
    // 10 windows of audio give 3 / (3 + 20), about 0.13.
    const double recognitionPasses = 2.0 * double((sampleCount + window - 1) / window);
    return double(windows) / (double(windows) + recognitionPasses);
}

// Cuts at the quietest frame near the end of each full chunk. With a chunk of 100, a search of 20
// and a frame of 10, 150 samples have candidates at 80 and 90; if the first is quieter the starts
// are 0 and 85. The list holds 0 even for empty audio, and the search span must stay shorter than
// a chunk so that each cut moves forward.
QList<qint64> WhisperTranscriber::chunkStarts(std::span<const float> samples)
{
    constexpr qint64 chunk = SpeechConstants::whisperChunkSamples;
    constexpr qint64 search = SpeechConstants::whisperCutSearchSamples;
    constexpr qint64 frame = SpeechConstants::whisperSilenceFrameSamples;
    const qint64 total = qint64(samples.size());
    QList<qint64> starts{0};
    qint64 start = 0;
    while (total - start > chunk) {
        const qint64 limit = start + chunk;
        // The hard limit stands only if no whole frame fits in the search span.
        qint64 best = limit;
        double quietest = -1;
        for (qint64 f = limit - search; f + frame <= limit; f += frame) {
            double energy = 0;
            for (qint64 i = f; i < f + frame; ++i)
                energy += double(samples[size_t(i)]) * double(samples[size_t(i)]);
            // The later of two equally quiet frames: the chunks stay as long as they may.
            if (quietest < 0 || energy <= quietest) {
                quietest = energy;
                best = f + frame / 2;
            }
        }
        starts.append(best);
        start = best;
    }
    return starts;
}

// The inner max keeps the upper bound from falling below 1, which std::clamp requires, when the
// core count is given as 0.
int WhisperTranscriber::threadCount(int requested, int cores)
{
    return std::clamp(requested, 1, std::max(1, cores));
}

QString WhisperTranscriber::defaultLibraryPath()
{
    // The environment variable takes precedence over the built-in name; set but empty, it counts
    // as unset.
    const QByteArray configured = qgetenv(SpeechConstants::whisperLibraryVariable());
    if (!configured.isEmpty())
        return QFile::decodeName(configured);
#ifdef PELKO_WHISPER_LIBRARY_NAME
    return QStringLiteral(PELKO_WHISPER_LIBRARY_NAME);
#else
    return QString();
#endif
}

// Tells only that a library path is configured, not that the library exists or loads.
bool WhisperTranscriber::engineAvailable()
{
    return !defaultLibraryPath().isEmpty();
}

Task<TranscriptionResult> WhisperTranscriber::transcribe(QString video, double duration, TranscriptionProgress progress,
                                                         CancelToken token) const
{
    // Copied before the first suspension: the transcriber may be gone afterwards.
    const QString library = libraryPath;
    QStringList arguments{QStringLiteral("whisper"), QStringLiteral("--model"), model, QStringLiteral("--library"), library,
                          QStringLiteral("--language"), language, QStringLiteral("--threads"), QString::number(threads)};
    if (smartLineBreaks)
        arguments.append(QStringLiteral("--smart"));
    const QString helper = helperPath;
    TranscriberFrame::Input frame{ffmpeg, std::move(video), duration, progress, std::move(token), false};
    if (library.isEmpty())
        throw WhisperError::whisperUnavailable();
    if (RecognitionProcess::isRefusedLibrary(library))
        throw WhisperError::libraryVersionMismatch();
    // Recognition fills the range from 0.05 to 1, so half done is reported as 0.525.
    std::function<void(double)> onProgress = [progress](double fraction) {
        if (progress)
            progress(0.05 + 0.95 * fraction);
    };
    // Captures copies and not `this`, since the callback runs after the coroutine may have
    // outlived the transcriber. The audio path is appended only here, as it is not known before
    // the call.
    std::function<Task<RecognitionOutput>(const QString &, CancelToken)> engine =
        [helper, arguments, onProgress](const QString &audio, CancelToken token) {
            return RecognitionProcess::run(helper, arguments + QStringList{QStringLiteral("--samples"), audio}, onProgress,
                                           std::move(token));
        };
    RecognitionOutput output = co_await TranscriberFrame::run<RecognitionOutput>(std::move(frame), std::move(engine));
    co_return TranscriptionResult{std::move(output.cues), std::move(output.language), std::nullopt};
}

} // namespace pelko
