/*
 * Works out the frame sizes that depend on the window or the content, holding each result at 0 or
 * above.
 */
#include "SheetMetrics.h"

#include <algorithm>

namespace pelko {

qreal SheetMetrics::tileWidth(qreal rowWidth, int count)
{
    if (count < 1)
        return 0;
    // Three tiles in a row of 420: (420 - 6 * 2) / 3 = 136.
    return std::max<qreal>(0, (rowWidth - tileSpacing() * (count - 1)) / count);
}

qreal SheetMetrics::bodyHeight(qreal contentHeight, qreal windowHeight, qreal headerHeight, qreal buttonsHeight)
{
    const qreal room =
        windowHeight - 2 * windowMargin() - 2 * padding() - headerHeight - buttonsHeight - 2 * spacing();
    return std::max<qreal>(0, std::min(contentHeight, room));
}

qreal SheetMetrics::revealedContentY(qreal contentY, qreal viewHeight, qreal contentHeight, qreal itemTop,
                                     qreal itemHeight, qreal margin)
{
    const qreal top = itemTop - margin;
    const qreal bottom = itemTop + itemHeight + margin;
    qreal target = contentY;
    if (bottom > contentY + viewHeight)
        target = bottom - viewHeight;
    // Tested second, so the top overrides the scroll chosen for the bottom.
    if (top < target)
        target = top;
    // Content shorter than the view cannot scroll; the inner max keeps the upper bound from
    // falling below the lower, which clamp requires.
    return std::clamp<qreal>(target, 0, std::max<qreal>(0, contentHeight - viewHeight));
}

} // namespace pelko
