#pragma once

#include <QString>

namespace pelko::WhisperLibrary {

enum class Opened {
    Ready,
    Missing,      // the file does not load
    OtherVersion, // another version than the one this helper was built against
};

// Opens the whisper library once, with the library's crash handler off, checks its version
// against `buildVersion`, and sends its log, warnings and errors only, to the speech logging
// category. Nothing of the library runs before the version check passes but what loading runs.
//
// `library` is a path, or a run-time name that the loader looks up; when that finds nothing or
// another release, an installed helper's own copy (PELKO_WHISPER_INSTALLED_FILE) and the file
// the build saw (PELKO_WHISPER_BUILD_FILE) are tried before it refuses. A library opened by its path has
// the libraries it needs from its own folder opened first, since a library opened at run time
// does not search the program's run path and an installed whisper.cpp names no run path of its
// own.
//
// The version: by whisper_version where the build's release has it; a release from before it
// by the whisper functions it exports, which must be those of the library the build saw; in
// both cases every function the engine calls must be there.
Opened open(const QString &library, const QString &buildVersion);

// A function of the opened library; null before open() succeeded.
void *symbol(const char *name);

} // namespace pelko::WhisperLibrary
