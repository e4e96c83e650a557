#include "online/WebProfile.h"

#include "platform/AppDirectories.h"

#include <QWebEngineCookieStore>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace pelko {

WebProfile::WebProfile(QObject *parent)
    : QObject(parent), m_profile(new QQuickWebEngineProfile(this))
{
    // Storage is fixed before the first use of the profile: the cookie store below creates it.
    m_profile->setStorageName(QString::fromLatin1(storageName));
    m_profile->setOffTheRecord(false);
    m_profile->setPersistentStoragePath(AppDirectories::supportFolder(QStringLiteral("WebProfile")));
    m_profile->setCachePath(AppDirectories::createDirectory(AppDirectories::cacheFolder() + QStringLiteral("/WebProfile")));
    m_profile->setHttpCacheType(QQuickWebEngineProfile::DiskHttpCache);
    m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::AllowPersistentCookies);
    m_cookies.attach(m_profile->cookieStore());
}

WebProfile::~WebProfile() = default;

QWebEngineCookieStore *WebProfile::cookieStore() const
{
    return m_profile->cookieStore();
}

QString WebProfile::userAgent() const
{
    return m_profile->httpUserAgent();
}

QString WebProfile::storagePath() const
{
    return m_profile->persistentStoragePath();
}

void WebProfile::clearWebsiteData()
{
    m_profile->cookieStore()->deleteAllCookies();
    m_profile->clearHttpCache();
    m_cookies.clear();
}

} // namespace pelko
