/*
 * Computes the cells of an endless grid that slides left and up beneath a canvas. driftTime()
 * turns the clock into a distance, and cells() finds the rows and columns which that distance
 * brings into view. Nothing is kept between calls, so equal arguments give equal cells.
 */
#include "BackdropField.h"

#include <cmath>

namespace pelko::BackdropField {

namespace {

// Negative odd rows leave −1, so a test for 1 would miss them.
bool isOdd(int row) { return row % 2 != 0; }

double rowOffset(int row, double t) { return isOdd(row) ? t + stagger : t; }

} // namespace

double driftTime(bool reduceMotion, const QDateTime &now)
{
    if (reduceMotion)
        return 0;
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return driftSpeed * double(reference.msecsTo(now)) / 1000.0;
}

// The first half of MurmurHash3's 64-bit finaliser over the cell, in unsigned (wrapping)
// arithmetic so that negative cells hash without overflow.
std::uint64_t cellHash(int column, int row)
{
    std::uint64_t k = (std::uint64_t(std::int64_t(column)) * 73856093u) ^ (std::uint64_t(std::int64_t(row)) * 19349663u);
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return k;
}

Glyph glyphOf(int column, int row)
{
    // Column −1 in row 0 leaves −1, which becomes 5. The sum is 64-bit so that it cannot overflow.
    const std::int64_t n = (std::int64_t(column) + 4 * std::int64_t(row)) % 6;
    return Glyph(n < 0 ? n + 6 : n);
}

Cell cellAt(int column, int row, double t)
{
    const double s = verticalDrift * t;
    const double o = rowOffset(row, t);
    const std::uint64_t k = cellHash(column, row);
    // The remainder 0 to 12 less 6 gives the tilt.
    return Cell{column,
                row,
                QPointF(cellWidth * column - o + cellWidth / 2, rowHeight * row - s + rowHeight / 2),
                glyphOf(column, row),
                int((k >> 8) % 13) - 6,
                k % 7 == 0};
}

QList<Cell> cells(QSizeF size, double t)
{
    const double s = verticalDrift * t;
    const int firstRow = int(std::floor(s / rowHeight)) - 1;
    const int rows = int(std::ceil(std::max(0.0, size.height()) / rowHeight)) + 2;
    const int columns = int(std::ceil(std::max(0.0, size.width()) / cellWidth)) + 2;
    QList<Cell> result;
    result.reserve(rows * columns);
    for (int r = firstRow; r < firstRow + rows; ++r) {
        // At t = 1000, row 1 is shifted by 1078; 1078 / 156 rounds down to 6, so its first column
        // is 5.
        const int firstColumn = int(std::floor(rowOffset(r, t) / cellWidth)) - 1;
        for (int c = firstColumn; c < firstColumn + columns; ++c)
            result << cellAt(c, r, t);
    }
    return result;
}

} // namespace pelko::BackdropField
