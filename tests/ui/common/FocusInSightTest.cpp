#include "FocusInSight.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// A view 200 high over content 1000 high, scrolled to `contentY`; the item spans [top, bottom].
struct ScrollCase {
    const char *name;
    qreal contentY;
    qreal top;
    qreal bottom;
    qreal expected;
};

class FocusInSightScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(FocusInSightScroll, MovesTheLeastThatShowsTheItemWhole)
{
    const ScrollCase &c = GetParam();
    EXPECT_DOUBLE_EQ(FocusInSight::contentYShowing(c.contentY, 200, 1000, c.top, c.bottom, 12), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(View, FocusInSightScroll, ::testing::Values(
    ScrollCase{"InSightStays", 100, 150, 180, 100},
    ScrollCase{"BelowTheFoldScrollsDownToItsBottom", 0, 300, 330, 142},
    ScrollCase{"AboveScrollsUpToItsTop", 500, 300, 330, 288},
    ScrollCase{"TallerThanTheViewShowsItsTop", 0, 400, 700, 388},
    ScrollCase{"NearTheEndStopsAtTheEnd", 0, 960, 995, 800},
    ScrollCase{"NearTheStartStopsAtTheStart", 300, 4, 30, 0}),
    [](const ::testing::TestParamInfo<ScrollCase> &info) { return std::string(info.param.name); });

TEST(FocusInSightScroll, ContentShorterThanTheViewNeverScrolls)
{
    EXPECT_DOUBLE_EQ(FocusInSight::contentYShowing(0, 200, 150, 100, 140), 0);
}

} // namespace
