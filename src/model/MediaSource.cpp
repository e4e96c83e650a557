/*
 * Sorts a source address into a known site by its host and gives each site a label for display.
 * detect first returns Local for whatever has no usable host, then tries the known sites in turn
 * and falls back to Web. Nothing is kept between calls.
 */
#include "model/MediaSource.h"

#include <QCoreApplication>
#include <QUrl>

namespace pelko {
namespace {

// Whether `host` is `domain` itself or one of its subdomains.
bool isOnDomain(const QString &host, QLatin1String domain)
{
    // The equality test comes first so that the index cannot fall below 0: a host that ends with
    // the domain but differs from it must be longer. "m.x.com" has a dot before "x.com" and
    // matches; "notx.com" has a "t" there and does not.
    return host == domain || (host.endsWith(domain) && host.at(host.size() - domain.size() - 1) == QLatin1Char('.'));
}

bool isOnAny(const QString &host, std::initializer_list<QLatin1String> domains)
{
    for (const QLatin1String domain : domains) {
        if (isOnDomain(host, domain))
            return true;
    }
    return false;
}

} // namespace

namespace MediaSources {

QString displayName(MediaSource source)
{
    switch (source) {
    case MediaSource::YouTube: return QStringLiteral("YouTube");
    case MediaSource::Bilibili: return QStringLiteral("Bilibili");
    case MediaSource::X: return QStringLiteral("X");
    case MediaSource::Web: return QCoreApplication::translate("App", "其他网站");
    case MediaSource::Local: return QCoreApplication::translate("App", "本地导入");
    }
    return {};
}

MediaSource detect(const std::optional<QString> &address)
{
    if (!address)
        return MediaSource::Local;
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return MediaSource::Local;
    // As written, escapes left alone, then lower-cased.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return MediaSource::Local;
    if (isOnAny(host, {QLatin1String("youtube.com"), QLatin1String("youtu.be")}))
        return MediaSource::YouTube;
    if (isOnAny(host, {QLatin1String("bilibili.com"), QLatin1String("b23.tv")}))
        return MediaSource::Bilibili;
    if (isOnAny(host, {QLatin1String("x.com"), QLatin1String("twitter.com")}))
        return MediaSource::X;
    return MediaSource::Web;
}

} // namespace MediaSources

} // namespace pelko
