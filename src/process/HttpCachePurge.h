#pragma once

#include <functional>

namespace pelko {

// Removes, once per user account, what an HTTP cache of the program may hold from before
// credentials were kept out of it. `alreadyPurged` reads and `markPurged` stores the
// setting "httpCachePurgedForCredentials". File failures are ignored; the flag is always set.
void purgeHttpCacheOnce(const std::function<bool()> &alreadyPurged, const std::function<void()> &markPurged);

} // namespace pelko
