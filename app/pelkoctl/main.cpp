/*
 * Finds the subcommand named by the arguments, creates the kind of Qt application it asks for,
 * runs it and returns its exit status. The lookup comes before any application object exists,
 * because the command found decides which class is built and whether the offscreen platform is
 * chosen. Exceptions that leave a command become a message and a status here, so commands can
 * simply throw.
 */
#include "CommandRegistry.h"

#include "async/CancelToken.h"
#include "common/AppError.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdio>
#include <memory>

using namespace pelkoctl;

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // The number of words that name the command. For "sync path cover UUID" it is 2, and the
    // context then starts at "cover".
    int consumed = 0;
    const Command *command = CommandRegistry::instance().find(args, consumed);
    if (!command) {
        std::fprintf(stderr, "usage: pelkoctl COMMAND …\n");
        for (const QString &usage : CommandRegistry::instance().usages())
            std::fprintf(stderr, "  pelkoctl %s\n", qPrintable(usage));
        return 2;
    }

    // A developer helper never shows a window: without a display it draws offscreen.
    if (command->app != AppKind::Core && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::unique_ptr<QCoreApplication> app;
    switch (command->app) {
    case AppKind::Core:
        app = std::make_unique<QCoreApplication>(argc, argv);
        break;
    case AppKind::Gui:
        app = std::make_unique<QGuiApplication>(argc, argv);
        break;
    case AppKind::WebEngine:
        // Qt requires this call before the application object is constructed.
        QtWebEngineQuick::initialize();
        app = std::make_unique<QGuiApplication>(argc, argv);
        break;
    }
    // Set before the command runs, since Qt derives its standard per-application folders from
    // these names.
    QCoreApplication::setApplicationName(QStringLiteral("Pelko"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pelko"));

    CommandContext context(args.mid(consumed));
    try {
        return command->run(context);
    } catch (const pelko::CancelledError &) {
        // SIGINT or SIGTERM during the work: the end `pipeline download` reports for a cancelled job.
        context.print(QStringLiteral("{\"result\":\"cancelled\"}"));
        // The shell convention for SIGINT, 128 + 2; SIGTERM ends with the same status.
        return 130;
    } catch (const pelko::AppError &error) {
        context.printError(error.userMessage());
        return 1;
    } catch (const std::exception &error) {
        context.printError(QString::fromUtf8(error.what()));
        return 1;
    }
}
