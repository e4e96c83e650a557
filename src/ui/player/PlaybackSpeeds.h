#pragma once

#include <QList>
#include <QString>

namespace pelko {

// The seven speeds of the speed menu and the "<" ">" keys, and how a speed or rate is written.
namespace PlaybackSpeeds {

const QList<float> &all(); // 0.5 … 2, ascending

// "1.25×", "−2×" (U+2212): the same under every locale.
QString label(float rate);

// The speed `delta` places away, held at the ends; a speed not in the list counts as 1.
float step(int delta, float from);

} // namespace PlaybackSpeeds
} // namespace pelko
