/*
 * Names a new clip from what is said in it, falling back to a number when that gives no text.
 * Trimming comes before cutting, so stray punctuation at the ends doesn't use up the length.
 */
#include "studio/ClipTitle.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace pelko {
namespace {

bool isTrimmed(QChar c)
{
    return c.isSpace() || c.isPunct();
}

QString trimmedText(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isTrimmed(text.at(first)))
        ++first;
    while (last > first && isTrimmed(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

// The text cut after `limit` graphemes with "…", or whole when it has no more.
QString cutAfter(const QString &text, int limit)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cut = -1;
    // The cut is noted at grapheme `limit` but made only once one more is found, so exactly 18
    // stay whole and 19 become 18 plus "…".
    while (finder.toNextBoundary() >= 0) {
        if (++count == limit)
            cut = finder.position();
        else if (count > limit)
            return text.left(cut) + QStringLiteral("…");
    }
    return text;
}

} // namespace

QString defaultClipTitle(const QList<ComposedCue> &lines, double start, double end, qsizetype clipCount)
{
    for (const ComposedCue &line : lines) {
        if (start < line.end && end > line.start) {
            const QString text = trimmedText(line.primary);
            if (!text.isEmpty())
                return cutAfter(text, 18);
            // Later lines aren't tried: when the first overlapping one is only punctuation, the
            // numbered title is used.
            break;
        }
    }
    return QCoreApplication::translate("Studio", "片段 %1").arg(clipCount + 1);
}

} // namespace pelko
