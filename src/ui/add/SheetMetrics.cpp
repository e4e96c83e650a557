#include "SheetMetrics.h"

#include <algorithm>

namespace pelko {

qreal SheetMetrics::tileWidth(qreal rowWidth, int count)
{
    if (count < 1)
        return 0;
    return std::max<qreal>(0, (rowWidth - tileSpacing() * (count - 1)) / count);
}

qreal SheetMetrics::bodyHeight(qreal contentHeight, qreal windowHeight, qreal headerHeight, qreal buttonsHeight)
{
    const qreal room =
        windowHeight - 2 * windowMargin() - 2 * padding() - headerHeight - buttonsHeight - 2 * spacing();
    return std::max<qreal>(0, std::min(contentHeight, room));
}

} // namespace pelko
