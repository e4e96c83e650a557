#pragma once

#include "blocker/RuleEngine.h"

#include <QUrl>

#include <functional>

namespace pelko {

// Decides every load of the web profile with the installed content rules. The top document of
// a request is the last main-frame request (Chromium's first-party address can be empty in
// cross-site frames); the browser shows one page at a time. The profile's interceptor calls it
// on the main thread.
class BlockingInterceptor {
public:
    using BlockingPredicate = std::function<bool(const QUrl &page)>;

    void setRules(RuleEngine rules) { m_rules = std::move(rules); }
    void setBlockingPredicate(BlockingPredicate predicate) { m_isBlocking = std::move(predicate); }
    // Whether the load of `url`, of the web engine's resource type, is refused.
    bool blocks(const QUrl &url, int webEngineType);

    static ResourceType resourceType(int webEngineType);

private:
    RuleEngine m_rules;
    BlockingPredicate m_isBlocking;
    QUrl m_topDocument;
};

} // namespace pelko
