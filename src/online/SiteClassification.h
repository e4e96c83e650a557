#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

namespace pelko {

// What kind of page a URL is, for the browser's media detection.
enum class VideoPageKind {
    VideoPage,        // a video page of a known site
    OtherPage,        // a page of a known site that is not a video page
    ProtectedService, // a subscription streaming service; its videos are never offered
    Undetermined,     // no host, an unknown site, or a page that may or may not hold a video
};

// Stateless rules over sites, shared by the browser, the download pipeline and the library.
namespace SiteClassification {

// The site key of a host: its registrable domain by the public-suffix list, lower-case, with
// empty labels (leading, trailing or doubled dots) dropped. A host that is itself a public
// suffix, a single label or an IP address is its own key; an empty host gives "".
QString baseDomain(const QString &host);

VideoPageKind videoPageKind(const QUrl &url);

// "YouTube", "哔哩哔哩" (table "Browser"), "Vimeo", "X", "TikTok", "Instagram"; any other
// key is returned as it is.
QString siteDisplayName(const QString &siteKey);

// Site key → cookie names whose presence proves a sign-in.
const QHash<QString, QSet<QString>> &loginCookieNames();
// The keys of loginCookieNames(), in a fixed order.
const QList<QString> &loginSites();

bool isProtectedServiceDomain(const QString &siteKey);

// The lower-case machine name of a kind: "videoPage", "otherPage", "protectedService",
// "undetermined".
QString kindName(VideoPageKind kind);

} // namespace SiteClassification
} // namespace pelko
