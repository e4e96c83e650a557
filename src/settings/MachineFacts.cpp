#include "settings/MachineFacts.h"

#include <QThread>

#include <algorithm>

namespace pelko {

int defaultWhisperThreads(std::optional<int> performanceCores, int activeProcessors)
{
    if (performanceCores && *performanceCores > 0)
        return *performanceCores;
    return std::clamp(activeProcessors - 2, 1, 8);
}

int defaultWhisperThreads()
{
    // Linux reports no performance-core level, so the processor count decides.
    return defaultWhisperThreads(std::nullopt, QThread::idealThreadCount());
}

} // namespace pelko
