// Where a scroll view moves to show the control that takes the keyboard focus.
#include "FocusInSight.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// The view shows position to position + extent, and the control spans start to end in the same
// coordinates. Scrollable content begins at origin, so the furthest position is origin + length -
// extent: 0 + 1000 - 300 = 700 in NeverPastTheEnd.
struct ScrollCase {
    const char *name;
    qreal position, extent, start, end, origin, length;
    qreal expected;
};

void PrintTo(const ScrollCase &c, std::ostream *os) { *os << c.name; }

class FocusInSightScroll : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(FocusInSightScroll, MovesAsLittleAsShowsTheControl)
{
    const ScrollCase &c = GetParam();
    EXPECT_DOUBLE_EQ(FocusInSight::scrolledTo(c.position, c.extent, c.start, c.end, c.origin, c.length), c.expected);
}

// A control below the view ends at its bottom edge: 500 - 300 = 200. One of 420 to 800 is 380 tall
// against 300, so the same sum would give 500 and hide its top; start wins instead.
INSTANTIATE_TEST_SUITE_P(Cases, FocusInSightScroll, ::testing::Values(
    ScrollCase{"InSightStays", 100, 300, 150, 200, 0, 1000, 100},
    ScrollCase{"BelowComesUpToTheBottomEdge", 100, 300, 450, 500, 0, 1000, 200},
    ScrollCase{"AboveComesDownToTheTopEdge", 100, 300, 40, 90, 0, 1000, 40},
    ScrollCase{"TallerThanTheViewShowsItsTop", 100, 300, 420, 800, 0, 1000, 420},
    ScrollCase{"NeverPastTheEnd", 0, 300, 960, 1010, 0, 1000, 700},
    ScrollCase{"NeverBeforeTheStart", 100, 300, -8, 30, 0, 1000, 0},
    ScrollCase{"ContentShorterThanTheViewStays", 0, 300, 250, 290, 0, 200, 0},
    ScrollCase{"AListMovedOriginCounts", 0, 300, -100, -50, -200, 1000, -100}),
    [](const ::testing::TestParamInfo<ScrollCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace pelko::test
