#pragma once

#include <QString>

namespace pelko {

// Where one of the program's own modules (libpelko_*.so, opened at first use) lies: beside an
// installed program at `installedFromProgram` (relative to the program's folder), else where
// this build put it. Empty when neither exists.
QString programModulePath(const char *installedFromProgram, const char *built);

} // namespace pelko
