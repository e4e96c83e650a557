#pragma once

#include "blocker/RuleEngine.h"

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

namespace pelko {

// Executes the installed content rules on every load of the web profile. The top document of
// a request is the last main-frame request (Chromium's first-party address can be empty in
// cross-site frames); the browser shows one page at a time. Runs on the main thread, where
// the web engine calls interceptors.
class BlockingInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using BlockingPredicate = std::function<bool(const QUrl &page)>;

    explicit BlockingInterceptor(QObject *parent = nullptr);

    void setRules(RuleEngine rules) { m_rules = std::move(rules); }
    void setBlockingPredicate(BlockingPredicate predicate) { m_isBlocking = std::move(predicate); }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    static ResourceType resourceType(int webEngineType);

private:
    RuleEngine m_rules;
    BlockingPredicate m_isBlocking;
    QUrl m_topDocument;
};

} // namespace pelko
