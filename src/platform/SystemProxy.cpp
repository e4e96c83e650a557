/*
 * Turns the session's proxy variables into one normalised address. systemProxy() tries the names
 * in order and proxyFrom() checks each value, so an unusable entry is passed over and the search
 * goes on.
 */
#include "platform/SystemProxy.h"

#include <QUrl>

namespace pelko {
namespace {

std::optional<QString> proxyFrom(const QString &value)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // A bare "host:port" is common in these variables; read it as an http address.
    QUrl url(text.contains(QStringLiteral("://")) ? text : QStringLiteral("http://") + text);
    // port() is -1 when none is written, so "proxyhost" alone is refused, while "proxyhost:3128"
    // passes.
    if (!url.isValid() || url.host().isEmpty() || url.port() < 0)
        return std::nullopt;
    QString host = url.host(QUrl::FullyEncoded);
    // QUrl returns an IPv6 host without its brackets; "::1" needs them back to keep the port
    // distinct.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("http://%1:%2").arg(host).arg(url.port());
}

} // namespace

std::optional<QString> systemProxy()
{
    return systemProxy(QProcessEnvironment::systemEnvironment());
}

std::optional<QString> systemProxy(const QProcessEnvironment &environment)
{
    for (const char *name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
        if (auto proxy = proxyFrom(environment.value(QString::fromLatin1(name))))
            return proxy;
    }
    return std::nullopt;
}

} // namespace pelko
