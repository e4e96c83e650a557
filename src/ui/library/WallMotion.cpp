/*
 * Reads the variable on each call; unset or non-numeric values count as 0.
 */
#include "WallMotion.h"

#include <QtGlobal>

namespace pelko {

bool WallMotion::isReduced() { return qEnvironmentVariableIntValue("PELKO_REDUCE_MOTION") == 1; }

} // namespace pelko
