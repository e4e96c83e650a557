#include "AppMenuCommands.h"
#include "platform/KeychainStore.h"
#include "shell/AppEnvironment.h"
#include "shell/AppNavigation.h"
#include "settings/AppSettings.h"
#include "shell/AppUpdater.h"
#include "settings/InterfaceLanguage.h"
#include "shell/SingleInstance.h"
#include "shell/URLScheme.h"
#include "settings/UserDefaults.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>

namespace {

// Requests that reach the running instance, from its own launch or handed over by a later one.
// The library window takes them once it exists; until then they are reported on stderr.
void deliver(const QStringList &urls)
{
    for (const QString &url : urls) {
        const std::optional<pelko::URLScheme::Request> request = pelko::URLScheme::parse(url);
        std::fprintf(stderr, "pelko: received %s (%s)\n", qPrintable(url), request ? "accepted" : "ignored");
    }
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
    QObject::connect(&instance, &pelko::SingleInstance::urlsReceived, &app, deliver);

    pelko::SecretServiceKeychain keychain;
    pelko::AppEnvironment environment(pelko::UserDefaults::standard(), keychain);
    pelko::InterfaceLanguage::install(app, environment.settings().launchLanguage());
    pelko::AppMenuCommands commands(environment.navigation(), environment.updater());

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QVariantMap objects = environment.viewObjects();
    objects.insert(QStringLiteral("commands"), QVariant::fromValue<QObject *>(&commands));
    engine.setInitialProperties(objects);
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Pelko/Ui/Main.qml")));
    deliver(launchURLs);
    return app.exec();
}
