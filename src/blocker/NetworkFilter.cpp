// Network filters ("||host^$options", "@@…") into content rules.
#include "blocker/FilterListConverter.h"
#include "blocker/FilterText.h"

#include <algorithm>

namespace pelko::FilterListConverter {
namespace {

using FilterText::isAscii;
using FilterText::isBlank;
using FilterText::trimmedBlanks;

// Changes A to Z only. Full Unicode lowering could turn a non-ASCII character into an ASCII one,
// as it does the Kelvin sign into "k".
QString asciiLower(QStringView text)
{
    QString lower = text.toString();
    for (QChar &c : lower) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return lower;
}

// Finds the content types of an option by exact comparison, so the caller passes it in lower case
// and without "~". The pointer leads into a static table and stays valid; null means that the
// option names no type.
const QStringList *typesOf(QStringView option)
{
    struct Entry {
        QString option;
        QStringList types;
    };
    static const QList<Entry> table = [] {
        QList<Entry> entries;
        for (const auto &[option, type] : resourceTypes())
            entries.append({option, {type}});
        return entries;
    }();
    for (const Entry &entry : table) {
        if (entry.option == option)
            return &entry.types;
    }
    return nullptr;
}

} // namespace

// Several options share one type, so negating one also excludes its siblings: "~css" removes
// "style-sheet", which "stylesheet" stands for too.
const QList<std::pair<QString, QString>> &resourceTypes()
{
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("script"), QStringLiteral("script")},
        {QStringLiteral("image"), QStringLiteral("image")},
        {QStringLiteral("stylesheet"), QStringLiteral("style-sheet")},
        {QStringLiteral("css"), QStringLiteral("style-sheet")},
        {QStringLiteral("font"), QStringLiteral("font")},
        {QStringLiteral("media"), QStringLiteral("media")},
        {QStringLiteral("xmlhttprequest"), QStringLiteral("raw")},
        {QStringLiteral("xhr"), QStringLiteral("raw")},
        {QStringLiteral("websocket"), QStringLiteral("websocket")},
        {QStringLiteral("ping"), QStringLiteral("ping")},
        {QStringLiteral("other"), QStringLiteral("other")},
        {QStringLiteral("subdocument"), QStringLiteral("document")},
        {QStringLiteral("frame"), QStringLiteral("document")},
        {QStringLiteral("popup"), QStringLiteral("popup")},
        {QStringLiteral("popunder"), QStringLiteral("popup")},
        {QStringLiteral("object"), QStringLiteral("media")},
    };
    return table;
}

// Derived from the table above, so a new row there is picked up here: its 16 rows give 11 distinct
// types.
const QStringList &allResourceTypes()
{
    static const QStringList all = [] {
        QStringList types;
        for (const auto &row : resourceTypes())
            types << row.second;
        types.removeDuplicates();
        types.sort();
        return types;
    }();
    return all;
}

// These are compared with the name as written, tilde included. "~all" is therefore not ignored and
// makes networkRule refuse the filter.
const QStringList &ignoredOptions()
{
    static const QStringList options{QStringLiteral("important"), QStringLiteral("all"), QStringLiteral("~important")};
    return options;
}

// Translates a filter pattern into a regular expression in three parts: an anchor, the escaped
// body and an end mark. "||ads.example^" becomes "^[^:]+://([^/]+\.)?ads\.example[/:?&=]", which
// also matches subdomains of ads.example under any scheme.
QString regex(QStringView pattern)
{
    QStringView rest = pattern;
    QString prefix;
    // The double bar has to be tested before the single one, which is its prefix.
    if (rest.startsWith(QLatin1String("||"))) {
        rest = rest.sliced(2);
        prefix = QStringLiteral("^[^:]+://([^/]+\\.)?");
    } else if (rest.startsWith(QLatin1Char('|'))) {
        rest = rest.sliced(1);
        prefix = QStringLiteral("^");
    }
    QLatin1String suffix("");
    if (rest.endsWith(QLatin1Char('|'))) {
        rest.chop(1);
        suffix = QLatin1String("$");
    }
    QString body;
    body.reserve(rest.size() + 8);
    for (const QChar c : rest) {
        switch (c.unicode()) {
        case '*': body += QLatin1String(".*"); break;
        case '^': body += QLatin1String("[/:?&=]"); break;
        case '\\': case '.': case '+': case '?': case '{': case '}':
        case '(': case ')': case '[': case ']': case '$': case '|':
            body += QLatin1Char('\\');
            body += c;
            break;
        default: body += c;
        }
    }
    // An unanchored expression may match anywhere, so a leading ".*" adds nothing: "*ads" becomes
    // "ads". Such a pair can only come from a star, because a literal dot has been escaped to "\."
    // by now.
    qsizetype leading = 0;
    while (QStringView(body).sliced(leading).startsWith(QLatin1String(".*")))
        leading += 2;
    body.remove(0, leading);
    // A pattern of stars alone has nothing left here, and an empty expression is replaced by one
    // that matches everything.
    if (prefix.isEmpty() && body.isEmpty())
        return QStringLiteral(".*");
    return prefix + body + suffix;
}

// Accepts a pattern that is nothing but a host: "||example.com^" gives "example.com", while
// "||example.com/ads" gives nothing because of the slash. Capitals are refused too, so the caller
// lowers the pattern first.
std::optional<QString> hostOnly(QStringView lowerPattern)
{
    if (!lowerPattern.startsWith(QLatin1String("||")))
        return std::nullopt;
    QStringView host = lowerPattern.sliced(2);
    if (host.endsWith(QLatin1Char('^')))
        host.chop(1);
    if (host.isEmpty())
        return std::nullopt;
    for (const QChar c : host) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
                             c == QLatin1Char('-');
        if (!allowed)
            return std::nullopt;
    }
    return host.toString();
}

// Sorts domains into included (first) and excluded (second): "example.com|~shop.example.com" gives
// "*example.com" and "*shop.example.com". The star in front extends a domain to its subdomains in
// content rules. One unusable domain voids the whole list, since leaving it out would change where
// the rule applies.
std::optional<DomainLists> parseDomains(QStringView text, QChar separator)
{
    DomainLists lists;
    for (QStringView piece : text.split(separator, Qt::SkipEmptyParts)) {
        piece = trimmedBlanks(piece);
        if (piece.isEmpty())
            continue;
        bool unless = false;
        while (piece.startsWith(QLatin1Char('~'))) {
            unless = true;
            piece = piece.sliced(1);
        }
        if (piece.isEmpty() || piece.contains(QLatin1Char('*')) || piece.contains(QLatin1Char('/')) || !isAscii(piece))
            return std::nullopt;
        (unless ? lists.second : lists.first) << QLatin1Char('*') + asciiLower(piece);
    }
    return lists;
}

// Splits a filter line into exception mark, pattern and options, gathers what the options ask for,
// and then builds one of two rule shapes: an ordinary rule matched by address, or an exception for
// whole pages matched by host. Nothing is returned when any part cannot be expressed.
std::optional<std::pair<Bucket, Rule>> networkRule(QStringView line)
{
    QStringView rest = line;
    const bool exception = rest.startsWith(QLatin1String("@@"));
    if (exception)
        rest = rest.sliced(2);
    QStringView pattern = rest;
    QStringView options;
    // The last "$" starts the options, since a pattern may hold one itself: "/a$b$script" has the
    // pattern "/a$b".
    if (const qsizetype dollar = rest.lastIndexOf(QLatin1Char('$')); dollar >= 0) {
        pattern = rest.first(dollar);
        options = rest.sliced(dollar + 1);
    }
    if (pattern.isEmpty())
        return std::nullopt;
    // A pattern between slashes is a regular expression of its own and is not translated.
    if (pattern.size() >= 2 && pattern.startsWith(QLatin1Char('/')) && pattern.endsWith(QLatin1Char('/')))
        return std::nullopt;
    if (!isAscii(pattern) || (pattern.size() < 3 && pattern != QLatin1String("*")))
        return std::nullopt;

    QStringList included;
    QStringList excluded;
    std::optional<QStringList> loadType;
    std::optional<DomainLists> domains;
    bool caseSensitive = false;
    bool pageAllow = false;
    std::optional<Bucket> hidingBucket;
    for (QStringView option : options.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        const QString name = asciiLower(trimmedBlanks(equals >= 0 ? option.first(equals) : option));
        const QStringView value = equals >= 0 ? option.sliced(equals + 1) : QStringView();
        // A view into `name`, which has to stay alive and unchanged while `bare` is used. Branches
        // that test `name` take no negated form: "~match-case" ends in the refusal below.
        QStringView bare = name;
        const bool negated = bare.startsWith(QLatin1Char('~'));
        while (bare.startsWith(QLatin1Char('~')))
            bare = bare.sliced(1);

        if (ignoredOptions().contains(name))
            continue;
        if (bare == QLatin1String("third-party") || bare == QLatin1String("3p")) {
            // Negation swaps the two parties, so "~third-party" means "first-party". A later party
            // option replaces an earlier one.
            loadType = QStringList{negated ? QStringLiteral("first-party") : QStringLiteral("third-party")};
        } else if (bare == QLatin1String("first-party") || bare == QLatin1String("1p")) {
            loadType = QStringList{negated ? QStringLiteral("third-party") : QStringLiteral("first-party")};
        } else if (name == QLatin1String("domain") || name == QLatin1String("from")) {
            domains = parseDomains(value, QLatin1Char('|'));
            if (!domains)
                return std::nullopt;
        } else if (name == QLatin1String("match-case")) {
            caseSensitive = true;
        } else if (name == QLatin1String("document") || name == QLatin1String("doc")) {
            if (exception)
                pageAllow = true;
            else
                included << QStringLiteral("document");
        } else if (exception && (name == QLatin1String("elemhide") || name == QLatin1String("ehide"))) {
            hidingBucket = Bucket::LiftHiding;
        } else if (exception && (name == QLatin1String("generichide") || name == QLatin1String("ghide"))) {
            // The wider exception wins in either order: "elemhide" overwrites this value, and this
            // branch leaves "elemhide" in place.
            if (hidingBucket != Bucket::LiftHiding)
                hidingBucket = Bucket::LiftGenericHiding;
        } else if (const QStringList *types = typesOf(bare)) {
            (negated ? excluded : included) << *types;
        } else {
            // Skipping an unknown option could make the rule apply more widely than the filter
            // says, so the whole filter is dropped.
            return std::nullopt;
        }
    }
    // Exclusions alone mean every other type: "~script,~image" leaves 9 of the 11. Once a type is
    // included by name, the exclusions are not consulted.
    if (!excluded.isEmpty() && included.isEmpty()) {
        for (const QString &type : allResourceTypes()) {
            if (!excluded.contains(type))
                included << type;
        }
    }

    Rule rule;
    if (!hidingBucket && !pageAllow) {
        rule.trigger.urlFilter = regex(pattern);
        if (!included.isEmpty()) {
            included.sort();
            included.removeDuplicates();
            rule.trigger.resourceType = included;
        }
        if (caseSensitive)
            rule.trigger.isCaseSensitive = true;
        // The trigger gets one domain list at most; when both are filled, the included domains are
        // used.
        if (domains && !domains->first.isEmpty())
            rule.trigger.ifDomain = domains->first;
        else if (domains && !domains->second.isEmpty())
            rule.trigger.unlessDomain = domains->second;
        rule.trigger.loadType = loadType;
        rule.action.type = exception ? QStringLiteral("ignore-previous-rules") : QStringLiteral("block");
        return std::pair{exception ? Bucket::Allow : Bucket::Block, rule};
    }
    // Exceptions for whole pages need a plain host, because they match any address and rely on the
    // domain condition alone. "@@||example.com^$document" becomes ".*" limited to "*example.com";
    // other options on the line have no effect on the rule.
    const std::optional<QString> host = hostOnly(asciiLower(pattern));
    if (!host)
        return std::nullopt;
    rule.trigger.urlFilter = QStringLiteral(".*");
    rule.trigger.ifDomain = QStringList{QLatin1Char('*') + *host};
    rule.action.type = QStringLiteral("ignore-previous-rules");
    // Page allowance comes before hiding. Without it `hidingBucket` is set, or the branch above
    // would have returned.
    return std::pair{pageAllow ? Bucket::AllowPage : *hidingBucket, rule};
}

} // namespace pelko::FilterListConverter
