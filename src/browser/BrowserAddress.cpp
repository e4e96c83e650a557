/*
 * Turns typed text into a URL to load. submission trims the text, tries it as an address through
 * resolve and falls back to searchURL, so text that is not blank always gives something to open.
 * allowsNavigation is a separate check that looks at the scheme alone.
 */
#include "browser/BrowserAddress.h"

#include <QUrlQuery>

namespace pelko::BrowserAddress {

QString searchHost()
{
    const QString host = qEnvironmentVariable("PELKO_BROWSER_SEARCH_HOST").trimmed();
    return host.isEmpty() ? QStringLiteral("www.bing.com") : host;
}

std::optional<QUrl> resolve(const QString &text)
{
    if (text.contains(QLatin1Char(' ')))
        return std::nullopt;
    const QUrl typed(text, QUrl::StrictMode);
    const QString scheme = typed.scheme().toLower();
    if (typed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !typed.host().isEmpty())
        return typed;
    if (!text.contains(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')))
        return std::nullopt;
    const QUrl guessed(QStringLiteral("https://") + text, QUrl::StrictMode);
    // The full stop may have been in the path: "a/b.c" gives the host "a" and is refused.
    if (guessed.isValid() && guessed.host().contains(QLatin1Char('.')))
        return guessed;
    return std::nullopt;
}

QUrl searchURL(const QString &text)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(searchHost());
    url.setPath(QStringLiteral("/search"));
    QUrlQuery query;
    // Encoded before it joins the query, so that "a&b+c" travels as "a%26b%2Bc"; a bare "&" would
    // end the value and a bare "+" would be read as a space.
    query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

std::optional<QUrl> submission(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const std::optional<QUrl> address = resolve(trimmed))
        return address;
    return searchURL(trimmed);
}

bool allowsNavigation(const QUrl &url)
{
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("about"),
                                        QStringLiteral("data"), QStringLiteral("blob")};
    return schemes.contains(url.scheme().toLower());
}

} // namespace pelko::BrowserAddress
