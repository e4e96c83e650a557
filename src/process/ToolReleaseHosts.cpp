/*
 * Builds release URLs from two base addresses that the environment can replace, and decides which
 * download URLs are accepted. An override sets a flag next to its address, and that flag is what
 * lets plain http through for a loopback host.
 */
#include "process/ToolReleaseHosts.h"

#include <QHostAddress>

namespace pelko {
namespace {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

QUrl joined(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    return url;
}

} // namespace

ToolReleaseHosts ToolReleaseHosts::fromEnvironment()
{
    return fromEnvironment(QProcessEnvironment::systemEnvironment());
}

ToolReleaseHosts ToolReleaseHosts::fromEnvironment(const QProcessEnvironment &environment)
{
    ToolReleaseHosts hosts;
    const QString site = environment.value(QStringLiteral("PELKO_RELEASE_HOST")).trimmed();
    if (!site.isEmpty()) {
        hosts.site = QUrl(site);
        hosts.siteOverridden = true;
    }
    const QString api = environment.value(QStringLiteral("PELKO_RELEASE_API_HOST")).trimmed();
    if (!api.isEmpty()) {
        hosts.api = QUrl(api);
        hosts.apiOverridden = true;
    }
    return hosts;
}

QUrl ToolReleaseHosts::siteUrl(const QString &path) const { return joined(site, path); }
QUrl ToolReleaseHosts::apiUrl(const QString &path) const { return joined(api, path); }

bool ToolReleaseHosts::isAllowedDownload(const QUrl &url) const
{
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http") || !isLoopbackHost(url.host()))
        return false;
    const auto sameHost = [&](const QUrl &base) { return base.host() == url.host() && base.port() == url.port(); };
    return (siteOverridden && sameHost(site)) || (apiOverridden && sameHost(api));
}

} // namespace pelko
