#pragma once

#include <QString>

#include <optional>

namespace pelko::HexColor {

// "#RRGGBB" or "RRGGBB" (either case) → 0xRRGGBB; absent for anything else. Only one leading
// "#" is dropped.
std::optional<quint32> rgb(const QString &text);

} // namespace pelko::HexColor
