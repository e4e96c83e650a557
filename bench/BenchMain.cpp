// The benchmark harness: `pelko_bench [--runs N] [--pelkoctl PATH] [--pelko PATH] [NAME…]` makes the inputs,
// measures each benchmark against its anchor and prints the table; exits 1 when a target is
// missed. `pelko_bench --child KIND …` is one measured run, started by the harness.
#include "Benchmarks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

using namespace pelko::bench;

int runChild(const QStringList &arguments)
{
    const QString kind = arguments.value(0);
    const QStringList rest = arguments.mid(1);
    if (kind == QLatin1String("srt-round-trip"))
        return srtRoundTripChild(rest);
    if (kind == QLatin1String("library-open"))
        return libraryOpenChild(rest);
    if (kind == QLatin1String("wall-first-screen"))
        return wallFirstScreenChild(rest);
    if (kind == QLatin1String("wall-library-open"))
        return wallLibraryOpenChild(rest);
    if (kind == QLatin1String("filter-list-compile"))
        return filterListCompileChild(rest);
    if (kind == QLatin1String("browser-first-page-setup"))
        return browserFirstPageSetupChild(rest);
    if (kind == QLatin1String("browser-first-page"))
        return browserFirstPageChild(rest);
    if (kind == QLatin1String("studio-peaks"))
        return studioPeaksChild(rest);
    if (kind == QLatin1String("studio-thumbnails"))
        return studioThumbnailsChild(rest);
    if (kind == QLatin1String("library-generate"))
        return libraryGenerateChild(rest);
    std::fprintf(stderr, "unknown child %s\n", qPrintable(kind));
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // The wall's child draws a window, the timeline paints text; every other run needs no display.
    bool drawsWindows = argc > 2 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "wall-first-screen") == 0;
    // The browser's first page runs in the program's environment, whose web engine shares the
    // windows' OpenGL contexts.
    if (argc > 2 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[2], "browser-first-page") == 0) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        drawsWindows = true;
    }
    // The timeline is painted with text, in-process: fonts need the GUI application.
    for (int i = 1; i < argc; ++i)
        drawsWindows = drawsWindows || std::strcmp(argv[i], "timeline") == 0;
    std::unique_ptr<QCoreApplication> app = drawsWindows ? std::make_unique<QGuiApplication>(argc, argv)
                                                         : std::make_unique<QCoreApplication>(argc, argv);
    QStringList arguments = app->arguments().mid(1);
    try {
        if (arguments.value(0) == QLatin1String("--child"))
            return runChild(arguments.mid(1));

        BenchContext context;
        context.self = QCoreApplication::applicationFilePath();
        QStringList only;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size())
                context.runs = std::max(1, arguments[++i].toInt());
            else if (arguments[i] == QLatin1String("--pelkoctl") && i + 1 < arguments.size())
                context.pelkoctl = arguments[++i];
            else if (arguments[i] == QLatin1String("--pelko") && i + 1 < arguments.size())
                context.pelko = arguments[++i];
            else
                only << arguments[i];
        }
        QTemporaryDir work;
        if (!work.isValid()) {
            std::fprintf(stderr, "cannot make a work folder\n");
            return 2;
        }
        context.workFolder = work.path();

        struct Benchmark {
            const char *key;
            BenchRow (*run)(const BenchContext &);
        };
        const Benchmark benchmarks[] = {{"srt", srtRoundTrip}, {"library", libraryOpen}, {"wall", wallFirstScreen},
                                        {"translation", translationThroughput}, {"startup", processStartup},
                                        {"blocker", filterListCompile}, {"blocker", filterListCompileBig},
                                        {"blocker", ruleEngineMatch}, {"blocker", ruleEngineMatchPages},
                                        {"blocker", browserFirstPage}, {"blocker", browserRulesLoad},
                                        {"blocker-long", ruleEngineLongUrl8k}, {"blocker-long", ruleEngineLongUrl128k},
                                        {"blocker-long", ruleEngineLongUrl2m},
                                        {"window", windowStartup}, {"window", windowFirstStart},
                                        {"studio", studioPeaks}, {"studio", studioThumbnails},
                                        {"timeline", timelinePaint}, {"player", playerCpu},
                                        {"studio-open", studioOpen}, {"speech", speechMemory}};
        QList<BenchRow> rows;
        for (const Benchmark &benchmark : benchmarks) {
            if (!only.isEmpty() && !only.contains(QLatin1String(benchmark.key)))
                continue;
            std::fprintf(stderr, "running %s…\n", benchmark.key);
            rows << benchmark.run(context);
        }
        return printTable(rows, context.runs) ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
