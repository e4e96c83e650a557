#pragma once

#include <QString>

namespace pelko::platform {

// The machine's name for itself as the user sees it (for feedback and diagnostics).
QString operatingSystemName();

} // namespace pelko::platform
