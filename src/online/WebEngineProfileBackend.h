#pragma once

#include <QNetworkCookie>
#include <QString>

#include <QList>
#include <QUrl>

#include <functional>

class QObject;
class QQuickWebEngineProfile;
class QWebEngineCookieStore;

namespace pelko {

// Where the built-in browser's profile keeps its data.
struct WebEngineProfileSettings {
    QString storageName;
    QString persistentStoragePath;
    QString cachePath;
};

// The web engine's side of WebProfile. It lives in a module of its own (libpelko_webengine.so,
// src/online/webengine) that WebProfile opens when the profile is first made: linked into the
// program, the web engine's libraries took a large part of every start, and the first window
// does not need them. The module includes the web engine's headers; the program sees only this
// interface. Main thread only.
class WebEngineProfileBackend {
public:
    using CookieHandler = std::function<void(const QNetworkCookie &)>;
    // Whether a load of the profile is refused: its address and the web engine's resource
    // type (QWebEngineUrlRequestInfo::ResourceType). Called on the main thread for every load.
    using RequestFilter = std::function<bool(const QUrl &url, int resourceType)>;
    // A script run at document creation in every frame, in the page's own world or in the
    // isolated one.
    struct PageScript {
        QString source;
        bool mainWorld = false;
    };

    virtual ~WebEngineProfileBackend() = default;

    virtual QQuickWebEngineProfile *profile() const = 0;
    // The same profile, as the QML views take it.
    virtual QObject *profileObject() const = 0;
    virtual QWebEngineCookieStore *cookieStore() const = 0;
    virtual QString userAgent() const = 0;
    virtual QString storagePath() const = 0;
    // The store's additions and removals, delivered while `context` exists.
    virtual void watchCookies(QObject *context, CookieHandler added, CookieHandler removed) = 0;
    // Asks the store to report every cookie it holds through the added handler.
    virtual void loadAllCookies() = 0;
    // Deletes every cookie and the HTTP cache and forgets visited links.
    virtual void clearWebsiteData() = 0;
    // Replaces the filter of every load; an empty one lets everything through.
    virtual void setRequestFilter(RequestFilter filter) = 0;
    // Replaces the profile's scripts named `name` by `scripts` (none removes them).
    virtual void replacePageScripts(const QString &name, const QList<PageScript> &scripts) = 0;
};

// The module's one entry point: a backend whose profile is a child of `parent`.
using CreateWebEngineProfile = WebEngineProfileBackend *(const WebEngineProfileSettings &settings, QObject *parent);
inline constexpr const char *createWebEngineProfileSymbol = "pelko_create_web_engine_profile";

} // namespace pelko
