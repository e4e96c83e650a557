/*
 * Reduces hosts to site keys and judges pages by them. videoPageKind takes the key from
 * baseDomain, then applies the path rules of the matching site; a key without rules is checked
 * against the streaming services and otherwise stays undetermined. The remaining functions are
 * lookups that expect such a key, not a full host. The suffix list and the login tables are
 * function-local statics, built on first use and shared by later calls.
 */
#include "online/SiteClassification.h"

#include "online/SiteHosts.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <libpsl.h>


namespace pelko::SiteClassification {
namespace {

const psl_ctx_t *suffixList()
{
    // The system's list when installed, else the copy built into libpsl.
    static const psl_ctx_t *list = [] {
        const psl_ctx_t *latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}

// Gives "" for a relative path and for "/" alone.
QString firstPathSegment(const QString &path)
{
    const QStringList pieces = path.split(QLatin1Char('/'));
    // "/123/x" splits into "", "123", "x": the segment after the root.
    if (pieces.size() < 2 || !path.startsWith(QLatin1Char('/')))
        return {};
    return pieces.at(1);
}

// An empty text passes, so the caller has to rule that out first.
bool allNumeric(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isNumber())
            return false;
    }
    return true;
}

} // namespace

QString baseDomain(const QString &host)
{
    const QStringList labels = host.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString normalized = labels.join(QLatin1Char('.'));
    if (labels.size() < 2)
        return normalized;
    QHostAddress address;
    if (address.setAddress(normalized))
        return normalized;
    const QByteArray utf8 = normalized.toUtf8();
    // The result points into `utf8`, so it is copied while that buffer lives. Null comes back when
    // the host has no registrable part, for example when it is itself a public suffix.
    if (const char *registrable = psl_registrable_domain(suffixList(), utf8.constData()))
        return QString::fromUtf8(registrable);
    return normalized;
}

VideoPageKind videoPageKind(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return VideoPageKind::Undetermined;
    // Compared before the host is reduced: baseDomain would leave only "apple.com", for which
    // there is no rule below.
    if (host == SiteHosts::appleTV)
        return VideoPageKind::ProtectedService;

    const QString key = baseDomain(host);
    const QString path = url.path(QUrl::FullyEncoded);
    const auto pageIf = [](bool isVideo) { return isVideo ? VideoPageKind::VideoPage : VideoPageKind::OtherPage; };

    if (key == SiteHosts::youtube) {
        if (path == QLatin1String("/watch") && url.query(QUrl::FullyEncoded).contains(QLatin1String("v=")))
            return VideoPageKind::VideoPage;
        return pageIf(path.startsWith(QLatin1String("/shorts/")) || path.startsWith(QLatin1String("/live/")));
    }
    // The slash and at least one more character: "/" alone is the site's front page.
    if (key == SiteHosts::youtubeShortLink || key == SiteHosts::bilibiliShortLink)
        return pageIf(path.size() >= 2);
    if (key == SiteHosts::bilibili)
        return pageIf(path.startsWith(QLatin1String("/video/")) || path.startsWith(QLatin1String("/bangumi/play/")));
    // "/123456" is a video page, "/channels/123456" is not, because only the first segment counts.
    if (key == SiteHosts::vimeo) {
        const QString segment = firstPathSegment(path);
        return pageIf(!segment.isEmpty() && allNumeric(segment));
    }
    if (key == SiteHosts::tiktok)
        return pageIf(path.contains(QLatin1String("/video/")));
    if (key == SiteHosts::instagram) {
        const QString segment = firstPathSegment(path);
        return pageIf(segment == QLatin1String("reel") || segment == QLatin1String("reels") || segment == QLatin1String("p"));
    }
    // A post may hold a video or only text, so the URL cannot settle it.
    if (key == SiteHosts::x || key == SiteHosts::twitter)
        return path.contains(QLatin1String("/status/")) ? VideoPageKind::Undetermined : VideoPageKind::OtherPage;
    if (isProtectedServiceDomain(key))
        return VideoPageKind::ProtectedService;
    return VideoPageKind::Undetermined;
}

// Only the keys listed here have a name; "twitter.com" and the short-link hosts come back
// unchanged.
QString siteDisplayName(const QString &siteKey)
{
    if (siteKey == SiteHosts::youtube)
        return QStringLiteral("YouTube");
    if (siteKey == SiteHosts::bilibili)
        return QCoreApplication::translate("Browser", "哔哩哔哩");
    if (siteKey == SiteHosts::vimeo)
        return QStringLiteral("Vimeo");
    if (siteKey == SiteHosts::x)
        return QStringLiteral("X");
    if (siteKey == SiteHosts::tiktok)
        return QStringLiteral("TikTok");
    if (siteKey == SiteHosts::instagram)
        return QStringLiteral("Instagram");
    return siteKey;
}

// A site added here must also be added to loginSites(), which is a separate list because a hash
// has no fixed order.
const QHash<QString, QSet<QString>> &loginCookieNames()
{
    static const QHash<QString, QSet<QString>> names{
        {QString(SiteHosts::youtube), {QStringLiteral("SAPISID"), QStringLiteral("__Secure-3PAPISID"), QStringLiteral("LOGIN_INFO")}},
        {QString(SiteHosts::bilibili), {QStringLiteral("SESSDATA")}},
    };
    return names;
}

const QList<QString> &loginSites()
{
    static const QList<QString> sites{QString(SiteHosts::youtube), QString(SiteHosts::bilibili)};
    return sites;
}

bool isProtectedServiceDomain(const QString &siteKey)
{
    for (const QLatin1String domain : SiteHosts::protectedServices) {
        if (siteKey == domain)
            return true;
    }
    return false;
}

QString kindName(VideoPageKind kind)
{
    // Without a default case the compiler can warn about a kind that has no name yet; the return
    // below covers values outside the enum.
    switch (kind) {
    case VideoPageKind::VideoPage: return QStringLiteral("videoPage");
    case VideoPageKind::OtherPage: return QStringLiteral("otherPage");
    case VideoPageKind::ProtectedService: return QStringLiteral("protectedService");
    case VideoPageKind::Undetermined: return QStringLiteral("undetermined");
    }
    return {};
}

} // namespace pelko::SiteClassification
