// All lines of the enabled lists into rule groups, and the groups into bounded rule lists.
#include "blocker/FilterListConverter.h"
#include "blocker/FilterText.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <thread>
#include <vector>

namespace pelko::FilterListConverter {
namespace {

using FilterText::isAscii;
using FilterText::isBlank;
using FilterText::trimmedBlanks;

// Plain substring search that stops at the first hit; an empty `parts` gives false.
bool containsAny(QStringView text, const auto &parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](QLatin1String part) { return text.contains(part); });
}

// Every unsupported selector part holds a ":", every unsupported marker a "#" or "$$": most
// lines hold none, and one scan for the character spares a search per part.
bool hasUnsupportedSelectorPart(QStringView selector)
{
    return selector.contains(QLatin1Char(':')) && containsAny(selector, unsupportedSelectorParts());
}

bool hasUnsupportedMarker(QStringView line)
{
    return (line.contains(QLatin1Char('#')) || line.contains(QLatin1String("$$"))) && containsAny(line, unsupportedMarkers());
}

// The trigger matches every address, so the rule hides on all pages until a caller narrows it by
// domain.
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
    // An empty selector list adds no rule, and the last batch may be short, since mid() stops at
    // the end: with batches of 100, 250 selectors would give 100, 100 and 50.
    for (qsizetype start = 0; start < selectors.size(); start += selectorsPerRule) {
        Rule rule = hidingRule(selectors.mid(start, selectorsPerRule).join(QLatin1String(", ")));
        // This replaces the whole trigger, the ".*" from hidingRule() included, so the caller's
        // trigger must bring its own address pattern.
        rule.trigger = trigger;
        out << std::move(rule);
    }
}

QStringList sortedUnique(QStringList texts)
{
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    texts.sort();
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    return texts;
}

// Selectors that share one domain condition. finish() fills `unlessDomains` only when `ifDomains`
// is empty.
struct SiteGroup {
    QStringList ifDomains;
    QStringList unlessDomains;
    QStringList selectors;
};

} // namespace

// Matched as substrings, so ":if" also catches ":if-not" and ":remove" also catches
// ":remove-attr". An entry without a ":" would be missed whenever the selector has none, because
// hasUnsupportedSelectorPart() looks for that character first.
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

// add() tests these after "#@#" and "##" and before the line is read as a network rule. A new
// marker needs a "#" or "$$" in it to get past the quick test in hasUnsupportedMarker().
const std::array<QLatin1String, 6> &unsupportedMarkers()
{
    static const std::array<QLatin1String, 6> markers{QLatin1String("#?#"), QLatin1String("#$#"),
                                                      QLatin1String("#%#"), QLatin1String("$$"),
                                                      QLatin1String("#@?#"), QLatin1String("#@$#")};
    return markers;
}

// Accepts only a selector that cannot end early inside a style rule: braces, ";", "@" and "</" are
// refused outside quotes. For example a[title="x;y"] passes because its ";" is quoted, while
// a{color:red} fails at the brace.
bool isSafeSelector(QStringView selector)
{
    // Null outside a string, otherwise the character that must close it, so an apostrophe within
    // double quotes is ordinary text.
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
    // A string still open here would swallow the selectors joined behind this one in the same
    // batch.
    return quote.isNull();
}

// Keeps the first copy of each text in its original place, unlike sortedUnique(): b, a, b gives b,
// a. The batches therefore follow the order of the lists.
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

// Ties each Group to its list; a new group needs a case here, or its rules would land in
// `blocking` through the final return.
QList<Rule> &groupOf(Converted &converted, Group group)
{
    switch (group) {
    case Group::GenericHiding: return converted.genericHiding;
    case Group::LiftGenericHiding: return converted.liftGenericHiding;
    case Group::SiteHiding: return converted.siteHiding;
    case Group::LiftHiding: return converted.liftHiding;
    case Group::Blocking: return converted.blocking;
    case Group::Allow: return converted.allow;
    case Group::AllowPage: return converted.allowPage;
    case Group::PopupBlocks: return converted.popupBlocks;
    case Group::PopupAllows: return converted.popupAllows;
    }
    return converted.blocking;
}

const QList<Rule> &groupOf(const Converted &converted, Group group)
{
    // Dropping const is harmless here because the other overload only picks a reference and writes
    // nothing; the result is const again.
    return groupOf(const_cast<Converted &>(converted), group);
}

Converted convert(const QList<QStringView> &lines)
{
    Converted out;
    // The assembly hands over finished rules through this callback: network rules during add(),
    // hiding rules only in finish(). Without the finish() call below the result would hold no
    // hiding rules.
    Assembly assembly([&out](Group group, Rule &&rule) { groupOf(out, group) << std::move(rule); });
    for (const QStringView line : lines)
        assembly.add(line);
    assembly.finish();
    return out;
}

Converted convertInRuns(const QList<QStringView> &lines, int runs)
{
    // Small inputs get fewer runs than asked for: lines for three minimum runs give three even
    // when `runs` is 8. Zero or negative `runs` ends up as one.
    const qsizetype count = std::clamp<qsizetype>(std::min<qsizetype>(runs, lines.size() / minimumLinesPerRun), 1, 64);
    if (count == 1)
        return convert(lines);
    // Network rules are taken as their lines come and hiding rules only at finish(): each run's
    // network rules appended in the runs' order, then one finish() over every run's gatherings,
    // give the order of one assembly fed every line.
    Converted out;
    // Sized once and never resized, since the callbacks below keep references to its elements. Run
    // 0 writes straight into `out`.
    std::vector<Converted> later(count - 1);
    std::vector<Assembly> assemblies;
    assemblies.reserve(count);
    assemblies.emplace_back([&out](Group group, Rule &&rule) { groupOf(out, group) << std::move(rule); });
    for (Converted &into : later)
        assemblies.emplace_back([&into](Group group, Rule &&rule) { groupOf(into, group) << std::move(rule); });
    // The end of one run is the begin of the next, so every line falls into exactly one: 10 lines
    // in 3 runs give [0, 3), [3, 6) and [6, 10). A run touches only its own assembly and output,
    // which is why no lock is needed.
    const auto convertRun = [&lines, &assemblies, count](qsizetype run) {
        const qsizetype begin = lines.size() * run / count;
        const qsizetype end = lines.size() * (run + 1) / count;
        for (qsizetype i = begin; i < end; ++i)
            assemblies[size_t(run)].add(lines[i]);
    };
    std::vector<std::thread> workers;
    for (qsizetype run = 1; run < count; ++run)
        workers.emplace_back(convertRun, run);
    // The calling thread does the first run itself, so `count` runs need one thread fewer.
    convertRun(0);
    // All runs must have ended before the merging below reads what they wrote.
    for (std::thread &worker : workers)
        worker.join();
    for (int group = 0; group < groupCount; ++group) {
        qsizetype total = groupOf(out, Group(group)).size();
        for (const Converted &run : later)
            total += groupOf(run, Group(group)).size();
        groupOf(out, Group(group)).reserve(total);
    }
    // Ascending order matters for both the appended rules and the absorbed selectors, as it
    // restores the order of the lines.
    for (qsizetype run = 1; run < count; ++run) {
        for (int group = 0; group < groupCount; ++group)
            groupOf(out, Group(group)) << std::move(groupOf(later[size_t(run - 1)], Group(group)));
        assemblies.front().absorb(std::move(assemblies[size_t(run)]));
    }
    // Only now are the exceptions of all runs together, so one found in the last run can still
    // lift a selector from the first.
    assemblies.front().finish();
    return out;
}

// Takes over what `later` has gathered for finish(); network rules it already handed out are not
// touched. Its selectors go behind the ones held here, so assemblies must be absorbed in line
// order. Repeats are kept, as finish() drops them.
void Assembly::absorb(Assembly &&later)
{
    for (auto it = later.m_exceptions.begin(); it != later.m_exceptions.end(); ++it)
        m_exceptions[it.key()] << std::move(it.value());
    m_genericSelectors << std::move(later.m_genericSelectors);
    m_siteSelectors << std::move(later.m_siteSelectors);
    later.m_exceptions.clear();
}

// Sorts one line by its first matching form. Hiding lines and their exceptions are only stored
// until finish(), because an exception may come after the line it lifts; network rules go to the
// callback at once. Lines that cannot be converted are dropped silently.
void Assembly::add(QStringView raw)
{
    const QStringView line = trimmedBlanks(raw);
    if (line.isEmpty() || line.startsWith(QLatin1Char('!')) || line.startsWith(QLatin1Char('[')))
        return;
    // This must be tested before "##": "a.com#@##top" holds both, and would otherwise be read as a
    // hiding line with "a.com#@" for its domain. Here it stores a.com under the selector "#top".
    // An exception that names no domain to lift is dropped.
    if (const qsizetype at = line.indexOf(QLatin1String("#@#")); at >= 0) {
        const std::optional<DomainLists> domains = parseDomains(line.first(at), QLatin1Char(','));
        if (domains && !domains->first.isEmpty())
            m_exceptions[line.sliced(at + 3).toString()] << domains->first;
        return;
    }
    // The first "##" is the separator, so "a.com###top" gives the selector "#top".
    if (const qsizetype at = line.indexOf(QLatin1String("##")); at >= 0) {
        const QStringView selector = line.sliced(at + 2);
        if (selector.isEmpty() || hasUnsupportedSelectorPart(selector) ||
            selector.startsWith(QLatin1String("+js")) || !isAscii(selector) || !isSafeSelector(selector))
            return;
        std::optional<DomainLists> domains = parseDomains(line.first(at), QLatin1Char(','));
        if (!domains)
            return;
        // A line with only "~" domains is not generic: it goes to the site selectors and later
        // becomes an unless-domain rule.
        if (domains->first.isEmpty() && domains->second.isEmpty())
            m_genericSelectors << selector.toString();
        else
            m_siteSelectors.append({selector.toString(), std::move(domains->first), std::move(domains->second)});
        return;
    }
    if (hasUnsupportedMarker(line))
        return;
    std::optional<std::pair<Bucket, Rule>> converted = networkRule(line);
    if (!converted)
        return;
    auto &[bucket, rule] = *converted;
    // Pop-ups are decided apart from other requests, so such a rule is split: a block for popup
    // and script gives a PopupBlocks rule without a type and a Blocking rule for script alone.
    if (rule.trigger.resourceType && rule.trigger.resourceType->contains(QLatin1String("popup"))) {
        Rule popup = rule;
        popup.trigger.resourceType.reset();
        if (bucket == Bucket::Block)
            m_take(Group::PopupBlocks, std::move(popup));
        else if (bucket == Bucket::Allow)
            m_take(Group::PopupAllows, std::move(popup));
        rule.trigger.resourceType->removeAll(QStringLiteral("popup"));
        // A rule for pop-ups only has been handed over in full and must not reach the other groups
        // with an empty type list.
        if (rule.trigger.resourceType->isEmpty())
            return;
    }
    switch (bucket) {
    case Bucket::Block: m_take(Group::Blocking, std::move(rule)); break;
    case Bucket::Allow: m_take(Group::Allow, std::move(rule)); break;
    case Bucket::AllowPage: m_take(Group::AllowPage, std::move(rule)); break;
    case Bucket::LiftHiding: m_take(Group::LiftHiding, std::move(rule)); break;
    case Bucket::LiftGenericHiding: m_take(Group::LiftGenericHiding, std::move(rule)); break;
    }
}

// Turns the gathered selectors into rules, generic ones first. It must follow the last add() or
// absorb(), since what counts as lifted depends on the complete set of exceptions.
void Assembly::finish()
{
    const QHash<QString, QStringList> &exceptions = m_exceptions;
    // Generic hiding: the unlifted selectors packed, then one rule per lifted selector.
    QStringList packed;
    QStringList lifted;
    for (const QString &selector : uniqued(m_genericSelectors))
        (exceptions.contains(selector) ? lifted : packed) << selector;
    m_genericSelectors.clear();
    QList<Rule> batches;
    appendBatches(batches, packed, Rule::Trigger{QStringLiteral(".*")});
    for (Rule &rule : batches)
        m_take(Group::GenericHiding, std::move(rule));
    // A lifted selector gets a rule of its own because unless-domain holds for a whole rule: with
    // "a.com#@#.ad", packing .ad with .banner would show .banner on a.com too.
    for (const QString &selector : lifted) {
        Rule rule = hidingRule(selector);
        rule.trigger.unlessDomain = sortedUnique(exceptions.value(selector));
        m_take(Group::GenericHiding, std::move(rule));
    }

    // Site hiding, grouped by the domains the selectors apply to.
    QHash<QString, qsizetype> groupIndex;
    // The groups stay in the order they were first met, which a QHash would not keep; the hash
    // holds only positions, which remain valid while the list grows.
    QList<SiteGroup> groups;
    for (SiteSelector &site : m_siteSelectors) {
        const bool hadIfDomains = !site.ifDomains.isEmpty();
        if (const auto lift = exceptions.constFind(site.selector); lift != exceptions.constEnd()) {
            // Only domains equal to an excepted one go: "a.com,b.com##.ad" with "a.com#@#.ad"
            // still hides on b.com.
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
        // A group carries one kind of condition, since its trigger below sets either if-domain or
        // unless-domain.
        if (group.ifDomains.isEmpty()) {
            group.unlessDomains = site.unlessDomains;
            group.unlessDomains.sort();
        }
        // Sorting lets "b.com,a.com" and "a.com,b.com" share a key, and the "|" keeps the two
        // kinds apart: "a.com|" means only there, "|a.com" everywhere else.
        const QString key = group.ifDomains.join(QLatin1Char('\n')) + QLatin1Char('|') +
                            group.unlessDomains.join(QLatin1Char('\n'));
        auto found = groupIndex.constFind(key);
        if (found == groupIndex.constEnd()) {
            // The size before the append is the position the new group is about to take.
            found = groupIndex.insert(key, groups.size());
            groups << std::move(group);
        }
        groups[*found].selectors << site.selector;
    }
    m_siteSelectors.clear();
    for (const SiteGroup &group : groups) {
        Rule::Trigger trigger{QStringLiteral(".*")};
        if (!group.ifDomains.isEmpty())
            trigger.ifDomain = group.ifDomains;
        else
            trigger.unlessDomain = group.unlessDomains;
        QList<Rule> siteBatches;
        appendBatches(siteBatches, uniqued(group.selectors), trigger);
        for (Rule &rule : siteBatches)
            m_take(Group::SiteHiding, std::move(rule));
    }
}

// Plans the lists as index ranges without touching a rule. Each list repeats every exception, and
// the hiding and blocking rules share the room left over. With a maximum of 10, 4 exceptions, and
// 5 generic, 4 site and 3 blocking rules, the budget is 6: the first list takes 5 generic and 1
// site, the second 3 site and 3 blocking. Pop-up groups are not part of any list.
QList<QList<ListPart>> listLayout(const std::array<qsizetype, groupCount> &sizes, qsizetype maximumRules)
{
    const auto size = [&sizes](Group group) { return sizes[static_cast<size_t>(group)]; };
    const qsizetype exceptionCount =
        size(Group::LiftGenericHiding) + size(Group::LiftHiding) + size(Group::Allow) + size(Group::AllowPage);
    const qsizetype budget = maximumRules - exceptionCount;
    const qsizetype generic = size(Group::GenericHiding);
    const qsizetype site = size(Group::SiteHiding);
    const qsizetype mainCount = generic + site + size(Group::Blocking);
    QList<QList<ListPart>> lists;
    // Without room beside the exceptions the loop below would never advance, and exceptions alone
    // have nothing to lift.
    if (budget <= 0 || mainCount == 0)
        return lists;
    // Positions [from, to) of the main sequence that fall into one part.
    const auto part = [&size](Group group, qsizetype offset, qsizetype from, qsizetype to) {
        // Clamping gives an empty range to a group that lies wholly outside the window, so every
        // list has the same seven parts.
        const qsizetype begin = std::clamp(from - offset, qsizetype(0), size(group));
        const qsizetype end = std::clamp(to - offset, qsizetype(0), size(group));
        return ListPart{group, begin, end};
    };
    const auto whole = [&size](Group group) { return ListPart{group, 0, size(group)}; };
    for (qsizetype from = 0; from < mainCount; from += budget) {
        const qsizetype to = std::min(from + budget, mainCount);
        // The order within a list matters: exceptions stand behind the rules they lift, and
        // LiftGenericHiding stands before SiteHiding so that site rules come after it.
        lists << QList<ListPart>{part(Group::GenericHiding, 0, from, to), whole(Group::LiftGenericHiding),
                                 part(Group::SiteHiding, generic, from, to), whole(Group::LiftHiding),
                                 part(Group::Blocking, generic + site, from, to), whole(Group::Allow), whole(Group::AllowPage)};
    }
    return lists;
}

QList<QList<Rule>> cutIntoLists(const Converted &converted, qsizetype maximumRules)
{
    // Works on a copy because the other overload moves rules out of its argument; the caller's
    // groups stay whole.
    return cutIntoLists(Converted(converted), maximumRules);
}

QList<QList<Rule>> cutIntoLists(Converted &&converted, qsizetype maximumRules)
{
    std::array<qsizetype, groupCount> sizes{};
    for (int group = 0; group < groupCount; ++group)
        sizes[size_t(group)] = groupOf(converted, Group(group)).size();
    QList<QList<Rule>> lists;
    for (const QList<ListPart> &parts : listLayout(sizes, maximumRules)) {
        qsizetype size = 0;
        for (const ListPart &part : parts)
            size += part.end - part.begin;
        QList<Rule> list;
        list.reserve(size);
        for (const ListPart &part : parts) {
            // The main groups go into the lists once each, in order, the exceptions into every list.
            QList<Rule> &rules = groupOf(converted, part.group);
            const bool once = part.group == Group::GenericHiding || part.group == Group::SiteHiding ||
                              part.group == Group::Blocking;
            // The ranges of a main group do not overlap between lists, so its rules can be moved
            // out. An exception must be copied, or the next list would receive a rule already
            // emptied.
            for (qsizetype i = part.begin; i < part.end; ++i) {
                if (once)
                    list << std::move(rules[i]);
                else
                    list << rules[i];
            }
        }
        lists << std::move(list);
    }
    return lists;
}

} // namespace pelko::FilterListConverter
