/*
 * Separates the login from a proxy address and puts it back. split() finds the user info within
 * the authority and returns the address without it; join() inserts encoded user info at the same
 * place.
 */
#include "settings/ProxyText.h"

#include <QUrl>

namespace pelko {
namespace {

// Where the authority starts: after "scheme://", else at the start (a bare "host:port").
qsizetype authorityStart(const QString &text)
{
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    return scheme < 0 ? 0 : scheme + 3;
}

QString decoded(const QString &encoded) { return QUrl::fromPercentEncoding(encoded.toUtf8()); }

} // namespace

ProxyText ProxyText::split(const QString &text)
{
    ProxyText parts;
    const qsizetype start = authorityStart(text);
    qsizetype end = text.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = text.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    // The last '@' of the authority ends the user info, as URLs read it.
    const qsizetype at = end > start ? text.lastIndexOf(QLatin1Char('@'), end - 1) : -1;
    // No '@', or only one before the authority: the text has no login and stays unchanged.
    if (at < start) {
        parts.address = text;
        return parts;
    }
    const QString info = text.mid(start, at - start);
    parts.address = text.left(start) + text.mid(at + 1);
    const qsizetype colon = info.indexOf(QLatin1Char(':'));
    parts.user = decoded(colon < 0 ? info : info.left(colon));
    // Only the first colon separates, so "u:p:q" gives the password "p:q", re-encoded below as
    // "u:p%3Aq".
    parts.password = colon < 0 ? QString() : decoded(info.mid(colon + 1));
    parts.userInfo = encodeUserInfo(parts.user, parts.password);
    return parts;
}

QString ProxyText::join(const QString &address, const QString &userInfo)
{
    if (userInfo.isEmpty() || address.trimmed().isEmpty())
        return address;
    const qsizetype start = authorityStart(address);
    return address.left(start) + userInfo + QLatin1Char('@') + address.mid(start);
}

QString ProxyText::encodeUserInfo(const QString &user, const QString &password)
{
    // A password without a user yields no user info.
    if (user.isEmpty())
        return {};
    const auto encode = [](const QString &part) { return QString::fromLatin1(QUrl::toPercentEncoding(part)); };
    return password.isEmpty() ? encode(user) : encode(user) + QLatin1Char(':') + encode(password);
}

} // namespace pelko
