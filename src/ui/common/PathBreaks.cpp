/*
 * Copies the text in one forward pass: prose goes over unchanged until opensPath finds a start,
 * then a run up to endsPath is copied with marks between its characters.
 */
#include "PathBreaks.h"

namespace pelko::PathBreaks {
namespace {

const QChar zeroWidthSpace(0x200B);
const QChar wordJoiner(0x2060);
const QChar noBreakSpace(0x00A0);

bool opensPath(const QString &text, qsizetype at)
{
    // A "~" counts only with a "/" right after it, so "~5" stays prose.
    const bool slash = text[at] == QLatin1Char('/') ||
                       (text[at] == QLatin1Char('~') && at + 1 < text.size() && text[at + 1] == QLatin1Char('/'));
    if (!slash)
        return false;
    if (at == 0)
        return true;
    const QChar before = text[at - 1];
    return before.isSpace() || QStringView(u"：:「『（“\"'").contains(before);
}

bool endsPath(QChar c)
{
    return c == QLatin1Char('\n') || QStringView(u"」』（）”，。；").contains(c);
}

} // namespace

QString breakableAtSeparators(const QString &text)
{
    QString result;
    // A path of n characters gains n - 1 marks, so twice the length is enough.
    result.reserve(text.size() * 2);
    qsizetype i = 0;
    while (i < text.size()) {
        if (!opensPath(text, i)) {
            result += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !endsPath(text[end]))
            ++end;
        // The line breaker lets a line end after a space whatever follows it: a space of a
        // name becomes one that glues.
        for (qsizetype k = i; k < end; ++k) {
            // "~/a b" becomes "~", joiner, "/", zero-width space, "a", joiner, no-break space,
            // joiner, "b".
            result += text[k] == QLatin1Char(' ') ? noBreakSpace : text[k];
            if (k + 1 == end)
                break;
            result += text[k] == QLatin1Char('/') ? zeroWidthSpace : wordJoiner;
        }
        i = end;
    }
    return result;
}

} // namespace pelko::PathBreaks
