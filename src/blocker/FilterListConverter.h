#pragma once

#include "blocker/ContentRule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <QHash>

#include <array>
#include <functional>
#include <optional>
#include <utility>

// Turns the lines of ad-block filter lists into content rules. Stateless and pure: every
// function may run on any thread; the constant tables are built once on first use.
namespace pelko::FilterListConverter {

// Where a converted network rule belongs.
enum class Bucket {
    Block,             // a blocking rule
    Allow,             // "@@": lifts blocking for matching requests
    AllowPage,         // "@@…$document": everything on the page is allowed
    LiftHiding,        // "@@…$elemhide": no element hiding on the page
    LiftGenericHiding, // "@@…$generichide": no generic element hiding on the page
};

// Every rule group of the enabled lists, in the order a rule list assembles them.
struct Converted {
    QList<Rule> genericHiding;
    QList<Rule> liftGenericHiding;
    QList<Rule> siteHiding;
    QList<Rule> liftHiding;
    QList<Rule> blocking;
    QList<Rule> allow;
    QList<Rule> allowPage;
    QList<Rule> popupBlocks; // blocking rules of the "popup" type, without resource types
    QList<Rule> popupAllows; // exceptions of the "popup" type, without resource types

    bool operator==(const Converted &) const = default;
};

// The groups of `Converted`, in its order.
enum class Group {
    GenericHiding,
    LiftGenericHiding,
    SiteHiding,
    LiftHiding,
    Blocking,
    Allow,
    AllowPage,
    PopupBlocks,
    PopupAllows,
};
inline constexpr int groupCount = 9;
QList<Rule> &groupOf(Converted &converted, Group group);
const QList<Rule> &groupOf(const Converted &converted, Group group);

// Converts lines one at a time: each network rule is handed to `take` as its line is added,
// the hiding rules, which depend on all lines, at `finish`; each group's rules come in order.
// So a compile holds the hiding selectors and what `take` keeps, not every rule at once.
class Assembly {
public:
    using Take = std::function<void(Group, Rule &&)>;
    explicit Assembly(Take take) : m_take(std::move(take)) {}

    void add(QStringView line);
    // Takes over what `later`, fed the lines that follow this one's, has gathered for finish():
    // as if this assembly had been fed its lines too.
    void absorb(Assembly &&later);
    void finish();

private:
    struct SiteSelector {
        QString selector;
        QStringList ifDomains;
        QStringList unlessDomains;
    };
    Take m_take;
    QHash<QString, QStringList> m_exceptions;
    QStringList m_genericSelectors;
    QList<SiteSelector> m_siteSelectors;
};

// Domain lists: if-domains and unless-domains, each entry "*" + name.
using DomainLists = std::pair<QStringList, QStringList>;

// Option name → the resource types it selects (16 rows), and the eleven distinct types, sorted.
const QList<std::pair<QString, QString>> &resourceTypes();
const QStringList &allResourceTypes();
// Options passed over without effect.
const QStringList &ignoredOptions();
// Selector parts and line markers the rule format cannot express.
const std::array<QLatin1String, 18> &unsupportedSelectorParts();
const std::array<QLatin1String, 6> &unsupportedMarkers();

// One network filter line, trimmed of spaces and tabs; nothing when it cannot be converted.
std::optional<std::pair<Bucket, Rule>> networkRule(QStringView line);
// The pattern part of a network filter as the "url-filter" regular expression.
QString regex(QStringView pattern);
// The host of a page-level exception: "||host" or "||host^" with host of [a-z0-9.-]+.
std::optional<QString> hostOnly(QStringView lowerPattern);
// A domain list ("|" in options, "," before "##"); nothing when the list is unusable.
std::optional<DomainLists> parseDomains(QStringView text, QChar separator);

// Whether an element-hiding selector may enter a style sheet: it must not hold "{", "}",
// ";", "@" or "</" outside a quoted string, nor leave a string open, so that no list line can
// add declarations or rules to the sheet it is injected into.
bool isSafeSelector(QStringView selector);

// All lines of the enabled lists (repeats removed, conditional blocks resolved) into rules.
Converted convert(const QList<QStringView> &lines);
Converted convert(const QStringList &lines);
// The same, the lines cut into `runs` runs converted side by side on threads of their own (at
// least `minimumLinesPerRun` lines each); the result equals convert()'s.
inline constexpr qsizetype minimumLinesPerRun = 10000;
Converted convertInRuns(const QList<QStringView> &lines, int runs);

// First occurrences, in order.
QStringList uniqued(const QStringList &texts);

// Selectors per hiding rule.
inline constexpr int selectorsPerRule = 250;

// Cuts the main rules (generic hiding, site hiding, blocking) into lists of at most
// `maximumRules` rules, each list carrying every exception after the rules it may lift.
// No list when there are no main rules or the exceptions alone fill a list.
QList<QList<Rule>> cutIntoLists(const Converted &converted, qsizetype maximumRules);
// The same, the main rules moved into the lists.
QList<QList<Rule>> cutIntoLists(Converted &&converted, qsizetype maximumRules);

// The same cut told as ranges of the groups, for groups of the given sizes: each list is its
// parts' rules in order.
struct ListPart {
    Group group;
    qsizetype begin = 0;
    qsizetype end = 0;
};
QList<QList<ListPart>> listLayout(const std::array<qsizetype, groupCount> &sizes, qsizetype maximumRules);

} // namespace pelko::FilterListConverter
