/*
 * Loads the web engine backend from its module when a WebProfile is constructed, and passes
 * profile calls on to it. If the module file or its factory function cannot be had, the backend
 * stays null for the object's whole life: accessors then answer null or an empty string, and
 * setters drop what they are given. The cookie mirror is used in both cases, either attached to
 * the backend or marked loaded.
 */
#include "online/WebProfile.h"

#include "online/SiteStorageWipe.h"
#include "online/WebEngineProfileBackend.h"
#include "platform/AppDirectories.h"
#include "platform/ProgramModule.h"

#include <QLibrary>

namespace pelko {
namespace {

WebEngineProfileBackend *openBackend(QObject *parent)
{
    const QString path = WebProfile::modulePath();
    if (path.isEmpty()) {
        qWarning("pelko: the web engine module (libpelko_webengine.so) is missing");
        return nullptr;
    }
    // Stays loaded: the profile's objects run its code until the process ends.
    QLibrary module(path);
    // resolve() loads the library first if needed, so a null result covers both a failed load and
    // a missing symbol.
    auto *create = reinterpret_cast<CreateWebEngineProfile *>(module.resolve(createWebEngineProfileSymbol));
    if (!create) {
        qWarning("pelko: cannot open the web engine module: %s", qPrintable(module.errorString()));
        return nullptr;
    }
    // Site storage that a clearing of the login data could not remove from the running
    // profile goes now, before the engine opens it.
    const QString storage = WebProfile::storageFolder();
    SiteStorageWipe::wipeIfRequested(storage);
    const WebEngineProfileSettings settings{
        QString::fromLatin1(WebProfile::storageName),
        storage,
        AppDirectories::createDirectory(AppDirectories::cacheFolder() + QStringLiteral("/WebProfile"))};
    return create(settings, parent);
}

} // namespace

WebProfile::WebProfile(QObject *parent) : QObject(parent), m_backend(openBackend(this))
{
    // Without a backend nothing will ever report cookies, so the mirror is marked loaded at once
    // and stays empty.
    if (m_backend)
        m_cookies.attach(*m_backend);
    else
        m_cookies.markLoaded();
}

WebProfile::~WebProfile() = default;

QString WebProfile::storageFolder()
{
    return AppDirectories::supportFolder(QStringLiteral("WebProfile"));
}

QString WebProfile::modulePath()
{
    return programModulePath(PELKO_WEBENGINE_MODULE_INSTALLED, PELKO_WEBENGINE_MODULE_BUILT);
}

QQuickWebEngineProfile *WebProfile::profile() const
{
    return m_backend ? m_backend->profile() : nullptr;
}

QObject *WebProfile::profileObject() const
{
    return m_backend ? m_backend->profileObject() : nullptr;
}

QWebEngineCookieStore *WebProfile::cookieStore() const
{
    return m_backend ? m_backend->cookieStore() : nullptr;
}

QString WebProfile::userAgent() const
{
    return m_backend ? m_backend->userAgent() : QString();
}

QString WebProfile::storagePath() const
{
    return m_backend ? m_backend->storagePath() : QString();
}

void WebProfile::clearWebsiteData()
{
    if (m_backend) {
        m_backend->clearWebsiteData();
        // The request only leaves a note for openBackend, which acts on it at a later start; if it
        // fails, the cookies and cache are cleared all the same.
        if (!SiteStorageWipe::request(storagePath()))
            qWarning("pelko: cannot ask for the browser's site storage to be removed at the next start");
    }
    // Runs with or without a backend, so the mirror keeps no cookies after a clearing.
    m_cookies.clear();
}

void WebProfile::setRequestFilter(WebEngineProfileBackend::RequestFilter filter)
{
    if (m_backend)
        m_backend->setRequestFilter(std::move(filter));
}

void WebProfile::replacePageScripts(const QString &name, const QList<WebEngineProfileBackend::PageScript> &scripts)
{
    if (m_backend)
        m_backend->replacePageScripts(name, scripts);
}

} // namespace pelko
