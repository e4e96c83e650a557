#pragma once

#include <QString>

namespace pelko::WhisperLibrary {

enum class Opened {
    Ready,
    Missing,      // the file does not load
    OtherVersion, // another version than the one this helper was built against
};

// Opens the whisper library at `path` once, with the library's crash handler off, checks its
// version against `buildVersion` (by whisper_version where the build's release has it, and by every
// function the engine calls being there), and sends its log, warnings and errors only, to the
// speech logging category. Nothing of the library runs before the version check passes.
Opened open(const QString &path, const QString &buildVersion);

// A function of the opened library; null before open() succeeded.
void *symbol(const char *name);

} // namespace pelko::WhisperLibrary
