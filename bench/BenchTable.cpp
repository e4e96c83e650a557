/*
 * Turns the measured times of the benchmark rows into a printed table and one overall pass or
 * fail. Each row is reduced to the medians of its two series, and their ratio is printed beside
 * the row's target. The verdict text and the returned result both rest on the same check of the
 * row, so they agree.
 */
#include "BenchTable.h"

#include "BenchProcess.h"

#include <cstdio>

namespace pelko::bench {
namespace {

QString milliseconds(double ms)
{
    return QString::number(ms, 'f', ms < 10 ? 2 : 1) + QStringLiteral(" ms");
}

// A text that fills its column still keeps a space before the next.
QByteArray cell(const QString &text, int width)
{
    // Padding counts characters before the UTF-8 conversion, so a target with "≤" still lines up.
    return (text.size() < width ? text.leftJustified(width) : text + QLatin1Char(' ')).toUtf8();
}

} // namespace

bool BenchRow::met() const
{
    if (!failure.isEmpty() || oursMs.isEmpty() || anchorMs.isEmpty() || !extraConditionsHold)
        return false;
    if (!maxRatio)
        return true;
    // The limit is inclusive: with a ratio of 0.3 and an anchor median of 10000 ms, ours passes up
    // to 3000 ms.
    return median(oursMs) <= *maxRatio * median(anchorMs);
}

bool printTable(const QList<BenchRow> &rows, int runs)
{
    std::printf("\nmedians of %d runs each, ours and anchor alternating\n\n", runs);
    const QByteArray header = cell(QStringLiteral("benchmark"), 24) + cell(QStringLiteral("ours"), 12)
                              + cell(QStringLiteral("anchor"), 12) + cell(QStringLiteral("ratio"), 8)
                              + cell(QStringLiteral("target"), 30) + "verdict";
    std::printf("%s\n%s\n", header.constData(), QByteArray(header.size() + 8, '-').constData());
    bool allMet = true;
    // A copy, so that a failure can be filled in below without changing the caller's row.
    for (BenchRow row : rows) {
        if (row.failure.isEmpty() && (row.oursMs.isEmpty() || row.anchorMs.isEmpty()))
            row.failure = QStringLiteral("no measured run");
        QString verdict;
        QByteArray line = cell(row.name, 24);
        if (!row.failure.isEmpty()) {
            line += cell(QStringLiteral("-"), 12) + cell(QStringLiteral("-"), 12) + cell(QStringLiteral("-"), 8)
                    + cell(row.target, 30);
            verdict = QStringLiteral("NOT RUN: ") + row.failure;
        } else {
            const double ours = median(row.oursMs);
            const double anchor = median(row.anchorMs);
            line += cell(milliseconds(ours), 12) + cell(milliseconds(anchor), 12)
                    + cell(QString::number(ours / anchor, 'f', 2) + QLatin1Char('x'), 8) + cell(row.target, 30);
            // Tested before met(), which is also true for a row without a ratio whose conditions
            // hold.
            verdict = !row.maxRatio && row.extraConditionsHold ? QStringLiteral("reported")
                      : row.met()                                ? QStringLiteral("met")
                                                                 : QStringLiteral("MISSED");
        }
        if (!row.notes.isEmpty())
            verdict += QStringLiteral(" (") + row.notes.join(QStringLiteral("; ")) + QLatin1Char(')');
        // A row that did not run fails the whole table, even one without a ratio.
        if (row.maxRatio || !row.extraConditionsHold || !row.failure.isEmpty())
            allMet = allMet && row.met();
        std::printf("%s%s\n", line.constData(), verdict.toUtf8().constData());
    }
    std::fflush(stdout);
    return allMet;
}

} // namespace pelko::bench
