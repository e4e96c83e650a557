/*
 * Provides one shared do-nothing recorder, built at the first call.
 */
#include "platform/UsageEvents.h"

namespace pelko {

UsageEvents &UsageEvents::none()
{
    static UsageEvents recorder;
    return recorder;
}

} // namespace pelko
