/*
 * Samples a stretch of video as still frames, looks for a person in each and turns the smoothed
 * positions into a crop command file. writeCommands() runs the steps in order and checks the token
 * after each long one; detectAll() does the detection on a worker.
 */
#include "export/SpeakerFollowing.h"

#include "async/MainThread.h"
#include "common/AtomicWrite.h"
#include "export/FrameSampler.h"

#include <QDir>

#include <algorithm>
#include <atomic>

namespace pelko::SpeakerFollowing {
namespace {

// Runs on a worker: one detection per frame file, checking the token between frames.
CropFollower::Detections detectAll(const QStringList &files, qsizetype count, double step, double windowShare,
                                   PersonDetector *detector, const CancelToken &token)
{
    CropFollower::Detections entries;
    for (qsizetype i = 0; i < count; ++i) {
        // The partial list is dropped; the caller tests the token again before using the result.
        if (token.isCancelled())
            return {};
        std::optional<CropFollower::Sample> entry;
        // A missing file or detector still adds an empty entry, so index i keeps standing for the
        // time i * step.
        if (detector && i < files.size()) {
            if (const auto image = FrameSampler::readPGM(files.at(i))) {
                if (const auto center = personCenter(detector->detect(*image)))
                    entry = CropFollower::Sample{double(i) * step, CropFollower::windowCenter(*center, windowShare)};
            }
        }
        entries << entry;
    }
    return entries;
}

} // namespace

double sampleStep(double duration)
{
    // A 60 s range is sampled every 0.5 s, a 600 s range every 2.5 s; beyond 120 s the number of
    // samples stays near 240.
    return std::max(duration / 240, 0.5);
}

Task<std::optional<QString>> writeCommands(FFmpegClient ffmpeg, SpeakerFollowingInput input,
                                           PersonDetectorFactory makeDetector, CancelToken token)
{
    const double duration = input.duration;
    // The negated comparisons also turn away NaN.
    if (!(duration > 0) || !std::isfinite(duration) || !(input.displayWidth > 0))
        co_return std::nullopt;
    const double step = sampleStep(duration);
    const qsizetype count = FrameSampler::frameCount(duration, step);
    const QString framesFolder = QDir(input.workFolder).filePath(QStringLiteral("frames"));

    QStringList files;
    try {
        files = co_await FrameSampler::extract(ffmpeg, input.source, input.start, duration, step, framesFolder, token);
    } catch (const CancelledError &) {
        co_return std::nullopt;
    } catch (const std::exception &) {
        // Frames that cannot be extracted count as frames without a person.
    }
    if (token.isCancelled())
        co_return std::nullopt;

    // The crop window's part of the picture width: 608 of 1920 is about 0.317.
    const double windowShare = double(input.window.width) / input.displayWidth;
    // The captures are copies, and the detector is created, used and destroyed within the worker's
    // job.
    const CropFollower::Detections entries = co_await runOnWorker([files, count, step, windowShare, makeDetector, token]() {
        const std::unique_ptr<PersonDetector> detector = makeDetector ? makeDetector() : nullptr;
        return detectAll(files, count, step, windowShare, detector.get(), token);
    });
    // Comes before the token check, so cancelling during detection still clears the frames.
    QDir(framesFolder).removeRecursively();
    if (token.isCancelled())
        co_return std::nullopt;

    const QList<CropFollower::Sample> samples = CropFollower::smooth(entries, step, input.frameCenter);
    if (samples.isEmpty())
        co_return std::nullopt;
    const QString text = CropFollower::commands(samples, duration, input.window.maxX);
    writeFileAtomically(QDir(input.workFolder).filePath(commandFileName), text.toUtf8());
    co_return commandFileName;
}

} // namespace pelko::SpeakerFollowing
