/*
 * Checks the geometry and the look of a drifting grid of motifs. cellAt() gives one cell at a
 * drift time, cells() gives the cells for an area, and driftTime() turns the clock into that time,
 * or into 0 for a still field. Position depends on the time, while glyph, tilt and accent must
 * stay fixed for a column and row, whose hash is compared with a second calculation here.
 */
#include "BackdropField.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pelko;
using namespace pelko::BackdropField;

namespace {

struct CellCase {
    int column;
    int row;
    Glyph glyph;
    double x; // centre at t = 0
    double y;
};
class BackdropCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(BackdropCells, MotifAndPlaceFollowTheGrid)
{
    const CellCase &c = GetParam();
    const Cell cell = cellAt(c.column, c.row, 0);
    EXPECT_EQ(cell.glyph, c.glyph) << c.column << "," << c.row;
    EXPECT_EQ(cell.centre, QPointF(c.x, c.y)) << c.column << "," << c.row;
    EXPECT_GE(cell.tiltDegrees, -6);
    EXPECT_LE(cell.tiltDegrees, 6);
}

// The pitch is 156 across and 118 down, with centres half a pitch in: cell (0, 0) lies at 78, 59
// and row 1 at 59 + 118 = 177. The shift of odd rows takes 78 off x, so (1, 1) lies at 78 + 156 −
// 78 = 156.
INSTANTIATE_TEST_SUITE_P(Cells, BackdropCells, ::testing::Values(
    CellCase{0, 0, Glyph::filmFrame, 78, 59},
    CellCase{-1, 0, Glyph::translationMark, -78, 59},
    CellCase{0, 1, Glyph::downloadTray, 0, 177},       // odd rows sit half a cell to the left
    CellCase{1, 1, Glyph::translationMark, 156, 177},
    CellCase{0, -1, Glyph::subtitledScreen, 0, -59},   // −1 is odd too
    CellCase{0, -2, Glyph::downloadTray, 78, -177}));

TEST(BackdropField, AStillFieldIsTheSameEveryFrameAndStartsAtTheOrigin)
{
    EXPECT_EQ(driftTime(true, QDateTime::currentDateTimeUtc()), 0);
    const auto first = cells({1280, 800}, 0);
    EXPECT_EQ(first, cells({1280, 800}, 0));
    // 1280 / 156 rounds up to 9 columns and 800 / 118 to 7 rows. The 2 more each way start at
    // index −1, so an empty area still has 2 × 2 cells.
    ASSERT_EQ(first.size(), (9 + 2) * (7 + 2)); // 99 motifs for 1280 × 800
    EXPECT_EQ(first.first().row, -1);
    EXPECT_EQ(first.first().column, -1);
    EXPECT_EQ(cells({0, 0}, 0).size(), 4);
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    // Ten seconds after the reference give 50, so the drift time runs at 5 units a second.
    EXPECT_DOUBLE_EQ(driftTime(false, reference.addSecs(10)), 50);
}

TEST(BackdropField, DriftMovesCellsLeftAndUpWithoutChangingTheirLook)
{
    for (const auto &[c, r] : {std::pair{0, 0}, {-3, 7}, {5, -2}}) {
        const Cell before = cellAt(c, r, 100);
        const Cell after = cellAt(c, r, 101);
        EXPECT_NEAR(before.centre.x() - after.centre.x(), 1, 1e-9);
        EXPECT_NEAR(before.centre.y() - after.centre.y(), 0.35, 1e-9);
        EXPECT_EQ(before.glyph, after.glyph);
        EXPECT_EQ(before.tiltDegrees, after.tiltDegrees);
        EXPECT_EQ(before.accent, after.accent);
    }
}

TEST(BackdropField, TheHashWrapsAsUnsignedForNegativeAndExtremeCells)
{
    // Recomputed by hand in unsigned arithmetic: the product of the extremes must not be
    // undefined behaviour, and negative cells give in-range tilts.
    const auto reference = [](std::int64_t c, std::int64_t r) {
        // The conversion to unsigned 64 bits takes −1 to 2^64 − 1, and the products wrap modulo
        // 2^64 from there.
        std::uint64_t k = (std::uint64_t(c) * 73856093ull) ^ (std::uint64_t(r) * 19349663ull);
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        return k ^ (k >> 33);
    };
    const int extreme = std::numeric_limits<int>::min();
    for (const auto &[c, r] : {std::pair{0, 0}, {-1, -1}, {extreme, extreme}, {std::numeric_limits<int>::max(), -7}}) {
        EXPECT_EQ(cellHash(c, r), reference(c, r)) << c << "," << r;
        const Cell cell = cellAt(c, r, 0);
        EXPECT_GE(cell.tiltDegrees, -6);
        EXPECT_LE(cell.tiltDegrees, 6);
        EXPECT_GE(int(cell.glyph), 0);
        EXPECT_LE(int(cell.glyph), 5);
    }
    int accents = 0;
    for (int c = 0; c < 70; ++c)
        accents += cellAt(c, 3, 0).accent ? 1 : 0;
    EXPECT_GT(accents, 2); // about one in seven
    EXPECT_LT(accents, 25);
}

} // namespace
