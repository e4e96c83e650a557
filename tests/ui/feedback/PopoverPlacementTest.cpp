/*
 * Checks the arithmetic that puts a 300 × 340 form beside an anchor rectangle in a window. The
 * table feeds one parameterised test, which compares edge, origin and arrow offset exactly and
 * then checks two geometric rules on the resulting box. A last test reads the same result through
 * the variant map.
 */
#include "PopoverPlacement.h"

#include <gtest/gtest.h>

namespace pelko {
namespace {

using Edge = PopoverPlacement::Edge;

struct PlacementCase {
    const char *what;
    QRectF anchor;
    QSizeF window;
    Edge edge;
    QPointF origin;
    qreal arrowOffset;
};

class PopoverPlacementOf : public ::testing::TestWithParam<PlacementCase> {};

// The form is 300 × 340; the gap is 9 and the window margin 8.
TEST_P(PopoverPlacementOf, KeepsClearOfItsAnchorAndInsideTheWindow)
{
    const PlacementCase &c = GetParam();
    const QSizeF size(300, 340);
    const PopoverPlacement::Placement placed = PopoverPlacement::place(c.anchor, size, c.window);
    EXPECT_EQ(placed.edge, c.edge) << c.what;
    EXPECT_EQ(placed.origin, c.origin) << c.what << ": " << placed.origin.x() << "," << placed.origin.y();
    EXPECT_DOUBLE_EQ(placed.arrowOffset, c.arrowOffset) << c.what;
    const QRectF box(placed.origin, size);
    // Containment can only be asked where the form and an 8 margin on both sides fit: a window 300
    // high is less than 340 + 16, so that case skips it.
    if (box.height() + 16 <= c.window.height() && box.width() + 16 <= c.window.width())
        EXPECT_TRUE(QRectF(QPointF(8, 8), c.window - QSizeF(16, 16)).contains(box)) << c.what;
    // A form pushed up from below may cover its anchor: in the last case it starts at 12, above
    // the anchor's bottom at 168.
    if (c.edge != Edge::Below || placed.origin.y() >= c.anchor.bottom())
        EXPECT_FALSE(box.intersects(c.anchor)) << c.what;
}

// First case: the anchor's centre is 520, so x is 520 − 150 = 370, and y is 118 + 9 = 127. In the
// 960 wide window x stops at 960 − 8 − 300 = 652, and the arrow moves to 920 − 652 = 268.
INSTANTIATE_TEST_SUITE_P(Anchors, PopoverPlacementOf, ::testing::Values(
    PlacementCase{"room below: centred under the link", {500, 100, 40, 18}, {1600, 1000}, Edge::Below,
                  {370, 127}, 150},
    PlacementCase{"near the right edge: pushed in, the arrow still at the link", {880, 298, 40, 18}, {1600, 1000},
                  Edge::Below, {750, 325}, 150},
    PlacementCase{"at the window's right edge: the arrow follows the link", {900, 100, 40, 18}, {960, 900},
                  Edge::Below, {652, 127}, 268},
    PlacementCase{"no room below, room above", {500, 560, 40, 18}, {1600, 700}, Edge::Above, {370, 211}, 150},
    PlacementCase{"a plate low in a small window: beside it, on the side with room", {862, 298, 36, 18},
                  {960, 600}, Edge::Left, {553, 137}, 170},
    PlacementCase{"a link at the left of a small window: on its right", {40, 298, 36, 18}, {960, 600},
                  Edge::Right, {85, 137}, 170},
    PlacementCase{"near the top: the arrow keeps clear of the corner", {40, 10, 36, 18}, {960, 300},
                  Edge::Right, {85, 8}, 18},
    PlacementCase{"no room anywhere: below, pushed up inside the window", {300, 150, 40, 18}, {620, 360},
                  Edge::Below, {170, 12}, 150}));

TEST(PopoverPlacement, TellsQmlWhereAndOnWhichEdge)
{
    const QVariantMap placed = PopoverPlacement::placement({500, 560, 40, 18}, {300, 340}, {1600, 700});
    EXPECT_EQ(placed.value("x").toDouble(), 370);
    EXPECT_EQ(placed.value("y").toDouble(), 211);
    EXPECT_EQ(placed.value("edge").toInt(), int(Edge::Above));
    EXPECT_EQ(placed.value("arrowOffset").toDouble(), 150);
}

} // namespace
} // namespace pelko
