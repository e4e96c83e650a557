/*
 * Turns filter texts into indexed rule sets and puts one question to all of them. For a block, the
 * address is cut into lookup keys once and the sets are tried in order until one blocks. For
 * hiding, the selectors of each set are gathered, cut into single selectors and freed of repeats,
 * and styleSheet can then write one CSS rule for each.
 */
#include "blocker/RuleEngine.h"

#include "blocker/RuleCompiler.h"

#include <QSet>

namespace pelko {

RuleEngine RuleEngine::fromFilterLists(const QStringList &texts)
{
    QList<std::shared_ptr<const RuleSet>> sets;
    for (const auto &rules : FilterListConverter::cutIntoLists(RuleCompiler::convertTexts(texts), RuleCompiler::maximumRulesPerList)) {
        // A null set is left out here, so that blocks and hiddenSelectors can use each list
        // without a check.
        if (std::shared_ptr<const RuleSet> set = RuleSet::build(rules))
            sets << std::move(set);
    }
    return RuleEngine(std::move(sets));
}

bool RuleEngine::blocks(const RuleRequest &request) const
{
    // Every list files its rules under the same keys: the address is cut into them once.
    thread_local std::vector<quint64> keys;
    RuleSet::requestKeys(request, keys);
    for (const auto &list : m_lists) {
        if (list->blocks(request, keys))
            return true;
    }
    return false;
}

QStringList RuleEngine::hiddenSelectors(const QUrl &pageUrl) const
{
    // The page stands as its own top document, so domain conditions are tested against its own
    // host.
    const RuleRequest document = RuleRequest::make(pageUrl, pageUrl, ResourceType::Document);
    QStringList selectors;
    QSet<QString> seen;
    for (const auto &list : m_lists) {
        for (const QString &batch : list->hiddenSelectors(document)) {
            for (QString &selector : splitSelectorList(batch)) {
                if (!seen.contains(selector)) {
                    seen.insert(selector);
                    selectors << std::move(selector);
                }
            }
        }
    }
    return selectors;
}

QString RuleEngine::styleSheet(const QStringList &selectors)
{
    QString sheet;
    for (const QString &selector : selectors)
        sheet += selector + QLatin1String(" { display: none !important; }\n");
    return sheet;
}

// Scans once, tracking bracket depth and the open quote: "a, b:is(c,d)" gives "a" and "b:is(c,d)".
// Blank parts are dropped.
QStringList RuleEngine::splitSelectorList(QStringView list)
{
    QStringList selectors;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    const auto take = [&](qsizetype end) {
        const QString selector = list.sliced(start, end - start).trimmed().toString();
        if (!selector.isEmpty())
            selectors << selector;
    };
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        // Steps over the escaped character, so that an escaped quote, bracket or comma changes no
        // state.
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            take(i);
            start = i + 1;
        }
    }
    take(list.size());
    return selectors;
}

} // namespace pelko
