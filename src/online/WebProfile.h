#pragma once

#include "online/CookieMirror.h"
#include "online/WebEngineProfileBackend.h"

#include <QObject>
#include <QString>

#include <memory>

class QQuickWebEngineProfile;
class QWebEngineCookieStore;

namespace pelko {

// The built-in browser's one persistent web profile: sign-ins, cookies and site data live in
// "$XDG_DATA_HOME/Pelko/WebProfile", its HTTP cache in "$XDG_CACHE_HOME/Pelko/WebProfile".
// The browser's views use profile(); BrowserCookies reads the mirror of its cookie store, and
// yt-dlp gets userAgent() with the exported cookies so that site, cookies and User-Agent
// agree. The web engine is opened with the first profile, from the module of
// WebEngineProfileBackend; it needs the OpenGL context that the windows' contexts share
// (SharedOpenGLContext, or Qt::AA_ShareOpenGLContexts set before the application object). Without the module (a broken install) the profile is null, it has no cookies and
// says so in the log. Main thread.
class WebProfile : public QObject {
    Q_OBJECT
public:
    static constexpr const char *storageName = "Pelko";

    explicit WebProfile(QObject *parent = nullptr);
    ~WebProfile() override;

    QQuickWebEngineProfile *profile() const;
    // The profile as a QML view's `profile` takes it; null without the web engine.
    QObject *profileObject() const;
    QWebEngineCookieStore *cookieStore() const;
    CookieMirror &cookies() { return m_cookies; }

    QString userAgent() const;
    QString storagePath() const;

    // Deletes every cookie and the HTTP cache and forgets visited links at once; the site
    // storage (local and session storage, databases, service workers) goes at the next start,
    // before the profile is made (SiteStorageWipe).
    void clearWebsiteData();

    // The content blocker's hold on the profile (see WebEngineProfileBackend); without the
    // module they do nothing.
    void setRequestFilter(WebEngineProfileBackend::RequestFilter filter);
    void replacePageScripts(const QString &name, const QList<WebEngineProfileBackend::PageScript> &scripts);

    // "$XDG_DATA_HOME/Pelko/WebProfile", where the profile keeps its data.
    static QString storageFolder();

    // The module's file, or empty when it is not found.
    static QString modulePath();

private:
    CookieMirror m_cookies;
    // Declared after the mirror: it goes first, and the mirror's connections with it.
    std::unique_ptr<WebEngineProfileBackend> m_backend;
};

} // namespace pelko
