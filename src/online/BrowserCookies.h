#pragma once

#include "async/Task.h"
#include "online/CookieMirror.h"
#include "online/DownloadChoices.h"

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace pelko {

class WebProfile;

// The built-in browser's website data for the rest of the program: the cookie file for
// yt-dlp, the Cookie header of a URL, the signed-in sites, clearing, and the proxy. Every
// operation works on one fresh snapshot of the cookie mirror. Main thread only.
class BrowserCookies : public QObject {
    Q_OBJECT
public:
    explicit BrowserCookies(WebProfile &profile, QObject *parent = nullptr);

    // "browser-cookies.txt" (mode 0600) with the cookies of the page's host, in `folder` — a
    // private work folder of the run that the caller removes when the run ends — or none when
    // the host has no cookie or, with a cookie browser chosen, the site is signed out.
    Task<std::optional<QString>> cookieFile(QString pageURL, CookieBrowser browser, QString folder);
    Task<std::optional<QString>> cookieHeader(QUrl url);
    Task<QSet<QString>> loggedInSites();
    Task<> clearWebsiteData();
    // The proxy of the web engine and of every request that uses the application proxy.
    void applyProxy(const QString &setting);

    // The web profile's own User-Agent, sent by yt-dlp together with the cookie file.
    QString userAgent() const;

    Task<QList<QNetworkCookie>> allCookies();

signals:
    // The profile's cookie store changed (a cookie came, changed or went).
    void changed();

private:
    QPointer<WebProfile> m_profile;
};

} // namespace pelko
