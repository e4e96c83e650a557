#pragma once

#include <optional>

namespace pelko {

// The default thread count of speech recognition: the performance-core count when the system
// reports one above zero, else the active processors minus 2, limited to 1…8.
int defaultWhisperThreads();
int defaultWhisperThreads(std::optional<int> performanceCores, int activeProcessors);

} // namespace pelko
