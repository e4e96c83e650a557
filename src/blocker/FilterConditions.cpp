#include "blocker/FilterConditions.h"

#include <algorithm>

namespace pelko::FilterListConverter {
namespace {

// White space other than line breaks: the tab and the Unicode space separators.
bool isInlineSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QStringView trimmedInline(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isInlineSpace(text[begin]))
        ++begin;
    while (end > begin && isInlineSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool termHolds(QStringView term)
{
    term = trimmedInline(term);
    const bool negated = term.startsWith(QLatin1Char('!'));
    if (negated)
        term = term.sliced(1);
    return activeConditions().contains(term.toString()) != negated;
}

} // namespace

const QSet<QString> &activeConditions()
{
    static const QSet<QString> tokens{QStringLiteral("env_safari"), QStringLiteral("env_mv3"), QStringLiteral("ext_ubol")};
    return tokens;
}

bool conditionHolds(QStringView condition)
{
    for (const QStringView alternative : condition.split(u"||")) {
        const QList<QStringView> terms = alternative.split(u"&&");
        if (std::all_of(terms.begin(), terms.end(), termHolds))
            return true;
    }
    return false;
}

QList<QStringView> resolveConditionalBlocks(const QList<QStringView> &lines)
{
    QList<QStringView> kept;
    kept.reserve(lines.size());
    QList<bool> stack;
    qsizetype falseEntries = 0;
    for (const QStringView line : lines) {
        const QStringView test = trimmedInline(line);
        if (test.startsWith(QLatin1String("!#if "))) {
            const bool holds = conditionHolds(test.sliced(5));
            stack << holds;
            falseEntries += holds ? 0 : 1;
            continue;
        }
        if (test.startsWith(QLatin1String("!#else")) && !stack.isEmpty()) {
            stack.last() = !stack.last();
            falseEntries += stack.last() ? -1 : 1;
            continue;
        }
        if (test.startsWith(QLatin1String("!#endif"))) {
            if (!stack.isEmpty()) {
                falseEntries -= stack.last() ? 0 : 1;
                stack.removeLast();
            }
            continue;
        }
        if (falseEntries == 0)
            kept << line;
    }
    return kept;
}

} // namespace pelko::FilterListConverter
