#include "shell/AppEnvironment.h"

#include "settings/LastLibraryFile.h"

#include "blocker/ContentBlocker.h"
#include "blocker/RuleStore.h"
#include "blocker/WebContentBlocking.h"
#include "browser/BrowserModel.h"
#include "browser/PreviewLoader.h"
#include "browser/YtDlpPageProbe.h"
#include "shell/BlockerForBrowser.h"
#include "library/LibraryService.h"
#include "online/BrowserCookies.h"
#include "online/WebProfile.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineStack.h"
#include "platform/AppDirectories.h"
#include "platform/LeftoverJournal.h"
#include "platform/SecretWriter.h"
#include "process/ToolInstaller.h"
#include "process/ToolManager.h"
#include "speech/SpeechModelStore.h"
#include "translation/ProviderRequestLimiter.h"
#include "shell/AppNavigation.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "settings/ProxyCredentials.h"
#include "shell/AppUpdater.h"
#include "platform/UsageEvents.h"
#include "shell/UsageRecorder.h"
#include "feedback/FeedbackCenter.h"
#include "feedback/UsageProperties.h"
#include "platform/DesktopLinks.h"
#include "sync/PairedDevices.h"
#include "sync/SyncServer.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QThreadPool>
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
                               QObject *parent, Start start)
    : QObject(parent), m_usage(usage ? usage : &UsageEvents::none()), m_deferred(start == Start::AfterFirstWindow)
{
    // Partial exports and work folders that a run which died left behind go, off the main
    // thread; after the first window when the start defers its services.
    if (!m_deferred)
        sweepLeftovers();
    // The start-up order. Each service is fully created before the next step; a step whose
    // area is not built yet creates nothing and is left out of startupOrder().
    step("browserCookies", [this] {
        if (m_deferred)
            return false; // made by startDeferredServices()
        // The web engine's profile needs a graphical application with an OpenGL context that
        // the windows' contexts share.
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || !QOpenGLContext::globalShareContext())
            return false;
        makeWebProfile();
        return true;
    });
    step("navigation", [this] { return (m_navigation = new AppNavigation(this)); });
    step("updater", [this] { return (m_updater = new AppUpdater(AppUpdater::configuredSigningKey(), this)); });
    step("settings", [&] {
        m_settings = new AppSettings(defaults, keychain, m_usage, this);
        // From here on the windows' edits of keys and headers reach the keyring off the main thread.
        m_secretWriter = std::make_unique<SecretWriter>(keychain);
        m_settings->providers()->setSecretWriter(m_secretWriter.get());
        m_settings->proxyCredentials()->setSecretWriter(m_secretWriter.get());
        return true;
    });
    step("usageAnalytics", [&] {
        m_usage->start(m_settings->sharesUsageData());
        m_usageRecorder = new UsageRecorder(*m_usage, this);
        FeedbackCenter::shared().setServices({FeedbackSender::configuredEndpoint(), &defaults, m_usage,
                                              &platform::openWithDesktop, FeedbackSender::communityChatURL()});
        return true;
    });
    step("tools", [this] {
        CustomToolPaths paths{
            [this](ExternalTool tool) {
                return tool == ExternalTool::FFmpeg ? m_settings->customFFmpegPath()
                       : tool == ExternalTool::YtDlp ? m_settings->customYtDlpPath() : QString();
            },
            [this](ExternalTool tool, const QString &path) {
                if (tool == ExternalTool::FFmpeg)
                    m_settings->setCustomFFmpegPath(path);
                else if (tool == ExternalTool::YtDlp)
                    m_settings->setCustomYtDlpPath(path);
            }};
        auto installer = std::make_shared<const ToolInstaller>(AppDirectories::toolsFolder());
        return (m_tools = new ToolManager(std::move(paths), std::move(installer), this));
    });
    step("models", [this] {
        SpeechModelSettings modelSettings{[this] { return m_settings->huggingFaceEndpoint(); },
                                          [this] { return m_settings->whisperModelID(); },
                                          [this](const QString &id) { m_settings->storeWhisperModelID(id); }};
        m_models = new SpeechModelStore(std::move(modelSettings), AppDirectories::modelsFolder(), this);
        connect(m_settings, &AppSettings::huggingFaceEndpointChanged, m_models, &SpeechModelStore::sourceChanged);
        if (!m_deferred)
            m_models->refresh(); // the installed models are known from the start
        return true;
    });
    step("library", [&] { return (m_library = openSavedLibrary(!defaults.damagedCopyPath().isEmpty())); });
    step("pipeline", [this] {
        // The coordinator sets the library's will-close hook and follows the application's
        // quit itself, at construction.
        m_requestLimiter = std::make_unique<ProviderRequestLimiter>();
        m_pipelineStack = std::make_unique<PipelineStack>(
            PipelineStack::Parts{*m_library, *m_settings, *m_tools, *m_models, *m_usage, m_browserCookies,
                                 m_requestLimiter.get()},
            this);
        m_pipeline = &m_pipelineStack->coordinator();
        // Recognitions and translations cut off by a quit or a crash come back once the
        // library has loaded.
        if (!m_deferred)
            keepUnfinishedSubtitleWork();
        return true;
    });
    step("libraryWillClose", [this] { return m_pipeline != nullptr; });
    step("willTerminate", [this] { return m_pipeline != nullptr; });
    step("browser", [this] {
        // The web engine's parts (the view factory, the blocker) join with the web profile.
        BrowserModel::Services services;
        services.proxySetting = [this] { return m_settings->proxyForConnections(); };
        services.applyProxy = [this](const QString &setting) {
            if (m_browserCookies)
                m_browserCookies->applyProxy(setting);
        };
        services.probe = makeYtDlpPageProbe(*m_tools, services.proxySetting, [this] { return m_browserCookies; });
        services.loadPreview = makePreviewLoader(*m_tools, services.proxySetting, [this] { return m_browserCookies; });
        // A job that left the list meanwhile (retried or removed from its card) is not revived.
        services.retry = [this](const std::shared_ptr<PipelineJob> &job) {
            if (m_pipeline && m_pipeline->jobs().contains(job))
                m_pipeline->retry(job);
        };
        m_browser = new BrowserModel(std::move(services), this);
        if (m_browserCookies)
            m_browser->followCookies(*m_browserCookies);
        return true;
    });
    step("sync", [&] {
        // Switched off at every start; nothing serves the sharing protocol.
        m_pairedDevices = new PairedDevices(defaults, this);
        m_syncServer = new SyncServer(*m_library, *m_pairedDevices, defaults, this);
        return !m_syncServer->isEnabled();
    });
    step("launchEvent", [this] {
        connect(m_library, &LibraryService::reloadFinished, this, [this] {
            if (m_library->isOpen())
                m_usage->recordLibraryFilms(int(m_library->items().size()));
        });
        m_usage->reportLaunch(UsageProperties::launchProperties(*m_settings, *m_library, *m_models), m_library->isOpen());
        return true;
    });
    if (m_webProfile) {
        makeContentBlocker();
        attachContentBlocker();
    }
}

AppEnvironment::~AppEnvironment()
{
    // The browser goes before the blocker it asks.
    delete m_browser;
    m_browser = nullptr;
    m_blockerForBrowser.reset();
    // The coordinator goes before the services it uses.
    m_pipeline = nullptr;
    m_pipelineStack.reset();
    // Writes what the user typed last before the process ends.
    if (m_settings) {
        m_settings->providers()->setSecretWriter(nullptr);
        m_settings->proxyCredentials()->setSecretWriter(nullptr);
    }
    m_secretWriter.reset();
}

LibraryService *AppEnvironment::openSavedLibrary(bool settingsRecovered)
{
    auto *library = new LibraryService(this);
    const QString settingsFile = m_settings->defaults().filePath();
    QString path = m_settings->libraryPath().trimmed();
    // Settings that cannot tell the library (a file lost, or damaged in that member) give the
    // one last opened before the first run is offered.
    const bool fromLastOpened = path.isEmpty();
    if (fromLastOpened)
        path = LastLibraryFile::recall(settingsFile);
    if (path.isEmpty())
        return library;
    try {
        library->open(path);
    } catch (const std::exception &) {
        // A library that moved or broke leaves the program without one; the setting stays.
        return library;
    }
    if (fromLastOpened)
        m_settings->setLibraryPath(path);
    else
        LastLibraryFile::remember(settingsFile, path); // noted by older versions only in the settings
    // A settings file that was damaged or lost may have lost the flag that the first run was
    // done; the library exists, so the user is not led through the first run again.
    if ((settingsRecovered || fromLastOpened) && !m_settings->hasCompletedOnboarding())
        m_settings->setHasCompletedOnboarding(true);
    return library;
}

void AppEnvironment::sweepLeftovers()
{
    QThreadPool::globalInstance()->start([] { LeftoverJournal::removeLeftoversOfEndedRuns(); });
}

void AppEnvironment::keepUnfinishedSubtitleWork()
{
    if (!m_pipeline || !m_library)
        return;
    m_pipeline->keepUnfinishedSubtitleWorkIn(AppDirectories::supportFolder(QStringLiteral("Unfinished Subtitle Work")));
    connect(m_library, &LibraryService::reloadFinished, m_pipeline,
            [pipeline = m_pipeline] { pipeline->resumeUnfinishedSubtitleWork(); });
    // A library read before this (the first window's) comes back to its work now.
    if (m_library->isOpen() && !m_library->isReloading())
        m_pipeline->resumeUnfinishedSubtitleWork();
}

void AppEnvironment::startDeferredServices()
{
    if (!std::exchange(m_deferred, false))
        return;
    sweepLeftovers();
    keepUnfinishedSubtitleWork();
    m_models->refresh();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QOpenGLContext::globalShareContext()) {
        // The stored rules load while the web engine starts up, so the first page waits for
        // what is left of them only.
        makeContentBlocker();
        makeWebProfile();
        attachContentBlocker();
        if (m_browser)
            m_browser->followCookies(*m_browserCookies);
        if (m_pipelineStack)
            m_pipelineStack->setBrowserCookies(m_browserCookies);
        m_startupOrder.append(QStringLiteral("browserCookies"));
    }
}

void AppEnvironment::makeWebProfile()
{
    m_webProfile = new WebProfile(this);
    m_browserCookies = new BrowserCookies(*m_webProfile, this);
}

void AppEnvironment::makeContentBlocker()
{
    // The blocker's own downloads go through the proxy of the settings, read as each starts.
    FilterListFetcher::ProxyProvider proxy = [settings = m_settings]() -> std::optional<QString> {
        const QString value = settings->proxyForConnections().trimmed();
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    m_contentBlocker = new ContentBlocker(AppDirectories::filterListsFolder(), m_settings->defaults(),
                                          RuleStore(RuleStore::standardFolder()), std::move(proxy), this);
    // Installs the saved rules, then downloads the lists that are missing and checks for updates.
    m_contentBlocker->prepare();
}

void AppEnvironment::attachContentBlocker()
{
    m_webBlocking = new WebContentBlocking(*m_webProfile, this);
    m_webBlocking->attach(*m_contentBlocker);
    // The browser's first page waits for the blocker's preparation; a site's rules go in before
    // its page loads.
    if (m_browser) {
        m_blockerForBrowser = std::make_unique<BlockerForBrowser>(*m_contentBlocker);
        m_blockerForBrowser->setInstaller([web = QPointer<WebContentBlocking>(m_webBlocking)](const std::optional<QUrl> &page) {
            if (web)
                web->applyFor(page.value_or(QUrl()));
        });
        m_browser->setBlocking(m_blockerForBrowser.get());
        m_browser->setBlocker(m_contentBlocker);
    }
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
        {"tools", QVariant::fromValue<QObject *>(m_tools)},
        {"models", QVariant::fromValue<QObject *>(m_models)},
        {"pipeline", QVariant::fromValue<QObject *>(m_pipeline)},
        {"usage", QVariant::fromValue<QObject *>(m_usageRecorder)},
        {"sync", QVariant::fromValue<QObject *>(m_syncServer)},
        {"browser", QVariant::fromValue<QObject *>(m_browser)},
    };
}

} // namespace pelko
