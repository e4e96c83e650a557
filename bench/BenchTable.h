#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pelko::bench {

// One line of the closing table.
struct BenchRow {
    QString name;
    QList<double> oursMs;
    QList<double> anchorMs;
    QString target;                 // as printed
    std::optional<double> maxRatio; // none: report only
    // Further conditions of the target (peak memory, requests of a cached run): each is a
    // note printed after the verdict, and any failed one misses the target.
    QStringList notes;
    bool extraConditionsHold = true;
    QString failure; // set when the benchmark could not run at all

    bool met() const;
};

// Prints the rows as a fixed-width table on standard output; returns whether every target
// with a ratio or condition holds.
bool printTable(const QList<BenchRow> &rows, int runs);

} // namespace pelko::bench
