/*
 * Returns Qt's readable product name for the operating system, unchanged.
 */
#include "platform/PlatformInfo.h"

#include <QSysInfo>

namespace pelko::platform {

QString operatingSystemName() { return QSysInfo::prettyProductName(); }

} // namespace pelko::platform
