/*
 * Decides whether a page load is refused, by translating the web engine's resource type and asking
 * the rule engine. blocks also remembers the last main-frame URL, which later requests are judged
 * against, so a page's main-frame request has to come before those of its parts.
 */
#include "blocker/BlockingInterceptor.h"

// Only the enumeration of resource types: the interceptor itself lives in the web engine module.
#include <QWebEngineUrlRequestInfo>

namespace pelko {

// Takes a plain int, so the header needs no web engine types. Several engine types share one rule
// type: workers count as scripts and favicons as images.
ResourceType BlockingInterceptor::resourceType(int webEngineType)
{
    switch (webEngineType) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadMainFrame:
    case QWebEngineUrlRequestInfo::ResourceTypeNavigationPreloadSubFrame:
        return ResourceType::Document;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        return ResourceType::StyleSheet;
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
    case QWebEngineUrlRequestInfo::ResourceTypeWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeSharedWorker:
    case QWebEngineUrlRequestInfo::ResourceTypeServiceWorker:
        return ResourceType::Script;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        return ResourceType::Image;
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        return ResourceType::Font;
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
    case QWebEngineUrlRequestInfo::ResourceTypeObject:
    case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        return ResourceType::Media;
    case QWebEngineUrlRequestInfo::ResourceTypeXhr:
        return ResourceType::Raw;
    case QWebEngineUrlRequestInfo::ResourceTypePing:
    case QWebEngineUrlRequestInfo::ResourceTypeCspReport:
        return ResourceType::Ping;
    case QWebEngineUrlRequestInfo::ResourceTypeWebSocket:
        return ResourceType::WebSocket;
    // Types not named above, new ones included, still reach the rules as Other.
    default:
        return ResourceType::Other;
    }
}

bool BlockingInterceptor::blocks(const QUrl &url, int webEngineType)
{
    // Recorded before the early return, so the page is known even while there are no rules or
    // blocking is off for it.
    if (webEngineType == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        m_topDocument = url;
    // The predicate is asked about the page, not the loaded URL: an image from B on page A follows
    // the choice made for A. Without a predicate the rules apply everywhere.
    if (m_rules.isEmpty() || (m_isBlocking && !m_isBlocking(m_topDocument)))
        return false;
    return m_rules.blocks(RuleRequest::make(url, m_topDocument, resourceType(webEngineType)));
}

} // namespace pelko
