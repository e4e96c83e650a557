#include "shell/AppEnvironment.h"

#include "library/LibraryService.h"
#include "shell/AppNavigation.h"
#include "shell/AppSettings.h"
#include "shell/AppUpdater.h"
#include "shell/UsageEvents.h"

#include <QVariantMap>

namespace pelko {

const QStringList &AppEnvironment::plannedOrder()
{
    static const QStringList order = {
        "browserCookies", "navigation", "updater",  "settings", "usageAnalytics",
        "tools",          "models",     "library",  "pipeline", "libraryWillClose",
        "willTerminate",  "browser",    "sync",     "launchEvent",
    };
    return order;
}

AppEnvironment::AppEnvironment(UserDefaults &defaults, KeychainStore &keychain, UsageEvents *usage,
                               QObject *parent)
    : QObject(parent), m_usage(usage ? usage : &UsageEvents::none())
{
    // The start-up order. Each service is fully created before the next step; a step whose
    // area is not built yet creates nothing and is left out of startupOrder().
    step("browserCookies", [] { return false; /* BrowserCookies over the web profile (online) */ });
    step("navigation", [this] { return (m_navigation = new AppNavigation(this)); });
    step("updater", [this] { return (m_updater = new AppUpdater(AppUpdater::configuredSigningKey(), this)); });
    step("settings", [&] { return (m_settings = new AppSettings(defaults, keychain, m_usage, this)); });
    step("usageAnalytics", [this] { m_usage->start(m_settings->sharesUsageData()); return true; });
    step("tools", [] { return false; /* ToolManager over the settings (process) */ });
    step("models", [] { return false; /* SpeechModelStore over the settings, then refresh (speech) */ });
    step("library", [this] { return (m_library = openSavedLibrary()); });
    step("pipeline", [] { return false; /* PipelineCoordinator with two one-permit gates */ });
    step("libraryWillClose", [] { return false; /* library willClose -> weak coordinator cancelAll */ });
    step("willTerminate", [] { return false; /* aboutToQuit -> weak coordinator terminateSuspendedDownloads */ });
    step("browser", [] { return false; /* BrowserModel over cookies, settings, tools, pipeline */ });
    step("sync", [] { return false; /* PairedDevices over the standard defaults, SyncServer switched off */ });
    step("launchEvent", [] { return false; /* UsageAnalytics.recordLaunch(settings, library, models) */ });
}

AppEnvironment::~AppEnvironment() = default;

LibraryService *AppEnvironment::openSavedLibrary()
{
    auto *library = new LibraryService(this);
    const QString path = m_settings->libraryPath().trimmed();
    if (path.isEmpty())
        return library;
    try {
        library->open(path);
    } catch (const std::exception &) {
        // A library that moved or broke leaves the program without one; the setting stays.
    }
    return library;
}

void AppEnvironment::step(const char *name, const std::function<bool()> &create)
{
    if (create())
        m_startupOrder.append(QString::fromLatin1(name));
}

QVariantMap AppEnvironment::viewObjects() const
{
    return {
        {"settings", QVariant::fromValue<QObject *>(m_settings)},
        {"navigation", QVariant::fromValue<QObject *>(m_navigation)},
        {"updater", QVariant::fromValue<QObject *>(m_updater)},
        {"library", QVariant::fromValue<QObject *>(m_library)},
    };
}

} // namespace pelko
