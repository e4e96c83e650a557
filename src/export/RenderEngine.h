#pragma once

#include "async/AsyncSemaphore.h"
#include "async/CancelToken.h"
#include "async/Task.h"
#include "export/ExportRequest.h"
#include "export/FFmpegClient.h"
#include "export/RenderArguments.h"
#include "export/RenderPlan.h"
#include "export/SourceProbe.h"
#include "export/SpeakerFollowing.h"
#include "export/WatermarkLabel.h"
#include "model/ComposedCue.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pelko {

// One render as the pipeline's render step hands it over.
struct RenderInput {
    ExportRequest request;
    QString sourcePath;          // the film's video file
    QString ffmpegPath;          // from the tool manager
    QList<ComposedCue> cues;     // the selection composed, not yet arranged or cut
    double storedDuration = 0;   // the film's stored length, when the probe finds none
    std::optional<SourceFacts> facts; // probed by the engine when absent
};

struct RenderResult {
    QString outputPath;
    QString encoderName;                  // "libx264" or "h264_vaapi"
    std::optional<QString> sidecarPath;   // written beside the output
    std::optional<QString> sidecarError;  // the sidecar could not be written; the video stands
};

struct RenderHooks {
    // The pipeline's render gate; taken after the preparation, held while FFmpeg runs.
    std::shared_ptr<AsyncSemaphore> gate;
    // Called once the work files are ready, right before the wait for the gate.
    std::function<void()> onQueued;
    // Called once the gate is taken, right before FFmpeg starts.
    std::function<void()> onStarted;
    // Upper-body detection for speaker following; the OpenCV cascade when empty.
    PersonDetectorFactory makeDetector;
};

// The pure part of a render: what its work files and its command line are, from the request,
// the source facts and whether "follow.cmd" was written.
struct RenderLayout {
    QList<ComposedCue> cues;       // arranged, cut to the range and shifted to start at 0
    RenderPlan plan;
    std::optional<WatermarkGeometry> watermark;
    double watermarkShortSide = 0; // the reference length the watermark image is drawn for
    std::optional<PixelSize> assCanvas;
    // The request's style, its subtitle block raised clear of a burned-in watermark: both sit at
    // the picture's foot, and a long line would run into the watermark.
    SubtitleStyle style;
    double progressDuration = 0;   // what progress is measured against

    static RenderLayout make(const RenderInput &input, const SourceFacts &facts, bool followFileWritten);
};

// Turns an export request into an MP4 (and a sidecar SRT) with FFmpeg. The work files live in
// a private temporary folder that is removed in every outcome; the video is written under a
// temporary name beside the output and takes its name only on success, so a failed or
// cancelled render leaves no partial file and keeps an earlier file of that name.
class RenderEngine {
public:
    static inline const QString subtitlesFileName = QStringLiteral("subtitles.ass");
    static inline const QString watermarkFileName = QStringLiteral("watermark.png");

    // Throws ExportError, FileSystemError, ProcessError or CancelledError. `progress` is called
    // on the calling thread with fractions 0…1.
    static Task<RenderResult> render(RenderInput input, ProgressCallback progress, CancelToken token,
                                     RenderHooks hooks = {});

    // The caller's arguments of FFmpeg for this render, without running anything: speaker
    // following is assumed to write its file whenever it can act.
    static QStringList plannedArguments(const RenderInput &input, const SourceFacts &facts,
                                        const EncoderChoice &encoder);

    // The checks made before anything is prepared: the source exists, the output is set and
    // is not the source, the range is finite and ordered. Throws ExportError.
    static void validate(const RenderInput &input);
    // Refuses a range that covers less than one frame of the source.
    static void validateLength(const RenderInput &input, const SourceFacts &facts);
    // The same file by canonical path or by device and inode.
    static bool isSameFile(const QString &a, const QString &b);
    // The output's name with "srt" as extension, in the output's folder.
    static QString sidecarPath(const QString &outputPath);
    // Where the request's sidecar goes: its own `sidecar` when set, else beside the output.
    static QString sidecarPath(const ExportRequest &request);
};

} // namespace pelko
