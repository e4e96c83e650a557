/*
 * Hands the seconds unchanged to RisoArt, which does the formatting.
 */
#include "RisoText.h"

#include "RisoArt.h"

namespace pelko {

QString RisoText::timecode(double seconds) const
{
    return RisoArt::timecode(seconds);
}

} // namespace pelko
