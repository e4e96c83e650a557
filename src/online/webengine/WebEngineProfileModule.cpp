// The module opened by WebProfile: the built-in browser's profile over the web engine.
#include "online/WebEngineProfileBackend.h"

#include <QVariant>
#include <QWebEngineCookieStore>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace pelko {
namespace {

// Asks the program's filter about every load of the profile, on the main thread.
class FilteringInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Takes the place of the earlier filter; an empty one lets every request through.
    void setFilter(WebEngineProfileBackend::RequestFilter filter) { m_filter = std::move(filter); }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // The filter answers true to block. The resource type is passed as a plain int, so the
        // program's side needs no web engine header for it.
        if (m_filter && m_filter(info.requestUrl(), int(info.resourceType())))
            info.block(true);
    }

private:
    WebEngineProfileBackend::RequestFilter m_filter;
};

// Joins the profile, its cookie store and the interceptor behind the backend interface. It holds
// plain pointers and has no destructor of its own, so deleting the backend leaves the profile and
// the interceptor alive.
class ProfileBackend final : public WebEngineProfileBackend {
public:
    ProfileBackend(const WebEngineProfileSettings &settings, QObject *parent)
        : m_profile(new QQuickWebEngineProfile(parent))
    {
        // Storage is fixed before the first use of the profile: the cookie store creates it.
        m_profile->setStorageName(settings.storageName);
        // An off-the-record profile keeps its data in memory, so the paths and the disk cache set
        // below need this to be false.
        m_profile->setOffTheRecord(false);
        m_profile->setPersistentStoragePath(settings.persistentStoragePath);
        m_profile->setCachePath(settings.cachePath);
        m_profile->setHttpCacheType(QQuickWebEngineProfile::DiskHttpCache);
        // Only cookies that a site marks as persistent reach the disk; session cookies stay in
        // memory.
        m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::AllowPersistentCookies);
        m_profile->setUrlRequestInterceptor(m_interceptor);
    }

    QQuickWebEngineProfile *profile() const override { return m_profile; }
    QObject *profileObject() const override { return m_profile; }
    QWebEngineCookieStore *cookieStore() const override { return m_profile->cookieStore(); }
    QString userAgent() const override { return m_profile->httpUserAgent(); }
    QString storagePath() const override { return m_profile->persistentStoragePath(); }

    void watchCookies(QObject *context, CookieHandler added, CookieHandler removed) override
    {
        // Both connections end when `context` is destroyed, so a handler may use what lives as
        // long as the context.
        QObject::connect(cookieStore(), &QWebEngineCookieStore::cookieAdded, context, std::move(added));
        QObject::connect(cookieStore(), &QWebEngineCookieStore::cookieRemoved, context, std::move(removed));
    }

    // The store reports each loaded cookie through cookieAdded, so watchCookies has to be called
    // first for the handler to see them.
    void loadAllCookies() override { cookieStore()->loadAllCookies(); }

    void clearWebsiteData() override
    {
        cookieStore()->deleteAllCookies();
        m_profile->clearHttpCache();
    }

    void setRequestFilter(RequestFilter filter) override { m_interceptor->setFilter(std::move(filter)); }

    // The script collection has no public header in this Qt: it is reached through its
    // invokable methods.
    void replacePageScripts(const QString &name, const QList<PageScript> &scripts) override
    {
        QObject *collection = m_profile->property("userScripts").value<QObject *>();
        // Without the collection nothing is removed or inserted.
        if (!collection)
            return;
        QList<QWebEngineScript> found;
        // Script names need not be unique, so all the scripts under `name` are removed before the
        // new ones go in. Without this a second call would run the old and the new scripts
        // together. An empty `scripts` just removes.
        QMetaObject::invokeMethod(collection, "find", Q_RETURN_ARG(QList<QWebEngineScript>, found), Q_ARG(QString, name));
        for (const QWebEngineScript &script : found) {
            bool removed = false;
            QMetaObject::invokeMethod(collection, "remove", Q_RETURN_ARG(bool, removed), Q_ARG(QWebEngineScript, script));
        }
        for (const PageScript &page : scripts) {
            QWebEngineScript script;
            script.setName(name);
            // Runs before the page's own scripts, which may already depend on what ours sets up.
            script.setInjectionPoint(QWebEngineScript::DocumentCreation);
            script.setRunsOnSubFrames(true);
            // The main world shares its JavaScript globals with the page; the application world
            // sees the same DOM but keeps its own variables.
            script.setWorldId(page.mainWorld ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld);
            script.setSourceCode(page.source);
            QMetaObject::invokeMethod(collection, "insert", Q_ARG(QWebEngineScript, script));
        }
    }

private:
    // Both owned by the profile's parent, which outlives this backend.
    QQuickWebEngineProfile *m_profile;
    // Initialised from m_profile, so it must stay declared after it: members are initialised in
    // the order of their declaration.
    FilteringInterceptor *m_interceptor = new FilteringInterceptor(m_profile->parent());
};

} // namespace
} // namespace pelko

// C linkage keeps the symbol name unmangled, so it can be looked up by its plain name when the
// module is loaded. `parent` goes to the profile and the interceptor, not to the returned backend,
// which nothing here deletes.
extern "C" Q_DECL_EXPORT pelko::WebEngineProfileBackend *
pelko_create_web_engine_profile(const pelko::WebEngineProfileSettings &settings, QObject *parent)
{
    return new pelko::ProfileBackend(settings, parent);
}
