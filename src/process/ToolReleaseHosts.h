#pragma once

#include <QProcessEnvironment>
#include <QUrl>

namespace pelko {

// Where tool releases come from. The defaults are the public code-hosting site and its API;
// PELKO_RELEASE_HOST and PELKO_RELEASE_API_HOST replace them (tests serve releases from
// loopback). Downloads are accepted over https only, except from a host that was overridden
// to a loopback address.
struct ToolReleaseHosts {
    QUrl site = QUrl(QStringLiteral("https://github.com"));
    QUrl api = QUrl(QStringLiteral("https://api.github.com"));

    static ToolReleaseHosts fromEnvironment();
    static ToolReleaseHosts fromEnvironment(const QProcessEnvironment &environment);

    // site + path, api + path
    QUrl siteUrl(const QString &path) const;
    QUrl apiUrl(const QString &path) const;

    // True for https, and for http to 127.0.0.1, ::1 or localhost when that host was set by
    // an override.
    bool isAllowedDownload(const QUrl &url) const;

    bool siteOverridden = false;
    bool apiOverridden = false;
};

} // namespace pelko
