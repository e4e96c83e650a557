/*
 * Decides line by line which parts of a filter list apply. Each open block has one entry on a
 * stack, and a counter holds how many entries are false, so a line passes exactly when the counter
 * is zero, without a walk over the stack. Lines must come in file order, with one
 * ConditionalBlocks object per file.
 */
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
    // For "!ext_ubol" the token is in the set and negated, so true != true gives false; an unknown
    // token is false and its negation true.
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

bool ConditionalBlocks::passes(QStringView line)
{
    const QStringView test = trimmedInline(line);
    if (test.startsWith(QLatin1String("!#if "))) {
        const bool holds = conditionHolds(test.sliced(5));
        m_stack << holds;
        m_falseEntries += holds ? 0 : 1;
        return false;
    }
    if (test.startsWith(QLatin1String("!#else")) && !m_stack.isEmpty()) {
        // Only the innermost block flips. Inside a false outer block, a false inner one takes the
        // counter from 2 to 1, so its "!#else" part stays hidden.
        m_stack.last() = !m_stack.last();
        m_falseEntries += m_stack.last() ? -1 : 1;
        return false;
    }
    if (test.startsWith(QLatin1String("!#endif"))) {
        // With no block open, the line is dropped and the counter stays at zero.
        if (!m_stack.isEmpty()) {
            m_falseEntries -= m_stack.last() ? 0 : 1;
            m_stack.removeLast();
        }
        return false;
    }
    return m_falseEntries == 0;
}

QList<QStringView> resolveConditionalBlocks(const QList<QStringView> &lines)
{
    QList<QStringView> kept;
    kept.reserve(lines.size());
    ConditionalBlocks blocks;
    for (const QStringView line : lines) {
        if (blocks.passes(line))
            kept << line;
    }
    return kept;
}

} // namespace pelko::FilterListConverter
