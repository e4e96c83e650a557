#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "speech/EngineRun.h"
#include "speech/Transcriber.h"

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QCoroFuture>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace pelko {

// What both transcribers share: a private work folder, FFmpeg extraction into "audio.f32"
// (progress 0–0.05), the samples in memory, the engine on a thread of its own with
// cancellation through the run's flag, and the folder removed on every way out.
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

// Runs `body` on a new thread and resumes the caller once with its value or its error.
template <typename Out>
Task<Out> runOnEngineThread(std::function<Out()> body)
{
    struct Outcome {
        std::optional<Out> value;
        std::exception_ptr error;
    };
    QPromise<Outcome> promise;
    QFuture<Outcome> future = promise.future();
    promise.start();
    std::thread([promise = std::move(promise), body = std::move(body)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(body());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        promise.addResult(std::move(outcome));
        promise.finish();
    }).detach();
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

// Extracts, loads, then runs `engine(samples, run)` on its own thread. `engineProgress`
// receives the engine's own fraction (the whisper library's), or is empty.
Task<std::vector<float>> extractSamples(const Input &input, const WorkFolder &folder);

template <typename Out>
Task<Out> run(Input input, std::function<Out(const std::vector<float> &, EngineRun &)> engine,
              std::function<void(double)> engineProgress = {})
{
    WorkFolder folder;
    Task<std::vector<float>> extraction = extractSamples(input, folder);
    auto samples = std::make_shared<const std::vector<float>>(co_await std::move(extraction));
    auto engineRun = std::make_shared<EngineRun>();
    engineRun->onProgress = std::move(engineProgress);
    CancelSource estimate;
    if (input.estimateProgress && input.progress)
        runProgressEstimate(double(samples->size()) / 16000.0, input.progress, estimate.token());
    CancelRegistration cancellation = input.token.onCancel([engineRun] { engineRun->cancel(); });
    std::function<Out()> body = [samples, engineRun, engine] { return engine(*samples, *engineRun); };
    Out out = co_await runOnEngineThread<Out>(std::move(body));
    cancellation.reset();
    co_return out;
}

} // namespace TranscriberFrame

} // namespace pelko
