#pragma once

#include "async/Task.h"
#include "platform/MediaProbe.h"

#include <QString>

namespace pelko {

// The probe and the cover frame as awaitable operations: the work runs on a worker thread and
// the caller resumes on its own thread. Neither touches a film or the library.
namespace MediaProbe {

// Never fails; an unreadable file gives {0, none, 0}.
Task<Result> duration(QString path);

// isPlayable on a worker thread.
Task<bool> playable(QString path);

// Writes the frame at `seconds` of the video as a JPEG cover (quality 85, at most 960×960,
// upright) through a temporary file. Throws CoverFrameError when no frame can be had and
// FileSystemError when the JPEG cannot be written.
Task<> writePosterFrame(QString videoPath, QString jpegPath, double seconds);

} // namespace MediaProbe

} // namespace pelko
