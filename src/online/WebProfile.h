#pragma once

#include "online/CookieMirror.h"

#include <QObject>
#include <QString>

class QQuickWebEngineProfile;
class QWebEngineCookieStore;

namespace pelko {

// The built-in browser's one persistent web profile: sign-ins, cookies and site data live in
// "$XDG_DATA_HOME/Pelko/WebProfile", its HTTP cache in "$XDG_CACHE_HOME/Pelko/WebProfile".
// The browser's views use profile(); BrowserCookies reads the mirror of its cookie store, and
// yt-dlp gets userAgent() with the exported cookies so that site, cookies and User-Agent
// agree. Needs QtWebEngineQuick::initialize() before the application object; main thread.
class WebProfile : public QObject {
    Q_OBJECT
public:
    static constexpr const char *storageName = "Pelko";

    explicit WebProfile(QObject *parent = nullptr);
    ~WebProfile() override;

    QQuickWebEngineProfile *profile() const { return m_profile; }
    QWebEngineCookieStore *cookieStore() const;
    CookieMirror &cookies() { return m_cookies; }

    QString userAgent() const;
    QString storagePath() const;

    // Deletes every cookie and the HTTP cache and forgets visited links.
    void clearWebsiteData();

private:
    QQuickWebEngineProfile *m_profile;
    CookieMirror m_cookies;
};

} // namespace pelko
