/*
 * Measures the free room on each side of the anchor, already less the gap and the window margin,
 * and tries the sides in a fixed order. The position is centred on the anchor and then clamped to
 * the window, and the arrow's offset is worked out from the clamped position. That order lets the
 * arrow follow the anchor when the popover has been shifted.
 */
#include "PopoverPlacement.h"

#include <algorithm>

namespace pelko {

namespace {

// `start` moved so that [start, start + length] lies within [low, high]; the low end wins
// when the range is too short.
qreal clampSpan(qreal start, qreal length, qreal low, qreal high)
{
    // The outer max comes last, which is what lets the low end win: length 100 in 8 to 92 gives
    // -8, then 8.
    return std::max(low, std::min(start, high - length));
}

qreal arrowOffset(qreal anchorCentre, qreal start, qreal length)
{
    // A popover shorter than twice the clearance would cross the clamp's bounds; with length 20
    // both become 10, the middle.
    const qreal clearance = std::min(PopoverPlacement::cornerClearance(), length / 2);
    return std::clamp(anchorCentre - start, clearance, length - clearance);
}

} // namespace

PopoverPlacement::Placement PopoverPlacement::place(const QRectF &anchor, const QSizeF &size, const QSizeF &window)
{
    const qreal margin = windowMargin();
    const qreal below = window.height() - margin - (anchor.bottom() + gap());
    const qreal above = anchor.top() - gap() - margin;
    const qreal right = window.width() - margin - (anchor.right() + gap());
    const qreal left = anchor.left() - gap() - margin;

    const auto vertical = [&](Edge edge) {
        // With the anchor's centre at 20, width 200 and window width 400, x goes from -80 to 8,
        // and the arrow from 12 to its minimum of 18.
        const qreal x = clampSpan(anchor.center().x() - size.width() / 2, size.width(), margin, window.width() - margin);
        const qreal y = edge == Edge::Below ? anchor.bottom() + gap() : anchor.top() - gap() - size.height();
        return Placement{{x, y}, edge, arrowOffset(anchor.center().x(), x, size.width())};
    };
    const auto beside = [&](Edge edge) {
        const qreal y = clampSpan(anchor.center().y() - size.height() / 2, size.height(), margin, window.height() - margin);
        const qreal x = edge == Edge::Right ? anchor.right() + gap() : anchor.left() - gap() - size.width();
        return Placement{{x, y}, edge, arrowOffset(anchor.center().y(), y, size.height())};
    };

    if (size.height() <= below)
        return vertical(Edge::Below);
    if (size.height() <= above)
        return vertical(Edge::Above);
    const bool fitsRight = size.width() <= right;
    const bool fitsLeft = size.width() <= left;
    // Equal room on both sides goes to the right.
    if (fitsRight || fitsLeft)
        return beside(fitsRight && (!fitsLeft || right >= left) ? Edge::Right : Edge::Left);
    // No side has room: below, pushed up as far as the window needs.
    Placement fallback = vertical(Edge::Below);
    fallback.origin.setY(clampSpan(fallback.origin.y(), size.height(), margin, window.height() - margin));
    return fallback;
}

QVariantMap PopoverPlacement::placement(const QRectF &anchor, const QSizeF &size, const QSizeF &window)
{
    const Placement p = place(anchor, size, window);
    return {{"x", p.origin.x()}, {"y", p.origin.y()}, {"edge", int(p.edge)}, {"arrowOffset", p.arrowOffset}};
}

} // namespace pelko
