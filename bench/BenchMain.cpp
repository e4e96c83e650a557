// The benchmark harness: `pelko_bench [--runs N] [--pelkoctl PATH] [--pelko PATH] [NAME…]` makes the inputs,
// measures each benchmark against its anchor and prints the table; exits 0 when every target is
// met, 1 when one is missed. With no NAME it runs every benchmark. `pelko_bench --child KIND …` is
// one measured run, started by the harness.
#include "Benchmarks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>

namespace {

using namespace pelko::bench;

// One line of the table: the name that selects it on the command line (several lines may
// share one) and its measurement. A new line is one row here, in the order it is printed.
struct Benchmark {
    const char *key;
    BenchRow (*run)(const BenchContext &);
};

const Benchmark benchmarks[] = {
    {"srt", srtRoundTrip},
    {"library", libraryOpen},
    {"wall", wallFirstScreen},
    {"translation", translationThroughput},
    {"startup", processStartup},
    {"blocker", filterListCompile},
    {"blocker", filterListCompileBig},
    {"blocker", ruleEngineMatch},
    {"blocker", ruleEngineMatchPages},
    {"blocker", ruleEngineMatchMixed},
    {"blocker", browserFirstPage},
    {"blocker", browserRulesLoad},
    {"blocker", blockerStoredLoad},
    {"blocker-long", ruleEngineLongUrl8k},
    {"blocker-long", ruleEngineLongUrl128k},
    {"blocker-long", ruleEngineLongUrl2m},
    {"window", windowStartup},
    {"window", windowFirstStart},
    {"studio", studioPeaks},
    {"studio", studioThumbnails},
    {"timeline", timelinePaint},
    {"player", playerCpu},
    {"studio-open", studioOpen},
    {"clip-finder", clipFinderWaitingCpu},
    {"speech", speechMemory},
    {"leftovers", leftoverSweep},
};

// A measured child: its kind on the command line, its run, whether it draws (a
// QGuiApplication) or stays a bare core application, which starts faster, and whether it runs
// the program's web engine, which shares the windows' OpenGL contexts.
struct Child {
    const char *kind;
    int (*run)(const QStringList &);
    bool drawsWindows = false;
    bool sharesGlContexts = false;
};

const Child children[] = {
    {"srt-round-trip", srtRoundTripChild},
    {"leftover-sweep", leftoverSweepChild},
    {"library-open", libraryOpenChild},
    {"wall-first-screen", wallFirstScreenChild, true},
    {"wall-library-open", wallLibraryOpenChild},
    {"filter-list-compile", filterListCompileChild},
    {"browser-first-page-setup", browserFirstPageSetupChild},
    {"browser-first-page", browserFirstPageChild, true, true},
    {"blocker-stored-load", blockerStoredLoadChild},
    {"studio-peaks", studioPeaksChild},
    {"studio-thumbnails", studioThumbnailsChild},
    {"library-generate", libraryGenerateChild},
    {"returning-profile", returningProfileChild},
};

const Child *childOf(int argc, char **argv)
{
    if (argc < 3 || std::strcmp(argv[1], "--child") != 0)
        return nullptr;
    for (const Child &child : children) {
        if (std::strcmp(argv[2], child.kind) == 0)
            return &child;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    const bool isChild = argc > 1 && std::strcmp(argv[1], "--child") == 0;
    const Child *child = childOf(argc, argv);
    // The harness itself paints the timeline with text, in-process, whichever benchmarks run:
    // fonts need the GUI application. A child draws only when it says so.
    const bool drawsWindows = child ? child->drawsWindows : !isChild;
    if (child && child->sharesGlContexts)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    std::unique_ptr<QCoreApplication> app = drawsWindows ? std::make_unique<QGuiApplication>(argc, argv)
                                                         : std::make_unique<QCoreApplication>(argc, argv);
    QStringList arguments = app->arguments().mid(1);
    try {
        if (isChild) {
            if (!child) {
                std::fprintf(stderr, "unknown child %s\n", qPrintable(arguments.value(1)));
                return 2;
            }
            return child->run(arguments.mid(2));
        }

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
        for (const QString &name : only) {
            if (std::none_of(std::begin(benchmarks), std::end(benchmarks),
                             [&](const Benchmark &benchmark) { return name == QLatin1String(benchmark.key); })) {
                std::fprintf(stderr, "no benchmark named %s\n", qPrintable(name));
                return 2;
            }
        }
        QTemporaryDir work;
        if (!work.isValid()) {
            std::fprintf(stderr, "cannot make a work folder\n");
            return 2;
        }
        context.workFolder = work.path();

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
