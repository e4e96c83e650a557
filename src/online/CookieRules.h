#pragma once

#include "online/DownloadChoices.h"

#include <QDateTime>
#include <QList>
#include <QNetworkCookie>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace pelko {

// The pure rules over one snapshot of the browser's cookies, in the store's order.
namespace CookieRules {

inline constexpr QLatin1String cookieFileName{"browser-cookies.txt"};

// "# Netscape HTTP Cookie File", then one tab-separated line per cookie (domain with
// "#HttpOnly_" for HTTP-only ones, subdomain flag, path, secure, expiry seconds or 0, name,
// value), each ending in a line feed. A cookie with a tab, line feed or carriage return in any
// field is left out, so that no value can add a line of its own.
QString netscapeCookieText(const QList<QNetworkCookie> &cookies);

// None when the site has no sign-in rule; else whether a sign-in cookie of the site is there.
std::optional<bool> isLoggedIn(const QString &siteKey, const QList<QNetworkCookie> &cookies);
QSet<QString> loggedInSites(const QList<QNetworkCookie> &cookies);

// RFC 6265 §5.1.4: the same path, or a prefix that ends in "/" or is followed by "/".
bool pathMatches(const QString &requestPath, const QString &cookiePath);
// A dotted domain takes itself and its subdomains; any other only the exact host.
bool domainMatches(const QString &host, const QString &cookieDomain);

// The Cookie header value for `url` ("a=1; b=2"), or none when no cookie applies.
std::optional<QString> cookieHeader(const QUrl &url, const QList<QNetworkCookie> &cookies, const QDateTime &now);

// Writes the cookies that domain-match the page's host into "browser-cookies.txt" in `folder`
// when there is one and, with a cookie browser chosen, the site is not known to be signed out.
// The file is created with mode 0600 and takes its name atomically. Gives its path, or none
// (nothing reported).
std::optional<QString> writeCookieFile(const QString &pageURL, CookieBrowser browser, const QString &folder,
                                       const QList<QNetworkCookie> &cookies);

} // namespace CookieRules
} // namespace pelko
