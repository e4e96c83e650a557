// The library window's wall over a library of 10,000 films: opening the library and drawing the
// first screen of cards, against opening the same library alone. Only the cards on screen are
// made, so the wall adds little to the open.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "async/BlockingWait.h"
#include "library/LibraryService.h"
#include "platform/KeychainStore.h"
#include "pipeline/AppPipelineServices.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/AppDirectories.h"
#include "process/ToolInstaller.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "platform/UsageEvents.h"
#include "settings/UserDefaults.h"
#include "shell/AppNavigation.h"
#include "speech/SpeechModelStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace pelko::bench {

// Runs in a process of its own, with the library folder and the expected number of films as
// arguments. The exit code tells the parent how it went: 0 for a first screen, 3 for a wrong film
// count, 4 for a window that could not be made, 5 for a timeout.
int wallFirstScreenChild(const QStringList &arguments)
{
    // The generated films name covers they do not have; their load errors are no news here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type >= QtCriticalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    const QString config = QDir::tempPath() + QStringLiteral("/wall-bench-settings.json");
    UserDefaults defaults(config);
    InMemoryKeychain keychain;
    // The order of these objects matters: the services are built from the library, settings, tools
    // and models, and the pipeline from the services. On the early returns below they are
    // destroyed in reverse, users before what they use.
    AppSettings settings(defaults, keychain);
    AppNavigation navigation;
    LibraryService library;
    ToolManager tools(CustomToolPaths{[](ExternalTool) { return QString(); }, [](ExternalTool, const QString &) {}},
                      std::make_shared<ToolInstaller>(AppDirectories::toolsFolder()));
    SpeechModelStore models(SpeechModelSettings{[] { return QString(); }, [] { return QString(); }, [](const QString &) {}},
                            AppDirectories::modelsFolder());
    AppPipelineServices services(library, settings, tools, models, UsageEvents::none());
    PipelineCoordinator pipeline(services);

    QElapsedTimer clock;
    // This clock feeds only the optional report lines; the benchmark's figure is the time the
    // parent takes for the whole process.
    clock.start();
    const bool report = qEnvironmentVariableIsSet("PELKO_BENCH_REPORT");
    library.open(arguments.value(0));
    blockingWait(library.waitForReload());
    // A missing or unreadable count converts to 0, so it matches only an empty library.
    if (library.items().size() != arguments.value(1).toLongLong())
        return 3;

    if (report)
        std::fprintf(stderr, "library open: %lld ms\n", clock.elapsed());
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The page gets its objects through required properties, so creation fails unless the map
    // below has a value under each of those names.
    component.setData("import QtQuick\nimport Pelko.Ui\nWindow { width: 1280; height: 800; visible: true; color: Darkroom.base\n"
                      "  property alias page: page\n"
                      "  LibraryPage { id: page; anchors.fill: parent; library: l; pipeline: p; settings: s; tools: t; models: m; navigation: n }\n"
                      "  required property QtObject l; required property QtObject p; required property QtObject s\n"
                      "  required property QtObject t; required property QtObject m; required property QtObject n }\n",
                      QUrl(QStringLiteral("qrc:/bench/WallWindow.qml")));
    const QVariantMap properties{{"l", QVariant::fromValue<QObject *>(&library)}, {"p", QVariant::fromValue<QObject *>(&pipeline)},
                                 {"s", QVariant::fromValue<QObject *>(&settings)}, {"t", QVariant::fromValue<QObject *>(&tools)},
                                 {"m", QVariant::fromValue<QObject *>(&models)}, {"n", QVariant::fromValue<QObject *>(&navigation)}};
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    // The cast gives null for a null object as well as for a root that is no window, so one check
    // below covers both failures.
    auto *window = qobject_cast<QQuickWindow *>(object.get());
    if (report)
        std::fprintf(stderr, "window made: %lld ms\n", clock.elapsed());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 4;
    }
    // The first screen: a frame drawn while the grid holds its first row of cards.
    QEventLoop loop;
    int cards = 0;
    // With a threaded render loop this signal comes from the render thread. Naming the loop as
    // context brings the call to the loop's own thread, where the items may be read.
    QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        const auto *grid = window->findChild<QQuickItem *>(QStringLiteral("wallGrid"));
        cards = grid ? grid->property("count").toInt() : 0;
        const auto *content = grid ? grid->property("contentItem").value<QQuickItem *>() : nullptr;
        // The grid's count can be complete before a card exists, so it is not enough alone. The
        // content item must also have at least eight children, and the test is repeated after each
        // frame until both hold.
        if (cards == library.items().size() && content && content->childItems().size() >= 8)
            loop.quit();
    });
    // Without this limit a wall that never fills would keep the child, and the parent waiting for
    // it, running for good.
    QTimer::singleShot(30'000, &loop, [&] { loop.exit(5); });
    const int status = loop.exec();
    if (report)
        std::fprintf(stderr, "first screen: %lld ms\n", clock.elapsed());
    // The measure ends at the first screen; tearing 10,000 films down is not part of it (nor of
    // the anchor's).
    std::fflush(nullptr);
    // _Exit runs no destructors and flushes no streams, which is why the flush has to come before
    // it.
    std::_Exit(status);
}

// The anchor: the same open and the same wait as the wall's child, with no window, settings or
// pipeline. The ratio of the two therefore shows what the wall adds.
int wallLibraryOpenChild(const QStringList &arguments)
{
    LibraryService library;
    library.open(arguments.value(0));
    blockingWait(library.waitForReload());
    std::fflush(nullptr);
    std::_Exit(library.items().size() == arguments.value(1).toLongLong() ? 0 : 3);
}

BenchRow wallFirstScreen(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("wall first screen");
    row.target = QStringLiteral("<= 2x library open");
    row.maxRatio = 2.0;
    QString root;
    try {
        // Generated once, before either child is timed, so both open the same folder and the cost
        // of making it stays out of the figures. A failure here returns before any child starts.
        root = generateLibrary(context.workFolder + QStringLiteral("/wall"));
    } catch (const std::exception &error) {
        row.failure = QString::fromLocal8Bit(error.what());
        return row;
    }
    long peakKb = 0;
    const QString films = QString::number(benchFilmCount);
    const QStringList ours = {QStringLiteral("--child"), QStringLiteral("wall-first-screen"), root, films};
    const QStringList anchor = {QStringLiteral("--child"), QStringLiteral("wall-library-open"), root, films};
    // The two callbacks time one child process each. An uncounted run leaves no time in the row,
    // but its failure is still recorded, and a later failure replaces the text of an earlier one.
    alternate(context.runs,
        [&](bool counted) {
            const ChildRun run = spawnAndWait(context.self, ours);
            if (run.exitCode != 0)
                row.failure = QStringLiteral("the wall did not show its first screen (exit %1)").arg(run.exitCode);
            // Only the wall's own runs feed the peak, uncounted ones included; the anchor's memory
            // is not reported.
            peakKb = std::max(peakKb, run.peakRssKb);
            if (counted)
                row.oursMs << run.wallMs;
        },
        [&](bool counted) {
            const ChildRun run = spawnAndWait(context.self, anchor);
            if (run.exitCode != 0)
                row.failure = QStringLiteral("the library did not open (exit %1)").arg(run.exitCode);
            if (counted)
                row.anchorMs << run.wallMs;
        });
    // The peak is kept in KB and divided by 1024: 204800 KB is shown as 200.0 MB.
    row.notes << QStringLiteral("%1 films, peak %2 MB").arg(benchFilmCount).arg(peakKb / 1024.0, 0, 'f', 1);
    return row;
}

} // namespace pelko::bench
