#include "speech/WhisperTranscriber.h"

#include "speech/SpeechConstants.h"
#include "speech/TranscriberFrame.h"
#include "speech/WhisperError.h"

#include <algorithm>

namespace pelko {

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
    if (modelID == QLatin1String("large-v3") || modelID == QLatin1String("large-v3-q5_0"))
        return 13;
    if (modelID.startsWith(QLatin1String("large-v3-turbo")))
        return 14;
    return std::nullopt;
}

QList<qint64> WhisperTranscriber::languageProbeStarts(qint64 sampleCount)
{
    constexpr qint64 window = SpeechConstants::whisperProbeWindowSamples;
    if (sampleCount <= 0)
        return {};
    if (sampleCount <= window)
        return {0};
    const qint64 c = sampleCount - window;
    const qint64 k = std::min(c / window + 2, SpeechConstants::whisperMaxProbeWindows);
    QList<qint64> starts;
    for (qint64 i = 0; i < k; ++i)
        starts.append(c * i / (k - 1));
    return starts;
}

std::optional<int> WhisperTranscriber::pickDetectedLanguage(const QList<std::vector<float>> &windows)
{
    QList<const std::vector<float> *> counting;
    for (const auto &window : windows)
        if (!window.empty() && *std::max_element(window.begin(), window.end()) >= SpeechConstants::whisperConfidentProbability)
            counting.append(&window);
    if (counting.isEmpty())
        for (const auto &window : windows)
            counting.append(&window);
    if (counting.isEmpty())
        return std::nullopt;
    size_t length = 0;
    for (const auto *window : counting)
        length = std::max(length, window->size());
    if (length == 0)
        return std::nullopt;
    std::vector<double> sums(length, 0.0);
    for (const auto *window : counting)
        for (size_t i = 0; i < window->size(); ++i)
            sums[i] += (*window)[i];
    return int(std::max_element(sums.begin(), sums.end()) - sums.begin());
}

bool WhisperTranscriber::engineAvailable()
{
    return WhisperEngine::isAvailable();
}

Task<TranscriptionResult> WhisperTranscriber::transcribe(QString video, double duration, TranscriptionProgress progress,
                                                         CancelToken token) const
{
    // Copied before the first suspension: the transcriber may be gone afterwards.
    const WhisperEngine::Input input{model, language, threads,
                                     smartLineBreaks ? alignmentHeadsPreset(modelID) : std::nullopt};
    TranscriberFrame::Input frame{ffmpeg, std::move(video), duration, progress, std::move(token), false};
    if (!WhisperEngine::isAvailable())
        throw WhisperError::whisperUnavailable();
    std::function<void(double)> onProgress = [progress](double fraction) {
        if (progress)
            progress(0.05 + 0.95 * fraction);
    };
    std::function<TranscriptionResult(const std::vector<float> &, EngineRun &)> engine =
        [input](const std::vector<float> &samples, EngineRun &run) { return WhisperEngine::run(samples, input, run); };
    co_return co_await TranscriberFrame::run<TranscriptionResult>(std::move(frame), std::move(engine),
                                                                  std::move(onProgress));
}

} // namespace pelko
