/*
 * Decides which cookies of a snapshot apply to a URL, which sites are signed in, and how cookies
 * are written out for yt-dlp. cookieHeader() filters by domain, path, secure flag and expiry,
 * while writeCookieFile() filters by domain alone and puts the rest into the file's fields.
 * Sign-in checks look for known cookie names on the site's base domain. Nothing is kept between
 * calls, so the same snapshot can be passed to several of these functions.
 */
#include "online/CookieRules.h"

#include "online/PrivateFile.h"
#include "online/SiteClassification.h"

#include <QDir>

#include <algorithm>

namespace pelko::CookieRules {
namespace {

QString withoutLeadingDot(const QString &domain)
{
    return domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
}

bool isOfSite(const QNetworkCookie &cookie, const QString &siteKey)
{
    // The cookie's domain goes through the same baseDomain() that gives writeCookieFile() its site
    // key, so both sides are compared in one form.
    return SiteClassification::baseDomain(withoutLeadingDot(cookie.domain())) == siteKey;
}

bool breaksLines(const QString &field)
{
    return field.contains(QLatin1Char('\t')) || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'));
}

// yt-dlp encodes its cookie headers as Latin-1 and aborts every request of a site when one
// cookie does not fit; the web engine keeps UTF-8 names and values.
bool isPrintableAscii(const QByteArray &field)
{
    // Bytes of a multi-byte UTF-8 character fail whether char is signed or not: they are negative,
    // below 0x20, or above 0x7e.
    return std::all_of(field.begin(), field.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

} // namespace

QString netscapeCookieText(const QList<QNetworkCookie> &cookies)
{
    QString text = QStringLiteral("# Netscape HTTP Cookie File\n");
    for (const QNetworkCookie &cookie : cookies) {
        const QString domain = cookie.domain();
        // A session cookie has no valid expiration date and is written as 0. Other dates are cut
        // to whole seconds, so 1700000000999 ms becomes 1700000000.
        const QString expiry = cookie.expirationDate().isValid()
            ? QString::number(cookie.expirationDate().toMSecsSinceEpoch() / 1000)
            : QStringLiteral("0");
        const QStringList fields{
            cookie.isHttpOnly() ? QStringLiteral("#HttpOnly_") + domain : domain,
            domain.startsWith(QLatin1Char('.')) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
            cookie.path(),
            cookie.isSecure() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
            expiry,
            QString::fromUtf8(cookie.name()),
            QString::fromUtf8(cookie.value()),
        };
        // An unfit cookie is dropped whole, since changing a name or value would send the site
        // something it never set. The other cookies are still written.
        if (std::any_of(fields.begin(), fields.end(), breaksLines) || !isPrintableAscii(cookie.name())
            || !isPrintableAscii(cookie.value()))
            continue;
        text += fields.join(QLatin1Char('\t'));
        text += QLatin1Char('\n');
    }
    return text;
}

std::optional<bool> isLoggedIn(const QString &siteKey, const QList<QNetworkCookie> &cookies)
{
    const auto rule = SiteClassification::loginCookieNames().constFind(siteKey);
    // No rule means unknown, which callers must keep apart from signed out: writeCookieFile()
    // refuses only on a definite false.
    if (rule == SiteClassification::loginCookieNames().constEnd())
        return std::nullopt;
    for (const QNetworkCookie &cookie : cookies) {
        if (rule->contains(QString::fromUtf8(cookie.name())) && isOfSite(cookie, siteKey))
            return true;
    }
    return false;
}

QSet<QString> loggedInSites(const QList<QNetworkCookie> &cookies)
{
    QSet<QString> sites;
    for (const QString &site : SiteClassification::loginSites()) {
        if (isLoggedIn(site, cookies).value_or(false))
            sites.insert(site);
    }
    return sites;
}

bool pathMatches(const QString &requestPath, const QString &cookiePath)
{
    const QString path = cookiePath.isEmpty() ? QStringLiteral("/") : cookiePath;
    // Equality is settled first, so past the prefix test the request path is longer than the
    // cookie path and at(path.size()) stays in range. Cookie path "/docs" takes "/docs/x", where
    // index 5 is "/", but not "/docsets", where it is "e".
    if (requestPath == path)
        return true;
    if (!requestPath.startsWith(path))
        return false;
    return path.endsWith(QLatin1Char('/')) || requestPath.at(path.size()) == QLatin1Char('/');
}

bool domainMatches(const QString &host, const QString &cookieDomain)
{
    const QString domain = cookieDomain.toLower();
    if (domain.startsWith(QLatin1Char('.')))
        return host == domain.mid(1) || host.endsWith(domain);
    return host == domain;
}

std::optional<QString> cookieHeader(const QUrl &url, const QList<QNetworkCookie> &cookies, const QDateTime &now)
{
    // The encoded form turns an international host name into its ASCII form, so the comparison
    // with cookie domains is between ASCII names.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return std::nullopt;
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    const bool https = url.scheme() == QLatin1String("https");
    QStringList pairs;
    for (const QNetworkCookie &cookie : cookies) {
        if (!domainMatches(host, cookie.domain()) || !pathMatches(path, cookie.path()))
            continue;
        if (cookie.isSecure() && !https)
            continue;
        // A cookie without a date is a session cookie and stays; one that expires exactly at `now`
        // is already out.
        if (cookie.expirationDate().isValid() && cookie.expirationDate() <= now)
            continue;
        pairs << QString::fromUtf8(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    }
    if (pairs.isEmpty())
        return std::nullopt;
    return pairs.join(QStringLiteral("; "));
}

std::optional<QString> writeCookieFile(const QString &pageURL, CookieBrowser browser, const QString &folder,
                                       const QList<QNetworkCookie> &cookies)
{
    const QUrl url(pageURL, QUrl::StrictMode);
    // An address that strict parsing rejects is treated like one without a host, and no file is
    // written.
    const QString host = url.isValid() ? url.host(QUrl::FullyEncoded) : QString();
    if (host.isEmpty())
        return std::nullopt;
    // Only what the browser would send to the page's host goes to yt-dlp: a sign-in on one
    // site never travels with the pages of another.
    const QString lowerHost = host.toLower();
    QList<QNetworkCookie> forHost;
    std::copy_if(cookies.begin(), cookies.end(), std::back_inserter(forHost),
                 [&](const QNetworkCookie &c) { return domainMatches(lowerHost, c.domain()); });
    if (forHost.isEmpty())
        return std::nullopt;
    const QString siteKey = SiteClassification::baseDomain(host);
    // The comparison is true only for a definite false; a site without a rule gives nullopt and
    // goes on. All cookies are searched, not just `forHost`, so a sign-in cookie held by another
    // host of the site can still count.
    if (browser != CookieBrowser::None && isLoggedIn(siteKey, cookies) == false)
        return std::nullopt;
    const QString path = QDir(folder).filePath(cookieFileName);
    if (!writePrivateFile(path, netscapeCookieText(forHost).toUtf8()))
        return std::nullopt;
    return path;
}

} // namespace pelko::CookieRules
