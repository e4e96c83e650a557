#include "AppMenuCommands.h"
#include "LibraryWindowModel.h"
#include "platform/DesktopEntry.h"
#include "SchemeRequestHandler.h"
#include "WindowRouter.h"
#include "platform/KeychainStore.h"
#include "shell/AppEnvironment.h"
#include "shell/AppLaunch.h"
#include "shell/AppNavigation.h"
#include "settings/AppSettings.h"
#include "shell/AppUpdater.h"
#include "settings/InterfaceLanguage.h"
#include "shell/SingleInstance.h"
#include "shell/URLScheme.h"
#include "settings/UserDefaults.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

namespace {

QByteArray readResource(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    // The built-in browser's engine must start before the application object.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Pelko"));
    QGuiApplication::setOrganizationName(QStringLiteral("Pelko"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pelko"));
    QGuiApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC")));
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // One instance per user: a later launch hands its pelko: URLs over and ends.
    const QStringList launchURLs = pelko::SingleInstance::schemeURLs(QCoreApplication::arguments().mid(1));
    pelko::SingleInstance instance;
    if (instance.handOff(launchURLs, 1000))
        return 0;
    if (!instance.listen())
        std::fprintf(stderr, "pelko: cannot claim the single-instance socket\n");

    // A build started where it was built names itself to the desktop, so that pelko: links reach it.
    if (!pelko::DesktopEntry::isInstalled())
        pelko::DesktopEntry::registerBuild(QCoreApplication::applicationFilePath(), readResource(":/desktop/pelko.desktop"),
                                           readResource(":/desktop/pelko.svg"));

    pelko::SecretServiceKeychain keychain;
    pelko::AppLaunch::initialise(pelko::UserDefaults::standard());
    pelko::AppEnvironment environment(pelko::UserDefaults::standard(), keychain);
    pelko::InterfaceLanguage::install(app, environment.settings().launchLanguage());

    // Every window opens through the router, which hands each the shared objects it declares.
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    pelko::WindowRouter router(engine);
    for (const pelko::WindowScene &scene : pelko::WindowRouter::standardScenes())
        router.addScene(scene);
    pelko::AppMenuCommands commands(environment.navigation(), environment.updater(), router);
    const QVariantMap objects = environment.viewObjects();
    for (auto it = objects.begin(); it != objects.end(); ++it)
        router.setSharedObject(it.key(), it.value().value<QObject *>());
    router.setSharedObject(QStringLiteral("commands"), &commands);
    if (!router.openMain())
        return 1;
    // The library window's launch task; it runs on by itself while the window is open.
    pelko::AppLaunch::prepareTools(environment.tools());

    pelko::SchemeRequestHandler schemeRequests(environment.library(), router);
    if (QQuickWindow *main = router.window(QStringLiteral("main"))) {
        if (auto *libraryWindow = main->findChild<pelko::LibraryWindowModel *>())
            schemeRequests.setLinkImporter(libraryWindow->linkImporter());
    }
    QObject::connect(&instance, &pelko::SingleInstance::urlsReceived, &schemeRequests,
                     &pelko::SchemeRequestHandler::deliver);
    schemeRequests.deliver(launchURLs);
    const int status = app.exec();
    // The windows' bindings read the services and the commands: they go first.
    router.destroyAll();
    return status;
}
