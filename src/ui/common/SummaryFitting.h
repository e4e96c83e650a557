#pragma once

#include <QList>
#include <QString>

class QFontMetricsF;

namespace pelko::SummaryFitting {

// One part of a one-line summary ("简体中文", "deepseek-chat", "2 位说话人").
struct Part {
    QString text;
    // 0: always whole. Parts with a lower rank give way first; within a rank the longest first.
    int rank = 0;
};

// The parts joined by `separator`, fitted into `width`: parts that may give way are shortened
// at their end ("deepseek-c…"), or left out when nothing of them would be left, rank by rank,
// until the line fits. Only when the whole parts alone are too wide is the line cut at its end.
QString fit(const QList<Part> &parts, const QFontMetricsF &metrics, double width,
            const QString &separator = QStringLiteral(" · "));

} // namespace pelko::SummaryFitting
