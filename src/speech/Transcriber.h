#pragma once

#include "common/AppError.h"
#include "async/CancelToken.h"
#include "async/Task.h"
#include "speech/TranscriptionResult.h"

#include <QString>

#include <functional>

namespace pelko {

// Overall progress 0…1; called from several threads, never on a guaranteed one.
using TranscriptionProgress = std::function<void(double)>;

// A speech engine over a film's sound. Throws WhisperError, the extraction's ProcessError,
// ProcessLaunchError (FFmpeg or the recognition helper), FileSystemError or CancelledError.
class Transcriber {
public:
    virtual ~Transcriber() = default;
    // `duration` (seconds) only scales the extraction progress.
    virtual Task<TranscriptionResult> transcribe(QString video, double duration, TranscriptionProgress progress,
                                                 CancelToken token) const = 0;
};

} // namespace pelko
