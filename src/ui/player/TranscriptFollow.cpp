/*
 * Chooses how the list moves to a new row and computes the offset: row 4 to 5 glides, 4 to 6
 * jumps.
 */
#include "TranscriptFollow.h"

#include <algorithm>

namespace pelko::TranscriptFollow {

Scroll onIndexChange(std::optional<long long> from, std::optional<long long> to, bool hovering)
{
    if (hovering || !to)
        return Scroll::None;
    if (from && (*to - *from == 1 || *from - *to == 1))
        return Scroll::Glide;
    return Scroll::Jump;
}

double contentY(double rowY, double rowHeight, double viewHeight, double contentHeight)
{
    // A row 40 high at 1000 in a 600 view gives 1000 + 20 - 210 = 810.
    const double wanted = rowY + rowHeight / 2 - anchor * viewHeight;
    return std::clamp(wanted, 0.0, std::max(0.0, contentHeight - viewHeight));
}

} // namespace pelko::TranscriptFollow
