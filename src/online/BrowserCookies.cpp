/*
 * Answers the program's cookie questions by taking a snapshot of the profile's CookieMirror and
 * handing it to CookieRules. The queries pass copies of their arguments to free coroutines that
 * hold the profile through a QPointer, so a query waiting for the mirror's initial load uses
 * neither this object nor a deleted profile. With the profile gone the snapshot is empty, and the
 * rules answer as for a browser without cookies.
 */
#include "online/BrowserCookies.h"

#include "online/CookieRules.h"
#include "online/ProxyConfiguration.h"
#include "online/WebProfile.h"

#include <QDateTime>
#include <QNetworkProxy>

namespace pelko {
namespace {

Task<QList<QNetworkCookie>> snapshotOf(QPointer<WebProfile> profile)
{
    if (!profile)
        co_return QList<QNetworkCookie>{};
    // The profile is dereferenced only here, before any wait; from then on the mirror's own guard
    // covers its deletion.
    Task<QList<QNetworkCookie>> snapshot = CookieMirror::snapshot(&profile->cookies());
    co_return co_await std::move(snapshot);
}

Task<std::optional<QString>> makeCookieFile(QPointer<WebProfile> profile, QString pageURL, CookieBrowser browser,
                                            QString folder)
{
    const QList<QNetworkCookie> cookies = co_await snapshotOf(profile);
    co_return CookieRules::writeCookieFile(pageURL, browser, folder, cookies);
}

Task<std::optional<QString>> makeCookieHeader(QPointer<WebProfile> profile, QUrl url)
{
    const QList<QNetworkCookie> cookies = co_await snapshotOf(profile);
    // The clock is read after the wait, so a cookie that expired while the mirror was loading is
    // left out.
    co_return CookieRules::cookieHeader(url, cookies, QDateTime::currentDateTimeUtc());
}

Task<QSet<QString>> findLoggedInSites(QPointer<WebProfile> profile)
{
    const QList<QNetworkCookie> cookies = co_await snapshotOf(profile);
    co_return CookieRules::loggedInSites(cookies);
}

} // namespace

BrowserCookies::BrowserCookies(WebProfile &profile, QObject *parent) : QObject(parent), m_profile(&profile)
{
    connect(&profile.cookies(), &CookieMirror::changed, this, &BrowserCookies::changed);
}

Task<std::optional<QString>> BrowserCookies::cookieFile(QString pageURL, CookieBrowser browser, QString folder)
{
    return makeCookieFile(m_profile, std::move(pageURL), browser, std::move(folder));
}

Task<std::optional<QString>> BrowserCookies::cookieHeader(QUrl url)
{
    return makeCookieHeader(m_profile, std::move(url));
}

Task<QSet<QString>> BrowserCookies::loggedInSites()
{
    return findLoggedInSites(m_profile);
}

Task<> BrowserCookies::clearWebsiteData()
{
    if (m_profile)
        m_profile->clearWebsiteData();
    co_return;
}

void BrowserCookies::applyProxy(const QString &setting)
{
    const std::optional<QNetworkProxy> proxy = proxyConfiguration(setting);
    // A setting that gives no proxy installs NoProxy explicitly, which replaces a proxy set by an
    // earlier call.
    QNetworkProxy::setApplicationProxy(proxy ? *proxy : QNetworkProxy(QNetworkProxy::NoProxy));
}

QString BrowserCookies::userAgent() const
{
    return m_profile ? m_profile->userAgent() : QString();
}

Task<QList<QNetworkCookie>> BrowserCookies::allCookies()
{
    return snapshotOf(m_profile);
}

} // namespace pelko
