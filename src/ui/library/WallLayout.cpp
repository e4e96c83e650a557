/*
 * Works out the wall's grid from the available width and hands it to the views as a map. forWidth
 * settles the number of columns first, then the card's width, and derives the heights and the
 * centring inset from that. toMap adds the placeholder frames, whose size follows the card's.
 */
#include "WallLayout.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace pelko {

WallLayout WallLayout::forWidth(double width)
{
    WallLayout layout;
    const double inner = std::isfinite(width) ? std::max(width - 2 * sidePadding, 0.0) : 0.0;
    // n columns need n × 230 + (n − 1) × 28, so n is at most (inner + 28) / 258. A width of 1000
    // leaves 920 inside: 948 / 258 gives 3 columns, each (920 − 56) / 3 = 288 wide.
    layout.columns = std::max(1, int(std::floor((inner + columnGap) / (minColumn + columnGap))));
    const double share = (inner - columnGap * (layout.columns - 1)) / layout.columns;
    layout.cardWidth = std::clamp(share, 1.0, maxColumn);
    if (share < minColumn)
        layout.cardWidth = std::max(share, 1.0); // narrower than one column: the card shrinks
    layout.coverHeight = layout.cardWidth * 9 / 16;
    layout.cardHeight = layout.coverHeight + belowCover;
    const double used = layout.columns * layout.cardWidth + (layout.columns - 1) * columnGap;
    // Space is left over when the cards stop at 340. A width of 560 leaves 480 inside and one
    // column, so the spare 140 is halved and the inset becomes 40 + 70 = 110.
    layout.leftInset = sidePadding + std::max(inner - used, 0.0) / 2;
    return layout;
}

QVariantMap WallLayout::toMap() const
{
    // The dashed frames of an empty library, fading from 8 % to 2.4 %.
    // Each is a rounded rectangle of radius 4 inside the cover's bounds, as an SVG path.
    const double w = cardWidth - 0.5;
    const double h = coverHeight - 0.5;
    // Each arg call fills every occurrence of the lowest marker left, so the order matters: %1 and
    // %3 are where the corner arcs begin or end, %2 and %4 the far edges.
    const QString frame = QStringLiteral("M4.5 0.5 L%1 0.5 A4 4 0 0 1 %2 4.5 L%2 %3 A4 4 0 0 1 %1 %4 L4.5 %4 "
                                         "A4 4 0 0 1 0.5 %3 L0.5 4.5 A4 4 0 0 1 4.5 0.5 Z")
                              .arg(w - 4).arg(w).arg(h - 4).arg(h);
    QVariantList placeholders;
    for (int i = 0; i < 8; ++i)
        placeholders << QVariantMap{{"opacity", 0.08 - 0.008 * i}, {"width", cardWidth}, {"height", coverHeight},
                                    {"path", frame}};
    // The cell sizes include the gap after each card, so cells placed edge to edge keep the cards
    // apart.
    return {{"placeholders", placeholders},{"columns", columns},
            {"cardWidth", cardWidth},
            {"coverHeight", coverHeight},
            {"cardHeight", cardHeight},
            {"cellWidth", cardWidth + columnGap},
            {"cellHeight", cardHeight + rowGap},
            {"leftInset", leftInset},
            {"topPadding", topPadding},
            {"bottomPadding", bottomPadding},
            {"columnGap", columnGap},
            {"rowGap", rowGap}};
}

} // namespace pelko
