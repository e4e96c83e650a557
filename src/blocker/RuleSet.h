#pragma once

#include "blocker/ContentRule.h"
#include "blocker/RuleRequest.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

namespace pelko {

// One compiled content-rule list, indexed for matching. Rules act in order: a "block" or
// "css-display-none" rule takes effect unless a later "ignore-previous-rules" rule of this
// list applies to the same load. A request is matched only against the rules its tokens,
// its top document's host and a short list of unindexed rules select.
// Immutable once built; any thread may match concurrently.
class RuleSet {
public:
    struct Stats {
        qsizetype rules = 0;
        qsizetype unindexed = 0; // tried on every request
        qsizetype regexes = 0;   // patterns needing the regular-expression engine
    };

    // Nothing when a rule's pattern is not a valid regular expression or a rule has an
    // unknown action or resource type: the list is rejected whole.
    static std::shared_ptr<const RuleSet> build(const QList<FilterListConverter::Rule> &rules);

    ~RuleSet();
    RuleSet(const RuleSet &) = delete;
    RuleSet &operator=(const RuleSet &) = delete;

    bool blocks(const RuleRequest &request) const;
    // The selectors hidden on a page: `document` is the page's own load.
    QStringList hiddenSelectors(const RuleRequest &document) const;

    Stats stats() const;
    // How many rules a decision on `request` tries: each key the address holds adds its rules
    // once, however often it repeats.
    qsizetype candidateCount(const RuleRequest &request) const;

    // One rule, flat: its texts are ranges of the set's text arena, so that a set is a few
    // arrays and a stored set loads without an allocation per rule.
    struct Text {
        quint32 offset = 0;
        quint32 size = 0;
    };
    struct Domain {
        Text name;
        quint32 subdomains = 0; // "*": the domain's subdomains match too
    };
    struct Compiled {
        enum class Action : quint8 { Block, Ignore, Hide, None };
        enum class Anchor : quint8 { None, Start, Host };
        // Flags are bytes, 0 or 1, so that a stored record read back holds no invalid bool.
        Action action = Action::None;
        quint8 caseSensitive = 0;
        quint8 matchesAll = 0;
        Anchor anchor = Anchor::None;
        quint8 endAnchor = 0;
        quint8 hasIfDomain = 0;
        quint8 load = 0; // 0 any, 1 first party, 2 third party
        quint8 reserved = 0;
        quint16 types = ResourceTypes::all;
        quint16 reserved2 = 0;
        quint32 firstPiece = 0; // literal pieces between ".*" gaps, in m_pieces
        quint32 pieceCount = 0;
        quint32 firstIfDomain = 0; // in m_domains
        quint32 ifDomainCount = 0;
        quint32 firstUnlessDomain = 0;
        quint32 unlessDomainCount = 0;
        quint32 regex = noRegex; // index in m_regexes
        Text pattern;            // the regular expression, for a rule with one
        Text selector;           // UTF-8, for a hiding rule
    };
    static constexpr quint32 noRegex = 0xffffffffu;
    // Changes whenever the keys a request produces change: a stored index made with other
    // keys would miss its rules.
    static quint64 indexFingerprint();

private:
    friend class RuleSetFile;
    RuleSet();
    struct Slot {
        quint64 key = 0; // 0: free
        quint32 begin = 0;
        quint32 count = 0;
    };
    struct Way;

    std::string_view text(Text t) const { return std::string_view(m_text).substr(t.offset, t.size); }
    Text addText(std::string_view text);
    bool parseGlob(Compiled &rule, std::string_view pattern);
    // Null when the pattern is not a valid regular expression.
    static std::unique_ptr<re2::RE2> compileRegex(std::string_view pattern, bool caseSensitive);
    bool matchesPattern(const Compiled &rule, const RuleRequest &request) const;
    bool applies(const Compiled &rule, const RuleRequest &request) const;
    bool domainMatches(quint32 first, quint32 count, std::string_view host) const;
    void addWays(const Compiled &rule, std::vector<quint64> &keys, std::vector<Way> &ways) const;
    void buildIndex();
    // Fills m_keyBits from m_slots.
    void markKeys();
    bool mayHold(quint64 key) const
    {
        const quint64 bit = (key >> 32) & m_keyBitMask;
        return (m_keyBits[bit >> 6] >> (bit & 63)) & 1;
    }

    void collect(const RuleRequest &request, std::vector<quint32> &out) const;
    void add(quint64 key, std::vector<quint32> &out) const;
    int lastIgnored(const RuleRequest &request, int after) const;

    std::vector<Compiled> m_rules;
    std::vector<Text> m_pieces;
    std::vector<Domain> m_domains;
    std::string m_text;
    std::vector<std::unique_ptr<re2::RE2>> m_regexes;
    // An open-addressing table from key to a range of m_postings (request rules, ascending).
    std::vector<Slot> m_slots;
    std::vector<quint32> m_postings;
    // One bit per hash of the keys in m_slots, small enough to stay in the processor's cache:
    // most keys of an address have no rules, and the bit says so without a walk through the
    // much larger table.
    std::vector<quint64> m_keyBits;
    quint64 m_keyBitMask = 0;
    std::vector<quint32> m_unindexed;
    std::vector<quint32> m_hiding;
};

} // namespace pelko
