#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "export/CropFollower.h"
#include "export/FFmpegClient.h"
#include "export/OutputFrame.h"
#include "export/PersonDetector.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pelko {

using PersonDetectorFactory = std::function<std::unique_ptr<PersonDetector>()>;

struct SpeakerFollowingInput {
    QString source;
    double start = 0;    // the range's lower bound in the source
    double duration = 0; // the range's length
    CropWindow window;
    double displayWidth = 0; // as probed, before it is made even
    double frameCenter = 0.5;
    QString workFolder;
};

// Samples the range, finds the person in every frame and writes "follow.cmd" into the work
// folder. Frames come from one FFmpeg run; detection runs on a worker thread. Returns the file
// name when samples were made; nothing when there is nothing to sample or the token was
// cancelled (then no file is written). Throws when the file cannot be written.
namespace SpeakerFollowing {

inline const QString commandFileName = QStringLiteral("follow.cmd");

// max(duration ÷ 240, 0.5)
double sampleStep(double duration);

Task<std::optional<QString>> writeCommands(FFmpegClient ffmpeg, SpeakerFollowingInput input,
                                           PersonDetectorFactory makeDetector, CancelToken token);

} // namespace SpeakerFollowing

} // namespace pelko
