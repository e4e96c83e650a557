#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace pelko {

class AppNavigation;
class BlockerForBrowser;
class BrowserModel;
class BrowserCookies;
class ContentBlocker;
class WebContentBlocking;
class PipelineCoordinator;
class PairedDevices;
class PipelineStack;
class SyncServer;
class ProviderRequestLimiter;
class SecretWriter;
class SpeechModelStore;
class ToolManager;
class WebProfile;
class AppSettings;
class AppUpdater;
class KeychainStore;
class LibraryService;
class UsageEvents;
class UsageRecorder;
class UserDefaults;

// The root container of the running program: created once, it creates every long-lived
// service in the fixed start-up order, wires the hooks between them and keeps them until the
// process ends. Services of areas not built yet have their place in the order (see
// plannedOrder) and join it with one line in the constructor. Main thread only.
class AppEnvironment : public QObject {
    Q_OBJECT

public:
    // Everything at once, or the services the first window does not need (the web engine's
    // profile with its cookie mirror, the speech-model scan, the sweep of what ended runs left,
    // the return of unfinished recognitions and translations) later, by startDeferredServices().
    enum class Start { Everything, AfterFirstWindow };

    // `usage` may be null (events go nowhere).
    AppEnvironment(UserDefaults &defaults, KeychainStore &keychain, UsageEvents *usage = nullptr,
                   QObject *parent = nullptr, Start start = Start::Everything);
    // Once, after the first window is shown; does nothing more on later calls.
    void startDeferredServices();
    ~AppEnvironment() override;

    AppSettings &settings() const { return *m_settings; }
    AppNavigation &navigation() const { return *m_navigation; }
    AppUpdater &updater() const { return *m_updater; }
    UsageEvents &usage() const { return *m_usage; }
    LibraryService &library() const { return *m_library; }
    ToolManager &tools() const { return *m_tools; }
    SpeechModelStore &models() const { return *m_models; }
    PipelineCoordinator &pipeline() const { return *m_pipeline; }
    // The one bound on LLM requests per provider, for every translation of the program.
    ProviderRequestLimiter &requestLimiter() const { return *m_requestLimiter; }
    // Writes the keys and headers the windows edit to the keyring, off the main thread.
    SecretWriter &secretWriter() const { return *m_secretWriter; }
    SyncServer &sync() const { return *m_syncServer; }
    // Absent without a graphical application (the web engine needs one).
    BrowserCookies *browserCookies() const { return m_browserCookies; }
    // The program's web profile and its content blocker, whose rules it executes; made with the
    // profile, absent without it.
    WebProfile *webProfile() const { return m_webProfile; }
    ContentBlocker *contentBlocker() const { return m_contentBlocker; }
    WebContentBlocking *webContentBlocking() const { return m_webBlocking; }
    BrowserModel &browser() const { return *m_browser; }

    // Every step of the start-up, in order.
    static const QStringList &plannedOrder();
    // The steps that ran, in the order they ran.
    const QStringList &startupOrder() const { return m_startupOrder; }

    // The views reach the services through these objects (settings, navigation, updater, library, the usage recorder and,
    // as they join, tools, models, pipeline, sync and browser).
    QVariantMap viewObjects() const;

private:
    // Runs one start-up step; it counts as run when `create` made its service.
    void step(const char *name, const std::function<bool()> &create);
    // `settingsRecovered`: the settings file was damaged and what could be read of it was kept.
    LibraryService *openSavedLibrary(bool settingsRecovered);
    void makeWebProfile(); // with its cookie mirror
    // What runs that died left behind goes, on a worker.
    void sweepLeftovers();
    // Recognitions and translations cut off by a quit or a crash are kept, and come back once
    // the library has loaded.
    void keepUnfinishedSubtitleWork();
    // The blocker, which starts loading its stored rules and its update cycle at once. Needs the
    // settings, not the web profile.
    void makeContentBlocker();
    // Its rules executed in the web profile, and the browser's use of it. Needs both.
    void attachContentBlocker();

    AppSettings *m_settings = nullptr;
    AppNavigation *m_navigation = nullptr;
    AppUpdater *m_updater = nullptr;
    UsageEvents *m_usage = nullptr;
    UsageRecorder *m_usageRecorder = nullptr; // the recorder as the windows receive it
    LibraryService *m_library = nullptr;
    WebProfile *m_webProfile = nullptr;
    BrowserCookies *m_browserCookies = nullptr;
    ContentBlocker *m_contentBlocker = nullptr;
    WebContentBlocking *m_webBlocking = nullptr;
    ToolManager *m_tools = nullptr;
    SpeechModelStore *m_models = nullptr;
    std::unique_ptr<ProviderRequestLimiter> m_requestLimiter;
    std::unique_ptr<SecretWriter> m_secretWriter;
    std::unique_ptr<PipelineStack> m_pipelineStack;
    bool m_deferred = false;
    PipelineCoordinator *m_pipeline = nullptr;
    PairedDevices *m_pairedDevices = nullptr;
    SyncServer *m_syncServer = nullptr;
    BrowserModel *m_browser = nullptr;
    std::unique_ptr<BlockerForBrowser> m_blockerForBrowser;
    QStringList m_startupOrder;
};

} // namespace pelko
