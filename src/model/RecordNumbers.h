#pragma once

#include "common/RecordJson.h"

#include <QString>

#include <cmath>

namespace pelko {

// A number bound for a stored record. Qt writes a non-finite double as null, which would
// read back as a different value, so encoding fails instead.
inline double finiteRecordNumber(double value, const char *key)
{
    if (!std::isfinite(value))
        throw RecordJsonError(QStringLiteral("记录中含有无效的数字，无法保存"), QStringLiteral("encode"),
                              QStringLiteral("%1 is not finite").arg(QLatin1String(key)));
    return value;
}

} // namespace pelko
