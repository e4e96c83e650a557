#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "speech/Transcriber.h"

#include <QString>

#include <functional>

namespace pelko {

// What both transcribers share: a private work folder, FFmpeg extraction into "audio.f32"
// (progress 0–0.05), the engine over that file in the recognition helper, cancelled with the
// token, and the folder removed on every way out.
namespace TranscriberFrame {

struct Input {
    QString ffmpeg;
    QString video;
    double duration = 0;
    TranscriptionProgress progress;
    CancelToken token;
    // The MOSS engine reports nothing itself: an estimate runs beside it.
    bool estimateProgress = false;
};

// Removes a folder with everything in it when destroyed; failures are ignored.
class WorkFolder {
public:
    WorkFolder(); // throws FileSystemError
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    const QString &path() const { return m_path; }
    QString audioPath() const { return m_path + QStringLiteral("/audio.f32"); }

private:
    QString m_path;
};

// 0.05 + 0.9 × (1 − e^(−1.6 t / max(D / 12, 5))) for `seconds` t of a sound of D seconds.
double estimatedProgress(double seconds, double soundSeconds);
// Reports the estimate every half second until `token` is cancelled. Catches everything.
Task<> runProgressEstimate(double soundSeconds, TranscriptionProgress progress, CancelToken token);

// Extracts the film's sound into the folder's "audio.f32"; the number of samples in it.
// Throws WhisperError when there are none.
Task<qint64> extractSamples(const Input &input, const WorkFolder &folder);

// Extracts, then runs `engine(audio file, token)`, the recognition helper over the samples.
template <typename Out>
Task<Out> run(Input input, std::function<Task<Out>(const QString &, CancelToken)> engine)
{
    WorkFolder folder;
    const qint64 samples = co_await extractSamples(input, folder);
    CancelSource estimate;
    if (input.estimateProgress && input.progress)
        runProgressEstimate(double(samples) / 16000.0, input.progress, estimate.token());
    Out out = co_await engine(folder.audioPath(), input.token);
    co_return out;
}

} // namespace TranscriberFrame

} // namespace pelko
