/*
 * Shortens the parts of a line until the joined text fits a pixel width. The cuts are made in a
 * copy, and the whole line is measured again before each one, so no more is taken than the line
 * still needs. Emptied parts are skipped in joining, so a dropped part takes its separator with
 * it.
 */
#include "SummaryFitting.h"

#include <QFontMetricsF>

#include <algorithm>
#include <set>

namespace pelko::SummaryFitting {
namespace {

QString joined(const QList<Part> &parts, const QString &separator)
{
    QStringList texts;
    for (const Part &part : parts) {
        if (!part.text.isEmpty())
            texts << part.text;
    }
    return texts.join(separator);
}

} // namespace

QString fit(const QList<Part> &parts, const QFontMetricsF &metrics, double width, const QString &separator)
{
    // A pixel of slack: the view lays the text out on its own, rounding on the way.
    const double room = width - 1;
    QList<Part> fitted = parts;
    const auto tooWide = [&] { return metrics.horizontalAdvance(joined(fitted, separator)) > room; };
    if (!tooWide())
        return joined(fitted, separator);
    // The set yields each rank once, in ascending order; parts of rank 0 never enter it.
    std::set<int> ranks;
    for (const Part &part : parts) {
        if (part.rank > 0)
            ranks.insert(part.rank);
    }
    for (const int rank : ranks) {
        // Indexes are sorted, not the parts, so the line keeps its order; equally wide parts give
        // way in the order given.
        QList<qsizetype> order;
        for (qsizetype i = 0; i < fitted.size(); ++i) {
            if (fitted[i].rank == rank)
                order << i;
        }
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return metrics.horizontalAdvance(fitted[a].text) > metrics.horizontalAdvance(fitted[b].text);
        });
        for (const qsizetype i : order) {
            const double excess = metrics.horizontalAdvance(joined(fitted, separator)) - room;
            if (excess <= 0)
                break;
            // With room for 199 and a line of 230, the excess is 31, so a part 90 wide may keep
            // 59. A part narrower than the excess gets a negative width here and is dropped, and
            // the next one makes up the rest.
            const double left = metrics.horizontalAdvance(fitted[i].text) - excess;
            const QString ellipsis(QChar(0x2026));
            // Less than a character and its ellipsis would say nothing: the part goes.
            QString shortened = left > metrics.horizontalAdvance(fitted[i].text.left(1) + ellipsis)
                ? metrics.elidedText(fitted[i].text, Qt::ElideRight, left)
                : QString();
            if (shortened == ellipsis)
                shortened.clear();
            fitted[i].text = shortened;
        }
        if (!tooWide())
            return joined(fitted, separator);
    }
    return metrics.elidedText(joined(fitted, separator), Qt::ElideRight, room);
}

} // namespace pelko::SummaryFitting
