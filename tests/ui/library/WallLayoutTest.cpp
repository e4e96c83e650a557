/*
 * Checks two width calculations of the library page: how the film wall divides its width into
 * columns of cards, and how wide the link field may be. Both are pure functions of the available
 * width, so tables of numbers cover them without a window.
 */
#include "LibraryPageModel.h"
#include "WallLayout.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

struct LayoutCase {
    double width;
    int columns;
    double cardWidth;
};
class WallColumns : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WallColumns, FitAsManyAsTheMinimumAllowsNoneWiderThanTheMaximum)
{
    const WallLayout layout = WallLayout::forWidth(GetParam().width);
    EXPECT_EQ(layout.columns, GetParam().columns) << GetParam().width;
    EXPECT_NEAR(layout.cardWidth, GetParam().cardWidth, 1e-6) << GetParam().width;
    EXPECT_NEAR(layout.coverHeight, layout.cardWidth * 9 / 16, 1e-9);
    // The columns are centred: equal room left and right.
    const double used = layout.columns * layout.cardWidth + (layout.columns - 1) * WallLayout::columnGap;
    // The side margins never fall below 40 each, hence the 80. At width 500 the capped card uses
    // 340 and leaves 80 on either side.
    EXPECT_NEAR(layout.leftInset * 2 + used, std::max(GetParam().width, used + 80), 1e-6) << GetParam().width;
}

// Width 568 is 80 of margin, two cards of 230 and a gap of 28. At 1380, five columns share 1300
// less four gaps: 1188 / 5 = 237.6.
INSTANTIATE_TEST_SUITE_P(Widths, WallColumns, ::testing::Values(
    LayoutCase{310, 1, 230},          // exactly one minimum column
    LayoutCase{400, 1, 320},
    LayoutCase{500, 1, 340},          // one column, capped
    LayoutCase{568, 2, 230},          // two minimum columns and a gap
    LayoutCase{960 - 220, 2, 316},    // a 960-wide window beside the sidebar
    LayoutCase{1600 - 220, 5, 237.6}, // a 1600-wide window beside the sidebar
    LayoutCase{3000, 11, 240}));

TEST(WallColumns, ANarrowWallShrinksItsOneCard)
{
    // After the margins 120 remain, below the usual minimum of 230, so the card shrinks rather
    // than overflow.
    const WallLayout layout = WallLayout::forWidth(200);
    EXPECT_EQ(layout.columns, 1);
    EXPECT_NEAR(layout.cardWidth, 120, 1e-9);
    EXPECT_GT(WallLayout::forWidth(0).cardWidth, 0);
}

} // namespace

namespace {

struct LinkFieldCase {
    double pageWidth;
    double reservedRight;
    double width;
};

TEST(LinkField, CentredAtMost720AndClearOfTheCornerControl)
{
    // Because the field is centred, room reserved on the right is taken from both sides, with 12
    // more as a gap: 116 costs 2 * 128. A reserve of 20 needs just 32, so the 40 margin still
    // decides. Width 60 would go negative and gives 0.
    for (const LinkFieldCase &c : {LinkFieldCase{1380, 0, 720}, LinkFieldCase{740, 0, 660},
                                   LinkFieldCase{740, 116, 740 - 2 * 128}, LinkFieldCase{1380, 116, 720},
                                   LinkFieldCase{740, 20, 660}, LinkFieldCase{60, 0, 0}})
        EXPECT_DOUBLE_EQ(LibraryPageModel::linkFieldWidth(c.pageWidth, c.reservedRight), c.width)
            << c.pageWidth << " " << c.reservedRight;
}

} // namespace
