#pragma once

#include "blocker/RuleSet.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace pelko {

// The installed content-rule lists together: a load is blocked when any list blocks it, and
// a page hides what any list hides there. Each list lifts only its own earlier rules.
// Immutable once built; shared between the request interceptor and the page scripts.
class RuleEngine {
public:
    RuleEngine() = default;
    explicit RuleEngine(QList<std::shared_ptr<const RuleSet>> lists) : m_lists(std::move(lists)) {}

    // Converts filter-list texts and indexes the resulting rule lists, as a compile would.
    static RuleEngine fromFilterLists(const QStringList &texts);

    bool isEmpty() const { return m_lists.isEmpty(); }
    const QList<std::shared_ptr<const RuleSet>> &lists() const { return m_lists; }

    bool blocks(const RuleRequest &request) const;
    // Every selector hidden on the page at `pageUrl`, in list and rule order, each once.
    QStringList hiddenSelectors(const QUrl &pageUrl) const;

    // "sel { display: none !important; }" per selector, so that a selector the page's
    // engine rejects takes no other with it.
    static QString styleSheet(const QStringList &selectors);
    // A selector list cut at its top-level commas (not those inside brackets or quotes).
    static QStringList splitSelectorList(QStringView list);

private:
    QList<std::shared_ptr<const RuleSet>> m_lists;
};

} // namespace pelko
