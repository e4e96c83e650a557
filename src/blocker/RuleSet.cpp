// Rules are matched mostly without the regular-expression engine: the patterns the filter
// conversion writes are literal pieces joined by ".*", optionally anchored at the start or at
// a host label, with "[/:?&=]" as separator; they are matched directly. Other patterns go to RE2.
#include "blocker/RuleSet.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace pelko {
namespace {

using FilterListConverter::Rule;

// parseGlob refuses patterns that hold a NUL, so this value in a piece cannot be a literal
// character.
constexpr char separatorMark = '\0'; // an item of a piece that matches one of "/:?&="
// Compared as plain text with the start of a pattern, not run as an expression. A host anchor
// spelled in any other way is not recognised and sends the pattern to RE2.
constexpr std::string_view hostAnchor = "^[^:]+://([^/]+\\.)?";
constexpr std::string_view separatorClass = "[/:?&=]";
// The length of the prefix and suffix keys. addWays and requestKeys must use the same value, or
// rules are filed under keys no request asks for.
constexpr size_t affixLength = 4;

// The kind is mixed into the hash, so "com" as a token and "com" as a domain get different keys.
enum class KeyKind : quint8 { Token, Prefix, Suffix, Domain };

// Knows lower-case letters only; callers lower the character first or pass text that is lower-case
// already.
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isSeparator(char c) { return c == '/' || c == ':' || c == '?' || c == '&' || c == '='; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

constexpr quint64 keyBasis = 1469598103934665603ull;
constexpr quint64 keyPrime = 1099511628211ull;

// Folds high bits into the low ones, which choose the slot, and keeps 0 free: the hash tables here
// use 0 to mark an empty slot.
quint64 finishKey(quint64 hash)
{
    hash ^= hash >> 29;
    return hash == 0 ? 1 : hash;
}

// requestKeys repeats this loop inline for tokens, so a change to the start value, the step or the
// finish must be made in both places.
quint64 keyOf(KeyKind kind, std::string_view text)
{
    quint64 hash = keyBasis ^ static_cast<quint64>(kind);
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= keyPrime;
    }
    return finishKey(hash);
}

// isAlnum of every byte, looked up: the address is scanned once per decision.
constexpr auto alnumBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return table;
}();

// Tokens nearly every address holds: a rule filed under one would be tried on most requests.
bool isCommonToken(std::string_view token)
{
    // This list only steers which key a rule is filed under. Adding or removing a word changes the
    // speed of matching, not its result.
    static constexpr std::string_view common[] = {
        "http", "https", "www", "com", "net", "org", "cn", "de", "uk", "co", "io", "js", "css", "png", "jpg", "gif",
        "svg", "webp", "html", "htm", "php", "json", "static", "cdn", "img", "images", "image", "assets", "api",
        "v1", "v2", "min", "media", "ads", "ad", "js?", "id", "cb", "ref", "q", "page", "utm", "source", "content",
        "files", "dist", "lib", "upload", "index", "app", "main", "www2", "amp", "en", "s", "m", "a", "b", "c"};
    for (const std::string_view word : common) {
        if (token == word)
            return true;
    }
    return false;
}

} // namespace

// One way to find a rule: its keys are those from `firstKey` up to the next way's, with a
// penalty for keys that many addresses hold.
struct RuleSet::Way {
    quint32 firstKey = 0;
    quint64 penalty = 0;
};

namespace {

using Compiled = RuleSet::Compiled;
using Anchor = Compiled::Anchor;

// Compares at one fixed position; a piece that would run past the end of the text does not match.
// A separator mark accepts any one of the separator characters.
bool pieceAt(std::string_view piece, std::string_view text, size_t at)
{
    if (at + piece.size() > text.size())
        return false;
    for (size_t i = 0; i < piece.size(); ++i) {
        const char c = text[at + i];
        if (piece[i] == separatorMark ? !isSeparator(c) : piece[i] != c)
            return false;
    }
    return true;
}

size_t findPiece(std::string_view piece, std::string_view text, size_t from)
{
    // An empty piece fits where the search starts, which is how a trailing ".*" succeeds even at
    // the very end of the text.
    if (piece.empty())
        return from <= text.size() ? from : std::string_view::npos;
    if (piece.size() > text.size())
        return std::string_view::npos;
    const char first = piece.front();
    for (size_t at = from; at + piece.size() <= text.size(); ++at) {
        if (first != separatorMark) {
            // The length covers just the starts at which the whole piece still fits: with 10
            // characters of text, a piece of 3 and `at` at 2, it is 10 - 3 + 1 - 2 = 6, the
            // positions 2 to 7.
            const void *hit = std::memchr(text.data() + at, first, text.size() - piece.size() + 1 - at);
            if (!hit)
                return std::string_view::npos;
            at = static_cast<const char *>(hit) - text.data();
        }
        if (pieceAt(piece, text, at))
            return at;
    }
    return std::string_view::npos;
}

} // namespace

// Gives back an offset and a size instead of a pointer, because appending may move the arena.
RuleSet::Text RuleSet::addText(std::string_view text)
{
    std::string &arena = m_owned->text;
    const Text added{static_cast<quint32>(arena.size()), static_cast<quint32>(text.size())};
    arena.append(text);
    return added;
}

bool RuleSet::domainMatches(quint32 first, quint32 count, std::string_view host) const
{
    for (quint32 i = first; i < first + count; ++i) {
        const std::string_view name = text(m_domains[i].name);
        if (host == name)
            return true;
        // The dot test keeps to label borders: with subdomains, "a.com" matches "x.a.com" but not
        // "xa.com".
        if (m_domains[i].subdomains && host.size() > name.size() && host.ends_with(name) &&
            host[host.size() - name.size() - 1] == '.')
            return true;
    }
    return false;
}

// Appends the rule's pieces to the arena; on a pattern of another form, leaves the arena
// as it was and answers false.
bool RuleSet::parseGlob(Compiled &rule, std::string_view pattern)
{
    std::string &arena = m_owned->text;
    std::vector<Text> &allPieces = m_owned->pieces;
    // The arena and the piece list are shared by all rules, so a failed parse must cut both back
    // to these marks.
    const size_t textMark = arena.size();
    const size_t pieceMark = allPieces.size();
    const auto fail = [&] {
        arena.resize(textMark);
        allPieces.resize(pieceMark);
        return false;
    };
    std::string_view rest = pattern;
    // Tested before the plain "^", because this anchor begins with that character too.
    if (rest.starts_with(hostAnchor)) {
        rule.anchor = Anchor::Host;
        rest.remove_prefix(hostAnchor.size());
    } else if (rest.starts_with('^')) {
        rule.anchor = Anchor::Start;
        rest.remove_prefix(1);
    }
    rule.firstPiece = static_cast<quint32>(allPieces.size());
    // The first piece exists even for an empty or fully wild pattern, so matchesPattern can read
    // it without a check.
    allPieces.push_back(Text{static_cast<quint32>(arena.size()), 0});
    const auto append = [&](char c) {
        arena += c;
        ++allPieces.back().size;
    };
    while (!rest.empty()) {
        const char c = rest.front();
        if (rest.starts_with(".*")) {
            // Runs of ".*" open one gap: "a.*.*b" gives "a" and "b". A leading one keeps the empty
            // first piece, so ".*a" gives "" and "a", which later lifts the start anchor.
            if (allPieces.back().size != 0 || allPieces.size() == pieceMark + 1)
                allPieces.push_back(Text{static_cast<quint32>(arena.size()), 0});
            rest.remove_prefix(2);
        } else if (c == '\\') {
            // An escaped letter or digit such as "\d" is a class or another special form, not a
            // literal, so it is left to RE2.
            if (rest.size() < 2 || isAlnum(lower(rest[1])) || rest[1] == '\0')
                return fail();
            append(rest[1]);
            rest.remove_prefix(2);
        } else if (rest.starts_with(separatorClass)) {
            // The seven-character class becomes one mark, so each item of a piece stands for one
            // character of the address.
            append(separatorMark);
            rest.remove_prefix(separatorClass.size());
        } else if (c == '$' && rest.size() == 1) {
            rule.endAnchor = 1;
            rest.remove_prefix(1);
        } else if (std::strchr(".[](){}*+?|^$", c) || c == '\0') {
            return fail();
        } else {
            // Pieces of a case-insensitive rule are lowered once here, because they are compared
            // with the lower-case copy of the address.
            append(rule.caseSensitive ? c : lower(c));
            rest.remove_prefix(1);
        }
    }
    rule.pieceCount = static_cast<quint32>(allPieces.size() - pieceMark);
    const Text *pieces = allPieces.data() + pieceMark;
    // A leading ".*" lifts the anchor; an empty first piece after it matches anywhere.
    if (rule.pieceCount > 1 && pieces[0].size == 0 && rule.anchor == Anchor::Start)
        rule.anchor = Anchor::None;
    // After a trailing ".*" the end mark demands nothing: "a.*$" matches whatever "a.*" does.
    if (rule.pieceCount > 1 && pieces[rule.pieceCount - 1].size == 0)
        rule.endAnchor = 0;
    // A host anchor is left out, because it still requires an address with a host part.
    rule.matchesAll = rule.anchor != Anchor::Host && !rule.endAnchor &&
                      std::all_of(pieces, pieces + rule.pieceCount, [](const Text &p) { return p.size == 0; });
    return true;
}

// Uses the pieces where parseGlob understood the pattern and RE2 otherwise. Each gap is filled
// with the leftmost fit of the next piece, which leaves the most text for those after it, so no
// backtracking over gaps is needed.
bool RuleSet::matchesPattern(const Compiled &rule, const RuleRequest &request) const
{
    if (rule.matchesAll)
        return true;
    // RE2 gets the address in its original case, since ignoring case is an option set in the
    // expression itself.
    if (rule.regex != noRegex) {
        const re2::RE2 *regex = regexOf(rule);
        return regex && re2::RE2::PartialMatch(re2::StringPiece(request.url().data(), request.url().size()), *regex);
    }
    const std::string_view text = rule.caseSensitive ? request.url() : request.lowerUrl();
    const Text *pieces = m_pieces.data() + rule.firstPiece;
    const size_t pieceCount = rule.pieceCount;
    const std::string_view first = this->text(pieces[0]);
    // `end` is where the first piece stopped; the pieces after it must follow in order without
    // overlapping.
    const auto restMatches = [&](size_t end) {
        if (pieceCount == 1)
            return !rule.endAnchor || end == text.size();
        size_t at = end;
        for (size_t k = 1; k < pieceCount; ++k) {
            const std::string_view piece = this->text(pieces[k]);
            // The last piece is tested at the end of the text alone, and must start at or after
            // `at`: "^ab.*b$" does not match "ab", because the final "b" at position 1 lies inside
            // the first piece, which ends at 2.
            if (k + 1 == pieceCount && rule.endAnchor) {
                return piece.size() <= text.size() && text.size() - piece.size() >= at &&
                       pieceAt(piece, text, text.size() - piece.size());
            }
            const size_t found = findPiece(piece, text, at);
            if (found == std::string_view::npos)
                return false;
            at = found + piece.size();
        }
        return true;
    };
    switch (rule.anchor) {
    case Anchor::Start:
        return pieceAt(first, text, 0) && restMatches(first.size());
    case Anchor::None:
        // The leftmost fit would be the wrong one here: "js$" on "/js/a.js" is found at 1 first,
        // although only the fit at the end counts.
        if (pieceCount == 1 && rule.endAnchor)
            return first.size() <= text.size() && pieceAt(first, text, text.size() - first.size());
        if (const size_t at = findPiece(first, text, 0); at != std::string_view::npos)
            return restMatches(at + first.size());
        return false;
    case Anchor::Host: {
        // The same positions in either case form of the address.
        const size_t hostStart = request.anchorHostStart();
        if (hostStart == std::string_view::npos)
            return false;
        const size_t hostEnd = request.anchorHostEnd();
        for (size_t at = hostStart; at <= hostEnd && at < text.size(); ++at) {
            if (at != hostStart && text[at - 1] != '.')
                continue;
            if (!pieceAt(first, text, at))
                continue;
            // With a single piece and an end anchor, a miss at one label can still be a fit at a
            // later one, so the loop goes on in that case.
            if (restMatches(at + first.size()))
                return true;
            // The gaps take the leftmost fit: what fails after one label fails after every later one.
            if (pieceCount > 1)
                return false;
        }
        return false;
    }
    }
    return false;
}

bool RuleSet::applies(const Compiled &rule, const RuleRequest &request) const
{
    // `types` is a bit mask; a rule whose resource list was empty has no bit set and applies to
    // nothing.
    if (!(rule.types & static_cast<quint16>(request.type)))
        return false;
    // The flag, not the count, decides: an if-domain list without entries matches no host, so the
    // rule never applies.
    if (rule.hasIfDomain && !domainMatches(rule.firstIfDomain, rule.ifDomainCount, request.topHost()))
        return false;
    if (rule.unlessDomainCount != 0 && domainMatches(rule.firstUnlessDomain, rule.unlessDomainCount, request.topHost()))
        return false;
    // The party last: it looks the hosts up in the public suffix list, which costs more than
    // the pattern most candidates fail on.
    if (!matchesPattern(rule, request))
        return false;
    // 0 takes either party, 1 first-party loads only, 2 third-party loads only.
    return rule.load == 0 || request.isFirstParty() == (rule.load == 1);
}

// Appends each way to find the rule: the rule is filed under every key of the way that is
// chosen. No way means the rule is tried on every request.
void RuleSet::addWays(const Compiled &rule, std::vector<quint64> &keys, std::vector<Way> &ways) const
{
    // A way starts at the current end of `keys`, so addWay must come before the pushes of its
    // keys.
    const auto addWay = [&](quint64 penalty) { ways.push_back(Way{static_cast<quint32>(keys.size()), penalty}); };
    // Any one of the domains may match, so the rule needs a key for each. Subdomains are found as
    // well, because requestKeys also asks for every parent of the top host.
    if (rule.hasIfDomain && rule.ifDomainCount != 0) {
        addWay(0);
        for (quint32 i = rule.firstIfDomain; i < rule.firstIfDomain + rule.ifDomainCount; ++i)
            keys.push_back(keyOf(KeyKind::Domain, text(m_domains[i].name)));
    }
    // No tokens can be read from these rules. Without a domain way they end up among those tried
    // on every request.
    if (rule.regex != noRegex || rule.matchesAll)
        return;
    for (size_t k = 0; k < rule.pieceCount; ++k) {
        const std::string_view piece = text(m_pieces[rule.firstPiece + k]);
        // A run of letters and digits is a whole token only if nothing can extend it. An anchored
        // first piece starts at such a border; a piece after a gap or without an anchor may begin
        // in the middle of a longer token.
        bool leftBounded = k == 0 && rule.anchor != Anchor::None;
        size_t i = 0;
        while (i < piece.size()) {
            if (!isAlnum(lower(piece[i]))) {
                leftBounded = true;
                ++i;
                continue;
            }
            char run[64];
            size_t end = i;
            while (end < piece.size() && isAlnum(lower(piece[end])))
                ++end;
            // A following character in the piece, including a separator mark, ends the token; so
            // does the end anchor. Otherwise the address may continue it.
            const bool rightBounded = end < piece.size() || (k + 1 == rule.pieceCount && rule.endAnchor);
            std::string lowered;
            std::string_view token;
            // Short runs are lowered on the stack to avoid an allocation. `token` views one of the
            // two buffers, so both are declared outside the branches.
            if (end - i <= sizeof run) {
                std::transform(piece.begin() + i, piece.begin() + end, run, lower);
                token = std::string_view(run, end - i);
            } else {
                lowered.assign(piece.substr(i, end - i));
                std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
                token = lowered;
            }
            // The penalties outweigh the usual key counts: a common word is picked when nothing
            // better exists, and very short tokens and affixes give way to whole tokens.
            const quint64 common = isCommonToken(token) ? 100000 : 0;
            if (leftBounded && rightBounded) {
                addWay(common + (token.size() < 3 ? 2000 : 0));
                keys.push_back(keyOf(KeyKind::Token, token));
            }
            // Serves tokens that are open on the right: "/banner" is filed under the prefix
            // "bann", which an address with "/banners1/" asks for too.
            if (leftBounded && token.size() >= affixLength) {
                addWay(common + 200);
                keys.push_back(keyOf(KeyKind::Prefix, token.substr(0, affixLength)));
            }
            if (rightBounded && token.size() >= affixLength) {
                addWay(common + 200);
                keys.push_back(keyOf(KeyKind::Suffix, token.substr(token.size() - affixLength)));
            }
            i = end;
        }
    }
}

// Hashes one sample text under every kind, so that a change to keyOf, the kinds or the affix
// length shows up as a different number.
quint64 RuleSet::indexFingerprint()
{
    quint64 fingerprint = affixLength;
    for (const KeyKind kind : {KeyKind::Token, KeyKind::Prefix, KeyKind::Suffix, KeyKind::Domain})
        fingerprint = fingerprint * 31 + keyOf(kind, "a-0/Z.%");
    return fingerprint;
}

RuleSet::RuleSet() = default;

// Each slot owns its expression. Relaxed loads are enough, since no other thread may still use the
// set while it is destroyed.
RuleSet::~RuleSet()
{
    for (quint32 i = 0; i < m_regexCount; ++i)
        delete m_regexes[i].load(std::memory_order_relaxed);
}

// Sets the members that matching reads from the tables in m_owned, and must run again after those
// tables change. build calls it before buildIndex, which needs the rules, pieces and domains, and
// after it to bring in the finished index.
void RuleSet::viewOwned()
{
    const Owned &owned = *m_owned;
    m_rules = owned.rules;
    m_pieces = owned.pieces;
    m_domains = owned.domains;
    m_text = owned.text;
    m_slots = owned.slotTable;
    m_postings = owned.postings;
    m_keyBits = owned.keyBits;
    m_unindexed = owned.unindexed;
    m_hiding = owned.hiding;
}

// Gives the stored expression, or compiles it on first use when the slot is still empty. A pattern
// that RE2 refuses gives null, which matchesPattern takes as no match.
const re2::RE2 *RuleSet::regexOf(const Compiled &rule) const
{
    std::atomic<re2::RE2 *> &slot = m_regexes[rule.regex];
    if (re2::RE2 *regex = slot.load(std::memory_order_acquire))
        return regex;
    std::unique_ptr<re2::RE2> compiled = compileRegex(text(rule.pattern), rule.caseSensitive);
    if (!compiled)
        return nullptr;
    // Two threads may compile the same expression at once: the first to store it wins.
    re2::RE2 *expected = nullptr;
    // On success the slot takes ownership. On a loss `expected` receives the winner's pointer, and
    // this thread's own copy is freed on return.
    if (slot.compare_exchange_strong(expected, compiled.get(), std::memory_order_acq_rel))
        return compiled.release();
    return expected;
}

// Parses the rules in order, then builds the index, then hands the expressions to their slots. A
// rule's position among those kept is its index, and exceptions rely on that order. Null comes
// back only when a rule is refused and `invalid` asks for the whole list to be rejected; otherwise
// such rules are skipped.
std::shared_ptr<const RuleSet> RuleSet::build(const QList<Rule> &rules, InvalidRules invalid)
{
    std::shared_ptr<RuleSet> set(new RuleSet);
    set->m_owned = std::make_unique<Owned>();
    Owned &owned = *set->m_owned;
    owned.rules.reserve(rules.size());
    std::vector<std::unique_ptr<re2::RE2>> regexes;
    // "*a.com" becomes the name "a.com" with subdomains, "a.com" the exact host. An entry that
    // leaves no name, such as "*" alone, makes the rule fail.
    const auto addDomains = [&set, &owned](const QStringList &entries, quint32 &first, quint32 &count) {
        first = static_cast<quint32>(owned.domains.size());
        for (const QString &entry : entries) {
            const bool subdomains = entry.startsWith(QLatin1Char('*'));
            const std::string name = (subdomains ? entry.mid(1) : entry).toLower().toStdString();
            if (name.empty())
                return false;
            owned.domains.push_back(Domain{set->addText(name), subdomains ? 1u : 0u});
        }
        count = static_cast<quint32>(owned.domains.size() - first);
        return true;
    };
    // Files one rule; false when it cannot be taken.
    const auto take = [&](const Rule &rule) {
        Compiled compiled;
        const QString &type = rule.action.type;
        if (type == QLatin1String("block"))
            compiled.action = Compiled::Action::Block;
        else if (type == QLatin1String("ignore-previous-rules"))
            compiled.action = Compiled::Action::Ignore;
        else if (type == QLatin1String("css-display-none") && rule.action.selector && !rule.action.selector->isEmpty())
            compiled.action = Compiled::Action::Hide;
        else if (type == QLatin1String("block-cookies") || type == QLatin1String("make-https"))
            compiled.action = Compiled::Action::None;
        else
            return false;
        if (compiled.action == Compiled::Action::Hide)
            compiled.selector = set->addText(rule.action.selector->toStdString());

        const Rule::Trigger &trigger = rule.trigger;
        compiled.caseSensitive = trigger.isCaseSensitive.value_or(false);
        if (trigger.resourceType) {
            // Starts from no type and adds the named ones; an unknown name refuses the whole rule
            // instead of widening or narrowing it.
            compiled.types = 0;
            for (const QString &name : *trigger.resourceType) {
                const std::optional<ResourceType> resource = ResourceTypes::fromRuleName(name);
                if (!resource)
                    return false;
                compiled.types |= static_cast<quint16>(*resource);
            }
        }
        if (trigger.loadType) {
            const bool first = trigger.loadType->contains(QLatin1String("first-party"));
            const bool third = trigger.loadType->contains(QLatin1String("third-party"));
            for (const QString &entry : *trigger.loadType) {
                if (entry != QLatin1String("first-party") && entry != QLatin1String("third-party"))
                    return false;
            }
            // Both parties or neither put no limit on the load, so ["first-party","third-party"]
            // and [] both give 0.
            compiled.load = first == third ? 0 : (first ? 1 : 2);
        }
        if (trigger.ifDomain) {
            if (!addDomains(*trigger.ifDomain, compiled.firstIfDomain, compiled.ifDomainCount))
                return false;
            compiled.hasIfDomain = 1;
        }
        if (trigger.unlessDomain && !addDomains(*trigger.unlessDomain, compiled.firstUnlessDomain, compiled.unlessDomainCount))
            return false;
        const std::string pattern = trigger.urlFilter.toStdString();
        if (pattern.empty() || !set->parseGlob(compiled, pattern)) {
            // parseGlob puts the arena and pieces back but not the fields it set in the rule, so a
            // half-read anchor or end mark is cleared before RE2 takes over.
            compiled.firstPiece = 0;
            compiled.pieceCount = 0;
            compiled.matchesAll = 0;
            compiled.anchor = Anchor::None;
            compiled.endAnchor = 0;
            // Compiled during the build so that a broken expression refuses its rule now and not
            // at the first request.
            std::unique_ptr<re2::RE2> regex = compileRegex(pattern, compiled.caseSensitive);
            if (!regex)
                return false;
            compiled.pattern = set->addText(pattern);
            compiled.regex = static_cast<quint32>(regexes.size());
            regexes.push_back(std::move(regex));
        }
        owned.rules.push_back(compiled);
        return true;
    };
    for (const Rule &rule : rules) {
        if (!take(rule) && invalid == InvalidRules::RejectList)
            return nullptr;
    }
    set->viewOwned();
    set->buildIndex();
    set->viewOwned();
    // The destructor walks exactly this many slots, so the count must equal the length of the
    // array.
    set->m_regexCount = static_cast<quint32>(regexes.size());
    set->m_regexes = std::make_unique<std::atomic<re2::RE2 *>[]>(regexes.size());
    for (size_t i = 0; i < regexes.size(); ++i)
        set->m_regexes[i].store(regexes[i].release(), std::memory_order_relaxed);
    return set;
}

// Null when RE2 cannot take the pattern. Its own error log is off, since the result already tells
// the caller.
std::unique_ptr<re2::RE2> RuleSet::compileRegex(std::string_view pattern, bool caseSensitive)
{
    re2::RE2::Options options;
    options.set_case_sensitive(caseSensitive);
    options.set_log_errors(false);
    auto regex = std::make_unique<re2::RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
    if (!regex->ok())
        return nullptr;
    return regex;
}

namespace {

// How many ways hold each key: an open-addressing table over keys that are never 0.
class KeyCounts {
public:
    // The size is a power of two, so that a mask can replace the modulo, and at least twice the
    // number of keys, so that a probe reaches an empty slot: 100 keys get 256 slots.
    explicit KeyCounts(size_t keys)
    {
        size_t size = 16;
        while (size < keys * 2)
            size *= 2;
        m_keys.assign(size, 0);
        m_counts.assign(size, 0);
    }
    void add(quint64 key) { ++m_counts[find(key)]; }
    quint32 operator[](quint64 key) { return m_counts[find(key)]; }

private:
    // Also claims the slot for a key not seen before, even when only reading a count. The size
    // therefore holds just as long as no more distinct keys are asked for than were announced.
    size_t find(quint64 key)
    {
        const size_t mask = m_keys.size() - 1;
        size_t at = key & mask;
        while (m_keys[at] != key && m_keys[at] != 0)
            at = (at + 1) & mask;
        m_keys[at] = key;
        return at;
    }
    std::vector<quint64> m_keys;
    std::vector<quint32> m_counts;
};

} // namespace

// Files each request rule under its rarest way of being found.
void RuleSet::buildIndex()
{
    // Everything is kept in flat arrays: the ways of rule i run from firstWay[i] to firstWay[i +
    // 1], and the keys of a way run to the next way's firstKey. The extra last entries close both
    // ranges.
    std::vector<quint64> keys;
    std::vector<Way> ways;
    std::vector<quint32> firstWay(m_rules.size() + 1, 0);
    for (size_t i = 0; i < m_rules.size(); ++i) {
        firstWay[i] = static_cast<quint32>(ways.size());
        const Compiled &rule = m_rules[i];
        // Hiding rules are listed apart and not indexed, because hiddenSelectors goes through them
        // all for a page.
        if (rule.action == Compiled::Action::Hide)
            m_owned->hiding.push_back(static_cast<quint32>(i));
        else if (rule.action == Compiled::Action::Block || rule.action == Compiled::Action::Ignore)
            addWays(rule, keys, ways);
    }
    firstWay[m_rules.size()] = static_cast<quint32>(ways.size());
    ways.push_back(Way{static_cast<quint32>(keys.size()), 0}); // where the last way's keys end

    KeyCounts counts(keys.size());
    for (const quint64 key : keys)
        counts.add(key);
    std::vector<std::pair<quint64, quint32>> filed; // key, rule
    for (size_t i = 0; i < m_rules.size(); ++i) {
        const Compiled &rule = m_rules[i];
        if (rule.action != Compiled::Action::Block && rule.action != Compiled::Action::Ignore)
            continue;
        // The cost is the penalty plus how often each of the way's keys is used in the list. For
        // "/ads/banner" the common token "ads" costs 100000 and more, the prefix "bann" 200 plus
        // its count, so the prefix is chosen. On a tie the earlier way stays.
        qsizetype best = -1;
        quint64 bestCost = ~0ull;
        for (quint32 way = firstWay[i]; way < firstWay[i + 1]; ++way) {
            quint64 cost = ways[way].penalty;
            for (quint32 k = ways[way].firstKey; k < ways[way + 1].firstKey; ++k)
                cost += counts[keys[k]];
            if (cost < bestCost) {
                bestCost = cost;
                best = way;
            }
        }
        // Leaving the rule out would lose matches, so one without a key is tried on every request.
        if (best < 0) {
            m_owned->unindexed.push_back(static_cast<quint32>(i));
            continue;
        }
        for (quint32 k = ways[best].firstKey; k < ways[best + 1].firstKey; ++k)
            filed.emplace_back(keys[k], static_cast<quint32>(i));
    }
    // Sorted, each key's rules are one ascending run.
    std::sort(filed.begin(), filed.end());
    // A way can hold the same key twice, for example when a rule names both "a.com" and "*a.com";
    // the rule is then posted once.
    filed.erase(std::unique(filed.begin(), filed.end()), filed.end());
    size_t distinct = 0;
    for (size_t i = 0; i < filed.size(); ++i)
        distinct += i == 0 || filed[i].first != filed[i - 1].first;
    // At least half of the slots stay empty, which keeps probes short and lets the endless-looking
    // loop in add stop.
    size_t slotCount = 16;
    while (slotCount < distinct * 2)
        slotCount *= 2;
    std::vector<Slot> &table = m_owned->slotTable;
    std::vector<quint32> &postings = m_owned->postings;
    table.assign(slotCount, Slot{});
    postings.reserve(filed.size());
    for (size_t run = 0; run < filed.size();) {
        const quint64 key = filed[run].first;
        size_t end = run;
        while (end < filed.size() && filed[end].first == key)
            postings.push_back(filed[end++].second);
        size_t at = key & (slotCount - 1);
        while (table[at].key != 0)
            at = (at + 1) & (slotCount - 1);
        // One posting is written per filed pair, so `run` is also the position in `postings` where
        // this key's rules begin.
        table[at] = Slot{key, static_cast<quint32>(run), static_cast<quint32>(end - run)};
        run = end;
    }
    markKeys();
}

// Builds a small bit table that rules out most absent keys before the larger slot table is read. A
// clear bit proves that a key is absent; a set bit may belong to another key, so the slot still
// has to be checked.
void RuleSet::markKeys()
{
    const std::vector<Slot> &table = m_owned->slotTable;
    size_t keys = 0;
    for (const Slot &slot : table)
        keys += slot.key != 0;
    // With at least 16 bits a key, no more than one bit in sixteen is set.
    size_t bits = 1024;
    while (bits < keys * 16)
        bits *= 2;
    m_keyBitMask = bits - 1;
    std::vector<quint64> &keyBits = m_owned->keyBits;
    keyBits.assign(bits / 64, 0);
    for (const Slot &slot : table) {
        if (slot.key != 0) {
            // Taken from the upper half of the key, while slots use the low bits. collect computes
            // the same position, so the two must change together. Bit 200, for example, is bit 8
            // of word 3.
            const quint64 bit = (slot.key >> 32) & m_keyBitMask;
            keyBits[bit >> 6] |= quint64(1) << (bit & 63);
        }
    }
}

namespace {

// Which slots one collection has taken already, across the lists one thread matches with:
// a slot is taken when its mark equals the collection's number.
struct TakenSlots {
    std::vector<quint32> marks;
    quint32 round = 0;

    // Starting a new round makes all old marks stale at once, without clearing the array for each
    // request.
    void begin(size_t slotCount)
    {
        if (marks.size() < slotCount)
            marks.resize(slotCount, 0);
        // After the counter wraps, marks from long ago could equal a new round, so they are wiped
        // and counting restarts at 1. 0 stays reserved for slots never taken.
        if (++round == 0) {
            std::fill(marks.begin(), marks.end(), 0);
            round = 1;
        }
    }
    bool take(size_t slot)
    {
        if (marks[slot] == round)
            return false;
        marks[slot] = round;
        return true;
    }
};

thread_local TakenSlots takenSlots;

} // namespace

// A key that the address holds many times adds its rules once: a repeated token would otherwise
// make every decision on a long address try the same rules once per occurrence.
void RuleSet::add(quint64 key, std::vector<quint32> &out) const
{
    // Probes from the key's slot until the key or an empty slot turns up. collect must have begun
    // a round for this set first, or marks from another collection would hide slots.
    const size_t mask = m_slots.size() - 1;
    for (size_t at = key & mask;; at = (at + 1) & mask) {
        const Slot &slot = m_slots[at];
        if (slot.key == key) {
            if (takenSlots.take(at))
                out.insert(out.end(), m_postings.begin() + slot.begin, m_postings.begin() + slot.begin + slot.count);
            return;
        }
        if (slot.key == 0)
            return;
    }
}

void RuleSet::requestKeys(const RuleRequest &request, std::vector<quint64> &keys)
{
    keys.clear();
    const std::string_view url = request.lowerUrl();
    const auto *bytes = reinterpret_cast<const unsigned char *>(url.data());
    const size_t size = url.size();
    size_t i = 0;
    while (i < size) {
        if (!alnumBytes[bytes[i]]) {
            ++i;
            continue;
        }
        // The token's key is hashed as the token is scanned, as keyOf would hash it.
        const size_t start = i;
        quint64 hash = keyBasis ^ static_cast<quint64>(KeyKind::Token);
        do {
            hash ^= bytes[i];
            hash *= keyPrime;
            ++i;
        } while (i < size && alnumBytes[bytes[i]]);
        keys.push_back(finishKey(hash));
        if (i - start >= affixLength) {
            keys.push_back(keyOf(KeyKind::Prefix, url.substr(start, affixLength)));
            keys.push_back(keyOf(KeyKind::Suffix, url.substr(i - affixLength, affixLength)));
        }
    }
    // Walks up the parents of the top host: "a.b.com" asks for "a.b.com", "b.com" and "com".
    std::string_view host = request.topHost();
    while (!host.empty()) {
        keys.push_back(keyOf(KeyKind::Domain, host));
        const size_t dot = host.find('.');
        if (dot == std::string_view::npos)
            break;
        host.remove_prefix(dot + 1);
    }
}

// Fills `out` with the rules that could apply, in no useful order and possibly repeated. They are
// candidates only: each still has to pass applies.
void RuleSet::collect(std::span<const quint64> keys, std::vector<quint32> &out) const
{
    out.clear();
    takenSlots.begin(m_slots.size());
    // The bit table first, then the slots of the keys it may hold: the reads of each are in
    // flight together instead of waiting on one another.
    for (const quint64 key : keys)
        __builtin_prefetch(&m_keyBits[((key >> 32) & m_keyBitMask) >> 6]);
    thread_local std::vector<quint64> held;
    held.clear();
    const size_t mask = m_slots.size() - 1;
    for (const quint64 key : keys) {
        if (mayHold(key)) {
            held.push_back(key);
            __builtin_prefetch(&m_slots[key & mask]);
        }
    }
    for (const quint64 key : held)
        add(key, out);
    out.insert(out.end(), m_unindexed.begin(), m_unindexed.end());
    // This and the other prefetches are hints to the processor and do not affect the result.
    for (const quint32 index : out)
        __builtin_prefetch(&m_rules[index]);
}

bool RuleSet::blocks(const RuleRequest &request) const
{
    thread_local std::vector<quint64> keys;
    requestKeys(request, keys);
    return blocks(request, keys);
}

// Takes ready-made keys, so that RuleEngine can share one cutting of the address among its lists.
// They must come from requestKeys for the same request.
bool RuleSet::blocks(const RuleRequest &request, std::span<const quint64> keys) const
{
    thread_local std::vector<quint32> candidates;
    collect(keys, candidates);
    return blocksAmong(request, candidates);
}

bool RuleSet::blocksAmong(const RuleRequest &request, const std::vector<quint32> &candidates) const
{
    // A block stands unless an exception later in the list applies too; candidates come
    // unordered, and a rule filed under several keys may come more than once, so only the
    // last applying block counts.
    int lastBlock = -1;
    for (const quint32 index : candidates) {
        const Compiled &rule = m_rules[index];
        // The cheap index test comes first, so a block that lies before the one already found is
        // not matched at all.
        if (rule.action == Compiled::Action::Block && static_cast<int>(index) > lastBlock && applies(rule, request))
            lastBlock = static_cast<int>(index);
    }
    if (lastBlock < 0)
        return false;
    // With an applying block at 3 and an exception at 5, the load passes; with a further applying
    // block at 7, the exception comes too early and the load is blocked.
    for (const quint32 index : candidates) {
        const Compiled &rule = m_rules[index];
        if (rule.action == Compiled::Action::Ignore && static_cast<int>(index) > lastBlock && applies(rule, request))
            return false;
    }
    return true;
}

// Gives `after` back unchanged when no later exception applies, so a caller that starts with -1
// gets -1 for none.
int RuleSet::lastIgnored(const RuleRequest &request, int after) const
{
    thread_local std::vector<quint64> keys;
    requestKeys(request, keys);
    thread_local std::vector<quint32> candidates;
    collect(keys, candidates);
    int last = after;
    for (const quint32 index : candidates) {
        const Compiled &rule = m_rules[index];
        if (rule.action == Compiled::Action::Ignore && static_cast<int>(index) > last && applies(rule, request))
            last = static_cast<int>(index);
    }
    return last;
}

QStringList RuleSet::hiddenSelectors(const RuleRequest &document) const
{
    // An exception lifts all hiding rules before it: one at 10 cancels those at 0 to 9, while a
    // hiding rule at 11 still counts. With -1 nothing is lifted.
    const int lifted = lastIgnored(document, -1);
    QStringList selectors;
    // m_hiding was filled in ascending order, so the selectors come out in rule order. Repeats are
    // left in; RuleEngine drops them.
    for (const quint32 index : m_hiding) {
        const Compiled &rule = m_rules[index];
        if (static_cast<int>(index) > lifted && applies(rule, document))
            {
            const std::string_view selector = text(rule.selector);
            selectors << QString::fromUtf8(selector.data(), static_cast<qsizetype>(selector.size()));
        }
    }
    return selectors;
}

// Counts how many rules a request would have to try. A rule filed under several of the request's
// keys counts once for each.
qsizetype RuleSet::candidateCount(const RuleRequest &request) const
{
    thread_local std::vector<quint64> keys;
    requestKeys(request, keys);
    thread_local std::vector<quint32> candidates;
    collect(keys, candidates);
    return static_cast<qsizetype>(candidates.size());
}

// `unindexed` counts the rules tried on every request, and `regexes` the patterns that had to go
// to RE2.
RuleSet::Stats RuleSet::stats() const
{
    Stats stats;
    stats.rules = static_cast<qsizetype>(m_rules.size());
    stats.unindexed = static_cast<qsizetype>(m_unindexed.size());
    stats.regexes = static_cast<qsizetype>(m_regexCount);
    return stats;
}

} // namespace pelko
