#include "ScreenTabOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelko {
namespace {

struct OrderCase {
    const char *name;
    std::vector<QRectF> boxes;
    std::vector<int> order;
};

class ScreenReadingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ScreenReadingOrder, WalksRowsFromTheTopEachLeftToRight)
{
    const OrderCase &c = GetParam();
    const QList<int> order = ScreenTabOrder::readingOrder(QList<QRectF>(c.boxes.begin(), c.boxes.end()));
    EXPECT_EQ(std::vector<int>(order.begin(), order.end()), c.order) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScreenReadingOrder, ::testing::Values(
    // A toolbar built right to left, then a button row under it built out of order.
    OrderCase{"bars", {{300, 5, 30, 30}, {200, 5, 30, 30}, {100, 8, 60, 24}, {150, 60, 30, 30}, {10, 60, 30, 30}},
              {2, 1, 0, 4, 3}},
    // Controls of one row a few pixels apart in height and top still make one row.
    OrderCase{"ragged row", {{120, 14, 20, 20}, {10, 10, 28, 28}, {60, 12, 24, 24}}, {1, 2, 0}},
    // A box overlapping the row by a sliver of its height starts the next row.
    OrderCase{"next row", {{50, 0, 30, 30}, {10, 25, 30, 30}}, {0, 1}},
    // Two panels side by side: the one on the left first, though the right one starts higher.
    OrderCase{"panels", {{600, 40, 300, 600}, {0, 60, 580, 580}, {0, 700, 900, 40}}, {1, 0, 2}},
    // A big button in the middle of the picture comes before the bar at its foot.
    OrderCase{"stage", {{10, 500, 800, 30}, {380, 240, 60, 60}}, {1, 0}},
    // Equal boxes keep the order they were given in.
    OrderCase{"ties", {{0, 0, 10, 10}, {0, 0, 10, 10}, {0, 0, 10, 10}}, {0, 1, 2}},
    OrderCase{"empty", {}, {}}),
    [](const ::testing::TestParamInfo<OrderCase> &info) {
        std::string name = info.param.name;
        for (char &c : name)
            c = c == ' ' ? '_' : c;
        return name;
    });

} // namespace
} // namespace pelko
