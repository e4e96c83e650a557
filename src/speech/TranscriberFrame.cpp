/*
 * Provides the steps around an engine run: a temporary folder that lives as long as its
 * WorkFolder, the film's sound extracted into it, and a progress estimate from elapsed time.
 * Extraction fills the first 0.05 of the progress. The estimate goes on from there and levels off
 * towards 0.95.
 */
#include "speech/TranscriberFrame.h"

#include "async/Sleep.h"
#include "platform/AppDirectories.h"
#include "speech/AudioExtraction.h"
#include "speech/WhisperError.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cmath>

namespace pelko::TranscriberFrame {

WorkFolder::WorkFolder() : m_path(AppDirectories::makeTemporaryWorkFolder()) {}

WorkFolder::~WorkFolder()
{
    AppDirectories::removeTemporaryWorkFolder(m_path);
}

double estimatedProgress(double seconds, double soundSeconds)
{
    // For 600 s of sound the scale is 50 s, so after 50 s this gives about 0.77. Below 60 s of
    // sound the scale stays at 5 s.
    return 0.05 + 0.9 * (1 - std::exp(-1.6 * seconds / std::max(soundSeconds / 12, 5.0)));
}

Task<> runProgressEstimate(double soundSeconds, TranscriptionProgress progress, CancelToken token)
{
    const auto started = std::chrono::steady_clock::now();
    // run() starts this task without awaiting it, so an exception leaving it would reach no
    // caller.
    try {
        while (!token.isCancelled()) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            progress(estimatedProgress(seconds, soundSeconds));
            co_await sleepFor(std::chrono::milliseconds(500), token);
        }
    } catch (const CancelledError &) {
        // The estimate ends with its token.
    } catch (...) {
    }
}

Task<qint64> extractSamples(const Input &input, const WorkFolder &folder)
{
    const TranscriptionProgress progress = input.progress;
    const QString audio = folder.audioPath();
    std::function<void(double)> scaled = [progress](double fraction) {
        if (progress)
            progress(0.05 * fraction);
    };
    co_await AudioExtraction::extract(input.ffmpeg, input.video, audio, input.duration, std::move(scaled), input.token);
    // Four bytes a sample; a missing file has size 0 and so counts as no audio.
    const qint64 samples = QFileInfo(audio).size() / 4;
    if (samples <= 0)
        throw WhisperError::noAudio();
    co_return samples;
}

} // namespace pelko::TranscriberFrame
