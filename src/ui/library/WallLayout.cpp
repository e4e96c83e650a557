#include "WallLayout.h"

#include <algorithm>
#include <cmath>

namespace pelko {

WallLayout WallLayout::forWidth(double width)
{
    WallLayout layout;
    const double inner = std::isfinite(width) ? std::max(width - 2 * sidePadding, 0.0) : 0.0;
    layout.columns = std::max(1, int(std::floor((inner + columnGap) / (minColumn + columnGap))));
    const double share = (inner - columnGap * (layout.columns - 1)) / layout.columns;
    layout.cardWidth = std::clamp(share, 1.0, maxColumn);
    if (share < minColumn)
        layout.cardWidth = std::max(share, 1.0); // narrower than one column: the card shrinks
    layout.coverHeight = layout.cardWidth * 9 / 16;
    layout.cardHeight = layout.coverHeight + belowCover;
    const double used = layout.columns * layout.cardWidth + (layout.columns - 1) * columnGap;
    layout.leftInset = sidePadding + std::max(inner - used, 0.0) / 2;
    return layout;
}

QVariantMap WallLayout::toMap() const
{
    return {{"columns", columns},
            {"cardWidth", cardWidth},
            {"coverHeight", coverHeight},
            {"cardHeight", cardHeight},
            {"cellWidth", cardWidth + columnGap},
            {"cellHeight", cardHeight + rowGap},
            {"leftInset", leftInset},
            {"topPadding", topPadding},
            {"bottomPadding", bottomPadding}};
}

} // namespace pelko
