#include "blocker/BlockingInterceptor.h"

namespace pelko {

BlockingInterceptor::BlockingInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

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
    default:
        return ResourceType::Other;
    }
}

void BlockingInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        m_topDocument = info.requestUrl();
    if (m_rules.isEmpty() || (m_isBlocking && !m_isBlocking(m_topDocument)))
        return;
    if (m_rules.blocks(RuleRequest::make(info.requestUrl(), m_topDocument, resourceType(info.resourceType()))))
        info.block(true);
}

} // namespace pelko

// Compiled here rather than with the area's other meta-objects, so that a program using the
// blocker without its web side does not link the web engine.
#include "moc_BlockingInterceptor.cpp"
