#pragma once

#include "blocker/ContentRule.h"
#include "blocker/RuleRequest.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <span>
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
// Immutable once built; any thread may match concurrently. A set loaded from its stored form
// reads its arrays in place from the file's bytes, which it keeps.
class RuleSet {
public:
    struct Stats {
        qsizetype rules = 0;
        qsizetype unindexed = 0; // tried on every request
        qsizetype regexes = 0;   // patterns needing the regular-expression engine
    };

    // What becomes of a rule whose pattern is not a valid regular expression or that has an
    // unknown action or resource type: the list is rejected whole (nothing is built), or the
    // rule is left out.
    enum class InvalidRules { RejectList, SkipRule };
    static std::shared_ptr<const RuleSet> build(const QList<FilterListConverter::Rule> &rules,
                                                InvalidRules invalid = InvalidRules::RejectList);

    ~RuleSet();
    RuleSet(const RuleSet &) = delete;
    RuleSet &operator=(const RuleSet &) = delete;

    bool blocks(const RuleRequest &request) const;
    // The same, with the request's keys already gathered (requestKeys), as an engine of
    // several lists gathers them once for all.
    bool blocks(const RuleRequest &request, std::span<const quint64> keys) const;
    // The index keys an address and its top document's host produce, in every list alike.
    static void requestKeys(const RuleRequest &request, std::vector<quint64> &keys);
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
    // The arrays of a set built here; a stored set has none and reads the file's.
    struct Owned {
        std::vector<Compiled> rules;
        std::vector<Text> pieces;
        std::vector<Domain> domains;
        std::string text;
        std::vector<Slot> slotTable;
        std::vector<quint32> postings;
        std::vector<quint64> keyBits;
        std::vector<quint32> unindexed;
        std::vector<quint32> hiding;
    };

    std::string_view text(Text t) const { return m_text.substr(t.offset, t.size); }
    Text addText(std::string_view text);
    bool parseGlob(Compiled &rule, std::string_view pattern);
    // Null when the pattern is not a valid regular expression.
    static std::unique_ptr<re2::RE2> compileRegex(std::string_view pattern, bool caseSensitive);
    // The rule's expression, compiled at its first use; null when it does not compile.
    const re2::RE2 *regexOf(const Compiled &rule) const;
    bool matchesPattern(const Compiled &rule, const RuleRequest &request) const;
    bool applies(const Compiled &rule, const RuleRequest &request) const;
    bool domainMatches(quint32 first, quint32 count, std::string_view host) const;
    void addWays(const Compiled &rule, std::vector<quint64> &keys, std::vector<Way> &ways) const;
    void buildIndex();
    // Fills the key bits from the slots.
    void markKeys();
    // Points the arrays at the owned ones.
    void viewOwned();
    bool mayHold(quint64 key) const
    {
        const quint64 bit = (key >> 32) & m_keyBitMask;
        return (m_keyBits[bit >> 6] >> (bit & 63)) & 1;
    }

    void collect(std::span<const quint64> keys, std::vector<quint32> &out) const;
    void add(quint64 key, std::vector<quint32> &out) const;
    bool blocksAmong(const RuleRequest &request, const std::vector<quint32> &candidates) const;
    int lastIgnored(const RuleRequest &request, int after) const;

    std::unique_ptr<Owned> m_owned;
    std::shared_ptr<const void> m_stored; // the stored bytes the arrays point into
    std::span<const Compiled> m_rules;
    std::span<const Text> m_pieces;
    std::span<const Domain> m_domains;
    std::string_view m_text;
    // An open-addressing table from key to a range of m_postings (request rules, ascending).
    std::span<const Slot> m_slots;
    std::span<const quint32> m_postings;
    // One bit per hash of the keys in m_slots, small enough to stay in the processor's cache:
    // most keys of an address have no rules, and the bit says so without a walk through the
    // much larger table.
    std::span<const quint64> m_keyBits;
    quint64 m_keyBitMask = 0;
    std::span<const quint32> m_unindexed;
    std::span<const quint32> m_hiding;
    // One per rule with an expression, in rule order; compiled when first needed, so that a
    // stored set is ready before its expressions are.
    quint32 m_regexCount = 0;
    std::unique_ptr<std::atomic<re2::RE2 *>[]> m_regexes;
};

} // namespace pelko
