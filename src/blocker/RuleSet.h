#pragma once

#include "blocker/ContentRule.h"
#include "blocker/RuleRequest.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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

    struct Compiled; // one rule, internal

private:
    RuleSet();
    struct Slot {
        quint64 key = 0; // 0: free
        quint32 begin = 0;
        quint32 count = 0;
    };

    void collect(const RuleRequest &request, std::vector<quint32> &out) const;
    void add(quint64 key, std::vector<quint32> &out) const;
    int lastIgnored(const RuleRequest &request, int after) const;

    std::vector<std::unique_ptr<Compiled>> m_rules;
    // An open-addressing table from key to a range of m_postings (request rules, ascending).
    std::vector<Slot> m_slots;
    std::vector<quint32> m_postings;
    std::vector<quint32> m_unindexed;
    std::vector<quint32> m_hiding;
};

} // namespace pelko
