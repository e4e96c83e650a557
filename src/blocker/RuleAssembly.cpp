// All lines of the enabled lists into rule groups, and the groups into bounded rule lists.
#include "blocker/FilterListConverter.h"
#include "blocker/FilterText.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace pelko::FilterListConverter {
namespace {

using FilterText::isAscii;
using FilterText::isBlank;
using FilterText::trimmedBlanks;

bool containsAny(QStringView text, const auto &parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](QLatin1String part) { return text.contains(part); });
}

Rule hidingRule(const QString &selector)
{
    Rule rule;
    rule.trigger.urlFilter = QStringLiteral(".*");
    rule.action.type = QStringLiteral("css-display-none");
    rule.action.selector = selector;
    return rule;
}

// Batches of `selectorsPerRule`, each one rule built from `base` with the batch as selector.
void appendBatches(QList<Rule> &out, const QStringList &selectors, const Rule::Trigger &trigger)
{
    for (qsizetype start = 0; start < selectors.size(); start += selectorsPerRule) {
        Rule rule = hidingRule(selectors.mid(start, selectorsPerRule).join(QLatin1String(", ")));
        rule.trigger = trigger;
        out << std::move(rule);
    }
}

QStringList sortedUnique(QStringList texts)
{
    texts.sort();
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

struct SiteSelector {
    QString selector;
    QStringList ifDomains;
    QStringList unlessDomains;
};

struct SiteGroup {
    QStringList ifDomains;
    QStringList unlessDomains;
    QStringList selectors;
};

} // namespace

const std::array<QLatin1String, 18> &unsupportedSelectorParts()
{
    static const std::array<QLatin1String, 18> parts{
        QLatin1String(":-abp-"), QLatin1String(":has-text"), QLatin1String(":contains"),
        QLatin1String(":xpath"), QLatin1String(":upward"), QLatin1String(":remove"),
        QLatin1String(":style"), QLatin1String(":matches-css"), QLatin1String(":matches-attr"),
        QLatin1String(":matches-path"), QLatin1String(":matches-media"), QLatin1String(":min-text-length"),
        QLatin1String(":watch-attr"), QLatin1String(":others"), QLatin1String(":nth-ancestor"),
        QLatin1String(":if"), QLatin1String(":properties"), QLatin1String(":has(")};
    return parts;
}

const std::array<QLatin1String, 6> &unsupportedMarkers()
{
    static const std::array<QLatin1String, 6> markers{QLatin1String("#?#"), QLatin1String("#$#"),
                                                      QLatin1String("#%#"), QLatin1String("$$"),
                                                      QLatin1String("#@?#"), QLatin1String("#@$#")};
    return markers;
}

bool isSafeSelector(QStringView selector)
{
    QChar quote;
    for (qsizetype i = 0; i < selector.size(); ++i) {
        const QChar c = selector[i];
        if (c == QLatin1Char('\\')) {
            ++i; // an escaped character is never structure
            continue;
        }
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        switch (c.unicode()) {
        case '"': case '\'': quote = c; break;
        case '{': case '}': case ';': case '@': return false;
        case '<':
            if (i + 1 < selector.size() && selector[i + 1] == QLatin1Char('/'))
                return false;
            break;
        default: break;
        }
    }
    return quote.isNull();
}

QStringList uniqued(const QStringList &texts)
{
    QSet<QString> seen;
    seen.reserve(texts.size());
    QStringList out;
    out.reserve(texts.size());
    for (const QString &text : texts) {
        if (!seen.contains(text)) {
            seen.insert(text);
            out << text;
        }
    }
    return out;
}

Converted convert(const QStringList &lines)
{
    QList<QStringView> views;
    views.reserve(lines.size());
    for (const QString &line : lines)
        views << QStringView(line);
    return convert(views);
}

Converted convert(const QList<QStringView> &lines)
{
    Converted out;
    QHash<QString, QStringList> exceptions;
    QStringList genericSelectors;
    QList<SiteSelector> siteSelectors;

    for (const QStringView raw : lines) {
        const QStringView line = trimmedBlanks(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('!')) || line.startsWith(QLatin1Char('[')))
            continue;
        if (const qsizetype at = line.indexOf(QLatin1String("#@#")); at >= 0) {
            const std::optional<DomainLists> domains = parseDomains(line.first(at), QLatin1Char(','));
            if (domains && !domains->first.isEmpty())
                exceptions[line.sliced(at + 3).toString()] << domains->first;
            continue;
        }
        if (const qsizetype at = line.indexOf(QLatin1String("##")); at >= 0) {
            const QStringView selector = line.sliced(at + 2);
            if (selector.isEmpty() || containsAny(selector, unsupportedSelectorParts()) ||
                selector.startsWith(QLatin1String("+js")) || !isAscii(selector) || !isSafeSelector(selector))
                continue;
            std::optional<DomainLists> domains = parseDomains(line.first(at), QLatin1Char(','));
            if (!domains)
                continue;
            if (domains->first.isEmpty() && domains->second.isEmpty())
                genericSelectors << selector.toString();
            else
                siteSelectors.append({selector.toString(), std::move(domains->first), std::move(domains->second)});
            continue;
        }
        if (containsAny(line, unsupportedMarkers()))
            continue;
        std::optional<std::pair<Bucket, Rule>> converted = networkRule(line);
        if (!converted)
            continue;
        auto &[bucket, rule] = *converted;
        if (rule.trigger.resourceType && rule.trigger.resourceType->contains(QLatin1String("popup"))) {
            Rule popup = rule;
            popup.trigger.resourceType.reset();
            if (bucket == Bucket::Block)
                out.popupBlocks << popup;
            else if (bucket == Bucket::Allow)
                out.popupAllows << popup;
            rule.trigger.resourceType->removeAll(QStringLiteral("popup"));
            if (rule.trigger.resourceType->isEmpty())
                continue;
        }
        switch (bucket) {
        case Bucket::Block: out.blocking << std::move(rule); break;
        case Bucket::Allow: out.allow << std::move(rule); break;
        case Bucket::AllowPage: out.allowPage << std::move(rule); break;
        case Bucket::LiftHiding: out.liftHiding << std::move(rule); break;
        case Bucket::LiftGenericHiding: out.liftGenericHiding << std::move(rule); break;
        }
    }

    // Generic hiding: the unlifted selectors packed, then one rule per lifted selector.
    QStringList packed;
    QStringList lifted;
    for (const QString &selector : uniqued(genericSelectors))
        (exceptions.contains(selector) ? lifted : packed) << selector;
    appendBatches(out.genericHiding, packed, Rule::Trigger{QStringLiteral(".*")});
    for (const QString &selector : lifted) {
        Rule rule = hidingRule(selector);
        rule.trigger.unlessDomain = sortedUnique(exceptions.value(selector));
        out.genericHiding << std::move(rule);
    }

    // Site hiding, grouped by the domains the selectors apply to.
    QHash<QString, qsizetype> groupIndex;
    QList<SiteGroup> groups;
    for (SiteSelector &site : siteSelectors) {
        const bool hadIfDomains = !site.ifDomains.isEmpty();
        if (const auto lift = exceptions.constFind(site.selector); lift != exceptions.constEnd()) {
            site.ifDomains.removeIf([&](const QString &domain) { return lift->contains(domain); });
        }
        // A line whose sites are all lifted hides nothing; its "~" domains alone would
        // otherwise widen it to every other site.
        if (hadIfDomains && site.ifDomains.isEmpty())
            continue;
        if (site.ifDomains.isEmpty() && site.unlessDomains.isEmpty())
            continue;
        SiteGroup group;
        group.ifDomains = site.ifDomains;
        group.ifDomains.sort();
        if (group.ifDomains.isEmpty()) {
            group.unlessDomains = site.unlessDomains;
            group.unlessDomains.sort();
        }
        const QString key = group.ifDomains.join(QLatin1Char('\n')) + QLatin1Char('|') +
                            group.unlessDomains.join(QLatin1Char('\n'));
        auto found = groupIndex.constFind(key);
        if (found == groupIndex.constEnd()) {
            found = groupIndex.insert(key, groups.size());
            groups << std::move(group);
        }
        groups[*found].selectors << site.selector;
    }
    for (const SiteGroup &group : groups) {
        Rule::Trigger trigger{QStringLiteral(".*")};
        if (!group.ifDomains.isEmpty())
            trigger.ifDomain = group.ifDomains;
        else
            trigger.unlessDomain = group.unlessDomains;
        appendBatches(out.siteHiding, uniqued(group.selectors), trigger);
    }
    return out;
}

QList<QList<Rule>> cutIntoLists(const Converted &converted, qsizetype maximumRules)
{
    const qsizetype exceptionCount = converted.liftGenericHiding.size() + converted.liftHiding.size() +
                                     converted.allow.size() + converted.allowPage.size();
    const qsizetype budget = maximumRules - exceptionCount;
    const qsizetype generic = converted.genericHiding.size();
    const qsizetype site = converted.siteHiding.size();
    const qsizetype mainCount = generic + site + converted.blocking.size();
    QList<QList<Rule>> lists;
    if (budget <= 0 || mainCount == 0)
        return lists;
    // Positions [from, to) of the main sequence that fall into one part.
    const auto part = [](const QList<Rule> &rules, qsizetype offset, qsizetype from, qsizetype to) {
        const qsizetype begin = std::clamp(from - offset, qsizetype(0), rules.size());
        const qsizetype end = std::clamp(to - offset, qsizetype(0), rules.size());
        return rules.mid(begin, end - begin);
    };
    for (qsizetype from = 0; from < mainCount; from += budget) {
        const qsizetype to = std::min(from + budget, mainCount);
        QList<Rule> list;
        list.reserve(to - from + exceptionCount);
        list << part(converted.genericHiding, 0, from, to) << converted.liftGenericHiding
             << part(converted.siteHiding, generic, from, to) << converted.liftHiding
             << part(converted.blocking, generic + site, from, to) << converted.allow << converted.allowPage;
        lists << std::move(list);
    }
    return lists;
}

} // namespace pelko::FilterListConverter
