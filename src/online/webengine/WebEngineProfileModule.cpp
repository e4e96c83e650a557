// The module opened by WebProfile: the built-in browser's profile over the web engine.
#include "online/WebEngineProfileBackend.h"

#include <QWebEngineCookieStore>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace pelko {
namespace {

class ProfileBackend final : public WebEngineProfileBackend {
public:
    ProfileBackend(const WebEngineProfileSettings &settings, QObject *parent)
        : m_profile(new QQuickWebEngineProfile(parent))
    {
        // Storage is fixed before the first use of the profile: the cookie store creates it.
        m_profile->setStorageName(settings.storageName);
        m_profile->setOffTheRecord(false);
        m_profile->setPersistentStoragePath(settings.persistentStoragePath);
        m_profile->setCachePath(settings.cachePath);
        m_profile->setHttpCacheType(QQuickWebEngineProfile::DiskHttpCache);
        m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::AllowPersistentCookies);
    }

    QQuickWebEngineProfile *profile() const override { return m_profile; }
    QObject *profileObject() const override { return m_profile; }
    QWebEngineCookieStore *cookieStore() const override { return m_profile->cookieStore(); }
    QString userAgent() const override { return m_profile->httpUserAgent(); }
    QString storagePath() const override { return m_profile->persistentStoragePath(); }

    void watchCookies(QObject *context, CookieHandler added, CookieHandler removed) override
    {
        QObject::connect(cookieStore(), &QWebEngineCookieStore::cookieAdded, context, std::move(added));
        QObject::connect(cookieStore(), &QWebEngineCookieStore::cookieRemoved, context, std::move(removed));
    }

    void loadAllCookies() override { cookieStore()->loadAllCookies(); }

    void clearWebsiteData() override
    {
        cookieStore()->deleteAllCookies();
        m_profile->clearHttpCache();
    }

private:
    // Owned by its parent, which outlives this backend.
    QQuickWebEngineProfile *m_profile;
};

} // namespace
} // namespace pelko

extern "C" Q_DECL_EXPORT pelko::WebEngineProfileBackend *
pelko_create_web_engine_profile(const pelko::WebEngineProfileSettings &settings, QObject *parent)
{
    return new pelko::ProfileBackend(settings, parent);
}
