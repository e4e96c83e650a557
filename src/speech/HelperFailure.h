#pragma once

#include "speech/WhisperError.h"

#include <QString>

namespace pelko::HelperFailure {

// What the recognition helper writes before a line of its library's log at the error level,
// so that the program can tell the library's errors from its warnings on standard error.
inline constexpr QLatin1String errorMark{"error: "};

// Whether a line of the helper's standard error is its library's error or a failed assertion
// (the words of an abort), the only words worth showing beside a crash.
bool isErrorLine(const QString &line);

// The failure of a helper that ended without saying why: killed by `signal` (when
// `bySignal`), or exited with status `code`; the last error line of `errorTail` follows,
// unless the signal came from outside (an ask to end, or SIGKILL).
WhisperError describe(bool bySignal, int code, const QString &errorTail);

} // namespace pelko::HelperFailure
