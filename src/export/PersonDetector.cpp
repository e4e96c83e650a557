/*
 * Finds the box with the largest area in one pass and returns its x plus half its width; an empty
 * list gives nothing.
 */
#include "export/PersonDetector.h"

namespace pelko {

std::optional<double> personCenter(const QList<PersonBox> &boxes)
{
    const PersonBox *largest = nullptr;
    for (const PersonBox &box : boxes)
        if (!largest || box.width * box.height > largest->width * largest->height)
            largest = &box;
    if (!largest || !(largest->confidence > 0.3))
        return std::nullopt;
    return largest->x + largest->width / 2;
}

} // namespace pelko
