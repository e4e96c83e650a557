#pragma once

#include "blocker/ContentRule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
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

// First occurrences, in order.
QStringList uniqued(const QStringList &texts);

// Selectors per hiding rule.
inline constexpr int selectorsPerRule = 250;

// Cuts the main rules (generic hiding, site hiding, blocking) into lists of at most
// `maximumRules` rules, each list carrying every exception after the rules it may lift.
// No list when there are no main rules or the exceptions alone fill a list.
QList<QList<Rule>> cutIntoLists(const Converted &converted, qsizetype maximumRules);

} // namespace pelko::FilterListConverter
