#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <chrono>

namespace pelko {

// Suspends the calling coroutine of the main thread for `duration`.
// Throws CancelledError as soon as `token` is cancelled, without waiting out the time.
Task<> sleepFor(std::chrono::milliseconds duration, CancelToken token = {});

} // namespace pelko
