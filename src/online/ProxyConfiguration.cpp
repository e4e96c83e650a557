/*
 * Turns a proxy setting into a QNetworkProxy. A missing scheme is supplied first, then takePort
 * cuts the port out of the text, and only the remainder goes through strict URL parsing. A missing
 * port, an invalid URL or an empty host gives no proxy.
 */
#include "online/ProxyConfiguration.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace pelko {
namespace {

// QUrl refuses ports beyond 65535, so the port is read from the authority by hand and the
// URL is parsed without it.
std::optional<qint64> takePort(QString &text)
{
    static const QRegularExpression authority(QStringLiteral("^([^:/?#]+://)([^/?#]*)"));
    const QRegularExpressionMatch match = authority.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString hostPort = match.captured(2);
    static const QRegularExpression portSuffix(QStringLiteral(":([0-9]+)$"));
    const QRegularExpressionMatch port = portSuffix.match(hostPort);
    if (!port.hasMatch() || hostPort.endsWith(QLatin1Char(']')))
        return std::nullopt;
    bool ok = false;
    qint64 value = port.captured(1).left(12).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Only the first 12 digits were converted, so a longer number becomes the top port; a shorter
    // one such as 70000 is returned as it is and clamped by the caller.
    if (port.captured(1).size() > 12)
        value = 65535;
    text.remove(match.capturedStart(2) + port.capturedStart(0), port.capturedLength(0));
    return value;
}

} // namespace

std::optional<QNetworkProxy> proxyConfiguration(const QString &setting)
{
    QString text = setting;
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("http://"));
    const std::optional<qint64> port = takePort(text);
    if (!port)
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    const auto clamped = static_cast<quint16>(std::clamp<qint64>(*port, 0, 65535));
    const bool socks = url.scheme().toLower().startsWith(QLatin1String("socks"));
    return QNetworkProxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, host, clamped,
                         url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded));
}

} // namespace pelko
