#pragma once

#include <QVariantMap>

namespace pelko {

// The wall's grid: as many columns as fit at 230 points or more with 28-point gaps inside
// 40 points of padding left and right, sharing the width, none wider than 340; the columns are
// centred. Rows are 30 points apart.
struct WallLayout {
    static constexpr double minColumn = 230;
    static constexpr double maxColumn = 340;
    static constexpr double columnGap = 28;
    static constexpr double rowGap = 30;
    static constexpr double sidePadding = 40;
    static constexpr double topPadding = 28;
    static constexpr double bottomPadding = 40;
    // Under the 16:9 cover: 9 points, the 16-point status row, 9 points, the 20-point title.
    static constexpr double belowCover = 9 + 16 + 9 + 20;

    int columns = 1;
    double cardWidth = minColumn;
    double coverHeight = minColumn * 9 / 16;
    double cardHeight = minColumn * 9 / 16 + belowCover;
    double leftInset = sidePadding; // of the first column, centring the grid

    static WallLayout forWidth(double width);
    QVariantMap toMap() const;
};

} // namespace pelko
