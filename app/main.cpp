#include "AfterFirstFrame.h"
#include "AlertPresenter.h"
#include "AppMenuCommands.h"
#include "ExportActions.h"
#include "FilePanels.h"
#include "InterfaceFonts.h"
#include "LibraryWindowModel.h"
#include "PromptFront.h"
#include "QuickPrompter.h"
#include "platform/DesktopEntry.h"
#include "SchemeRequestHandler.h"
#include "library/LinkDelivery.h"
#include "library/LibraryService.h"
#include "library/RecordRepair.h"
#include "SharedOpenGLContext.h"
#include "QuitConfirmation.h"
#include "WindowRouter.h"
#include "browser/BrowserModel.h"
#include "browser/QuickWebView.h"
#include "online/WebProfile.h"
#include "library/LibraryActions.h"
#include "player/AlertPrompter.h"
#include "player/ClipFinderProbe.h"
#include "player/PlayerOpenProbe.h"
#include "platform/KeychainStore.h"
#include "platform/PrefetchedKeychain.h"
#include "shell/AppEnvironment.h"
#include "shell/AppLaunch.h"
#include "shell/AppNavigation.h"
#include "settings/AppSettings.h"
#include "shell/AppUpdater.h"
#include "shell/LaunchArguments.h"
#include "settings/InterfaceLanguage.h"
#include "shell/SingleInstance.h"
#include "shell/URLScheme.h"
#include "settings/UserDefaults.h"
#include "feedback/UsageAnalytics.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <clocale>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

QByteArray readResource(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The browser's questions as the program's alerts: the confirming button first and the
// default (Return), the other one cancels (Escape).
pelko::Task<bool> askInAlert(pelko::AlertPresenter &alerts, pelko::BrowserQuestion question)
{
    using Role = pelko::AlertButton::Role;
    const QString chosen = co_await alerts.ask({question.title, question.message,
                                                {{QStringLiteral("confirm"), question.confirm, Role::Default},
                                                 {QStringLiteral("cancel"), question.cancel, Role::Cancel}}});
    co_return chosen == QLatin1String("confirm");
}

// Answers --help and --version on the terminal, or refuses an argument the program does not
// take; nullopt when the program is to start.
std::optional<int> answerOnTerminal(const pelko::LaunchArguments &launch)
{
    using Action = pelko::LaunchArguments::Action;
    switch (launch.action) {
    case Action::Start:
        return std::nullopt;
    case Action::ShowUsage:
        std::fputs(pelko::LaunchArguments::usage().toLocal8Bit().constData(), stdout);
        return 0;
    case Action::ShowVersion:
        std::fputs(pelko::LaunchArguments::versionLine().toLocal8Bit().constData(), stdout);
        return 0;
    case Action::Refuse:
        std::fprintf(stderr, "pelko: %s\n%s\n", launch.refusal.toLocal8Bit().constData(),
                     QCoreApplication::translate("LaunchArguments", "运行 pelko --help 查看用法。").toLocal8Bit().constData());
        return 2;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    // --help, --version and a refusal are answered before the interface starts (with no display
    // at all), the toolkit's own options (-platform …) left aside as its application object will.
    {
        QStringList raw;
        for (int i = 1; i < argc; ++i)
            raw.append(QString::fromLocal8Bit(argv[i]));
        const pelko::LaunchArguments early =
            pelko::LaunchArguments::parse(pelko::LaunchArguments::withoutToolkitOptions(raw), QDir::currentPath());
        if (const std::optional<int> status = answerOnTerminal(early))
            return *status;
    }
    // The built-in browser's web engine is opened later, from its module (WebProfile); it draws
    // with OpenGL, fixed before the application object, in contexts shared with the windows'
    // (SharedOpenGLContext below).
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    // The settings' secrets are read from the keyring (a round trip to it) while the application
    // object sets up its display, before the window needs the settings.
    pelko::SecretServiceKeychain secrets;
    pelko::PrefetchedKeychain keychain(secrets, pelko::AppSettings::secretItemNames());
    QGuiApplication app(argc, argv);
    // The application object takes the locale from the environment; numbers stay in the C form
    // that mpv needs, set now, before any thread starts.
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(QStringLiteral("Pelko"));
    QGuiApplication::setOrganizationName(QStringLiteral("Pelko"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelko"));
    pelko::InterfaceFonts::install();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    const pelko::LaunchArguments launch = pelko::LaunchArguments::parse(QCoreApplication::arguments().mid(1), QDir::currentPath());
    if (const std::optional<int> status = answerOnTerminal(launch))
        return *status;
    // One instance per user: a later launch hands its files and links over and ends.
    pelko::SingleInstance instance;
    QObject::connect(&instance, &pelko::SingleInstance::waitingForAnotherLaunch, &instance, [] {
        std::fprintf(stderr, "pelko: %s\n",
                     QCoreApplication::translate("App", "正在等待另一个 Pelko 启动完成…").toLocal8Bit().constData());
    }, Qt::DirectConnection);
    switch (instance.claim(launch.requests, 1000)) {
    case pelko::SingleInstance::Role::HandedOff:
        return 0;
    case pelko::SingleInstance::Role::Busy:
        std::fprintf(stderr, "pelko: %s\n",
                     QCoreApplication::translate("App", "另一个 Pelko 一直没有启动完成，这次启动已放弃。请稍后再试。")
                         .toLocal8Bit().constData());
        return 1;
    case pelko::SingleInstance::Role::Failed:
        std::fprintf(stderr, "pelko: cannot claim the single-instance socket\n");
        break;
    case pelko::SingleInstance::Role::Running:
        break;
    }
    // The context the windows share with the web engine, made on a thread while the library
    // window's QML loads; it outlives every window.
    pelko::SharedOpenGLContext sharedContext;

    // The services outlive the engine, whose objects may still reach them as it goes: they are
    // declared first and made once the engine has started on the window's QML.
    std::unique_ptr<pelko::UsageAnalytics> analytics;
    std::optional<pelko::AppEnvironment> services;

    // The library window's QML (its imports, and the page it opens on) compiles on the engine's
    // loader thread while the services below set up; the window's own load then finds it done.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    const std::vector<pelko::WindowScene> scenes = pelko::WindowRouter::standardScenes();
    const auto mainScene = std::ranges::find(scenes, QStringLiteral("main"), &pelko::WindowScene::id);
    const QQmlComponent mainWindowAhead(&engine, mainScene->source, QQmlComponent::Asynchronous);
    const QQmlComponent libraryPageAhead(&engine, QUrl(QStringLiteral("qrc:/Pelko/Ui/library/LibraryPage.qml")),
                                         QQmlComponent::Asynchronous);
    // The library page's labels read the media filter of its file panel with their texts as the
    // window is made, and the filter walks the MIME database: it is walked meanwhile on the pool.
    QThreadPool::globalInstance()->start([] { pelko::FilePanels::mediaPatterns(); });

    pelko::AppLaunch::initialise(pelko::UserDefaults::standard());
    // Usage analytics when the build or the environment names a service; otherwise events go nowhere.
    analytics = pelko::UsageAnalytics::fromEnvironment(pelko::UserDefaults::standard());
    pelko::AppEnvironment &environment = services.emplace(pelko::UserDefaults::standard(), keychain, analytics.get(), nullptr,
                                                          pelko::AppEnvironment::Start::AfterFirstWindow);
    pelko::InterfaceLanguage::install(app, environment.settings().launchLanguage());

    // Every window opens through the router, which hands each the shared objects it declares.
    pelko::WindowRouter router(engine);
    router.addScenes(scenes);
    pelko::AlertPresenter alerts(engine);
    environment.browser().setConfirmation([&alerts](pelko::BrowserQuestion question) {
        return askInAlert(alerts, std::move(question));
    });
    pelko::FilePanels panels(engine);
    panels.setAlerts(&alerts);
    pelko::AppMenuCommands commands(environment.navigation(), environment.library(), environment.updater(), router);
    commands.setFilePanels(&panels);
    router.setSharedObjects(environment.viewObjects());
    router.setSharedObject(QStringLiteral("commands"), &commands);
    router.setSharedObject(QStringLiteral("alerts"), &alerts);
    router.setSharedObject(QStringLiteral("panels"), &panels);
    pelko::ExportActions exportActions(environment.pipeline(), environment.settings(), environment.library());
    router.setSharedObject(QStringLiteral("exportActions"), &exportActions);
    // Library actions started in other windows than the library's (a player's film panel) ask
    // through the program's alerts and file panels, over the window that has the focus.
    pelko::AlertPrompter windowPrompter(alerts, &panels);
    pelko::LibraryActions libraryActions(environment.library(), environment.settings(), environment.pipeline(), windowPrompter);
    router.setSharedObject(QStringLiteral("libraryActions"), &libraryActions);
    // Quitting while work runs asks first, and stops the work cleanly.
    pelko::QuitConfirmation quitConfirmation(environment.pipeline(), libraryActions);
    QQuickWindow *main = router.openMain();
    if (!main)
        return 1;
    // Before the window draws, that is before the event loop: its context is made at its first
    // frame and shares with the context installed by then.
    if (!sharedContext.install())
        std::fprintf(stderr, "pelko: no OpenGL context for the built-in browser to share\n");
    // The start-up benchmark's probe: report the library window's first frame and end at once,
    // on the render thread as the frame is swapped, before anything else runs.
    if (qEnvironmentVariable("PELKO_STARTUP_PROBE") == QLatin1String("1")) {
        QObject::connect(
            main, &QQuickWindow::frameSwapped, main,
            [] {
                std::fprintf(stdout, "pelko: first frame\n");
                std::fflush(stdout);
                std::_Exit(0);
            },
            Qt::DirectConnection);
    }
    // What the first window does not need starts once it is on screen, in this order: the web
    // profile with its cookie mirror and the content blocker, the model scan, the browser's
    // views, the tool check (it runs yt-dlp and FFmpeg) and the desktop entry of a build started
    // where it was built (it runs xdg-mime), so that pelko: links reach it.
    pelko::AfterFirstFrame afterFirstFrame;
    afterFirstFrame.add(QStringLiteral("services"), [&environment] { environment.startDeferredServices(); });
    afterFirstFrame.add(QStringLiteral("webViews"), [&environment, &engine] {
        environment.browser().setViewFactory(pelko::QuickWebView::factory(engine, [&environment]() -> QObject * {
            return environment.webProfile() ? environment.webProfile()->profileObject() : nullptr;
        }));
    });
    // The library window's launch task; it runs on by itself while the window is open.
    afterFirstFrame.add(QStringLiteral("tools"), [&environment] { pelko::AppLaunch::prepareTools(environment.tools()); });
    afterFirstFrame.add(QStringLiteral("desktopEntry"), [] {
        if (!pelko::DesktopEntry::isInstalled())
            pelko::DesktopEntry::registerBuild(QCoreApplication::applicationFilePath(),
                                               readResource(":/desktop/pelko.desktop"),
                                               readResource(":/desktop/pelko.svg"));
    });
    afterFirstFrame.startAfterFirstFrameOf(*main);
    QObject::connect(&environment.library(), &pelko::LibraryService::recordsRebuilt, &alerts,
                     [&alerts, main](const QStringList &titles, const QStringList &withoutCopy) {
                         const pelko::RecordRepair::Notice notice = pelko::RecordRepair::notice(titles, withoutCopy);
                         alerts.ask({notice.title, notice.message, {}}, main);
                     });
    QObject::connect(&environment.library(), &pelko::LibraryService::recordRepairsUnsaved, &alerts,
                     [&alerts, main](const QStringList &titles) {
                         const pelko::RecordRepair::Notice notice = pelko::RecordRepair::unsavedNotice(titles);
                         alerts.ask({notice.title, notice.message, {}}, main);
                     });
    // Said once: the damaged file is replaced by what could be read of it, and its copy kept.
    if (const QString &copy = pelko::UserDefaults::standard().damagedCopyPath(); !copy.isEmpty()) {
        const pelko::AppLaunch::Notice notice = pelko::AppLaunch::damagedSettingsNotice(
            copy, pelko::UserDefaults::standard().damagedCopyWasNoFile(), environment.library().isOpen());
        std::fprintf(stderr, "pelko: the settings file was damaged; its copy is %s\n", qPrintable(copy));
        alerts.ask({notice.title, notice.message, {}}, main);
    } else if (const std::optional<int> failure = pelko::UserDefaults::standard().readFailure()) {
        // Said once: the program runs on defaults and leaves the file it could not read alone.
        const pelko::AppLaunch::Notice notice = pelko::AppLaunch::unreadableSettingsNotice(
            pelko::UserDefaults::standard().filePath(), *failure, environment.library().isOpen());
        std::fprintf(stderr, "pelko: %s\n", qPrintable(notice.message));
        alerts.ask({notice.title, notice.message, {}}, main);
    }

    pelko::SchemeRequestHandler schemeRequests(environment.library(), router);
    std::unique_ptr<pelko::PromptFront> promptFront;
    if (auto *libraryWindow = main->findChild<pelko::LibraryWindowModel *>()) {
        schemeRequests.setLinkImporter(libraryWindow->linkImporter());
        schemeRequests.setFileImporter(libraryWindow->fileImporter());
        // An import's failure alert stays over the players that the same import opens.
        if (pelko::QuickPrompter *prompter = libraryWindow->prompter()) {
            promptFront = std::make_unique<pelko::PromptFront>(*main, *prompter);
            QObject::connect(&router, &pelko::WindowRouter::windowOpened, promptFront.get(),
                             [front = promptFront.get()] { front->windowOpened(); });
        }
    }
    schemeRequests.setWebLinkHandler([&environment](const QString &link) {
        return pelko::deliverLinkText(link, environment.pipeline(), environment.navigation());
    });
    // Over the library window: a link handed over by a second launch comes while the terminal
    // or the file manager has the focus.
    schemeRequests.setFailureReporter([&alerts, main](const QString &message) {
        alerts.ask({QCoreApplication::translate("App", "无法打开这个视频"), message, {}}, main);
    });
    QObject::connect(&instance, &pelko::SingleInstance::urlsReceived, &schemeRequests,
                     &pelko::SchemeRequestHandler::deliver);
    // The open-time benchmark's probe: the player window that a launch link opens.
    if (qEnvironmentVariable("PELKO_STARTUP_PROBE") == QLatin1String("player"))
        pelko::PlayerOpenProbe::install(router);
    // The clip finder's benchmark: where its find button is, once the studio shows it.
    if (qEnvironmentVariable("PELKO_STARTUP_PROBE") == QLatin1String("clip-finder"))
        pelko::ClipFinderProbe::install(router);
    schemeRequests.deliver(launch.requests);
    const int status = app.exec();
    // The windows' bindings read the services and the commands: they go first.
    router.destroyAll();
    return status;
}
