#pragma once

#include "BenchTable.h"

#include <QString>
#include <QStringList>

namespace pelko::bench {

// What every benchmark of one run shares.
struct BenchContext {
    QString self;       // this executable, started again for the measured children
    QString workFolder; // generated inputs; removed after the run
    QString pelkoctl;   // empty when not built
    QString pelko;      // the program itself; empty when not built
    int runs = 5;
};

// Each makes its inputs from a fixed seed, then measures ours and the anchor alternately.
BenchRow srtRoundTrip(const BenchContext &context);
BenchRow libraryOpen(const BenchContext &context);
BenchRow wallFirstScreen(const BenchContext &context);

// The library of the library benchmarks: 10,000 film folders in PARENT/bench.pelko.
QString generateLibrary(const QString &parent);
inline constexpr int benchFilmCount = 10000;
BenchRow translationThroughput(const BenchContext &context);
BenchRow processStartup(const BenchContext &context);
BenchRow filterListCompile(const BenchContext &context);
BenchRow filterListCompileBig(const BenchContext &context);
// Decisions on the requests mixed with listed hosts, on pages' loads made without the lists, and
// on even shares of every kind of load.
BenchRow ruleEngineMatch(const BenchContext &context);
BenchRow ruleEngineMatchPages(const BenchContext &context);
BenchRow ruleEngineMatchMixed(const BenchContext &context);
// The browser's first page waiting for the blocker's rules, which load after the first frame.
BenchRow browserFirstPage(const BenchContext &context);
BenchRow browserRulesLoad(const BenchContext &context);
// A returning start's stored rules made ready to decide, against the anchor's deserialize of its
// stored engine over the same lists.
BenchRow blockerStoredLoad(const BenchContext &context);
// The profile of a returning user whose blocker downloaded EasyList and EasyPrivacy itself, made
// once per run in the work folder; why it could not be made, or nothing.
QString returningBlockerProfile(const BenchContext &context, QString &folder);
// Decisions on very long addresses (8 KB, 128 KB, 2 MB), against the same anchor.
BenchRow ruleEngineLongUrl8k(const BenchContext &context);
BenchRow ruleEngineLongUrl128k(const BenchContext &context);
BenchRow ruleEngineLongUrl2m(const BenchContext &context);
// A returning user's start; the first start of a fresh profile (onboarding) as a second line.
BenchRow windowStartup(const BenchContext &context);
BenchRow windowFirstStart(const BenchContext &context);

// The timeline's waveform and thumbnails, each against ffmpeg.
BenchRow studioPeaks(const BenchContext &context);
BenchRow studioThumbnails(const BenchContext &context);
// Watching a 720p film: CPU time of pelko's player window against mpv's own window.
BenchRow playerCpu(const BenchContext &context);
// The timeline of a two-hour film painted at both zoom limits and while scrolling.
BenchRow timelinePaint(const BenchContext &context);
// A player window opened by a link in studio mode against the same film in watch mode.
BenchRow studioOpen(const BenchContext &context);
// The recognition helper's peak memory for 60 minutes of sound against 6 minutes.
BenchRow speechMemory(const BenchContext &context);
// The start-up sweep over a 4 MiB journal of a run that died.
BenchRow leftoverSweep(const BenchContext &context);
// The studio's CPU while its clip finder waits on an LLM that never answers, as a share of one core.
BenchRow clipFinderWaitingCpu(const BenchContext &context);

// The measured halves that run as children of the harness: exit 0 when the work was done
// and its result is the expected one.
int srtRoundTripChild(const QStringList &arguments);   // IN OUT EXPECTED_CUES
int leftoverSweepChild(const QStringList &arguments); // CACHE_HOME
int libraryOpenChild(const QStringList &arguments);    // LIBRARY EXPECTED_FILMS
int wallFirstScreenChild(const QStringList &arguments); // LIBRARY EXPECTED_FILMS; needs a QGuiApplication
// The library open alone, ending as soon as the films are listed, as the wall's child does.
int wallLibraryOpenChild(const QStringList &arguments); // LIBRARY EXPECTED_FILMS
int filterListCompileChild(const QStringList &arguments); // LIST…
int browserFirstPageSetupChild(const QStringList &arguments); // FOLDER
int browserFirstPageChild(const QStringList &arguments);      // FOLDER OPEN_AFTER_MS ahead|loaded
int blockerStoredLoadChild(const QStringList &arguments);     // FOLDER
int studioPeaksChild(const QStringList &arguments);      // SOUND SECONDS
int studioThumbnailsChild(const QStringList &arguments); // FILM
// Leaves the generated library in FOLDER, for profiling by hand.
int libraryGenerateChild(const QStringList &arguments); // FOLDER
// Leaves the returning user's profile of the start-up benchmark in HOME (its settings and
// data under HOME/config and HOME/data), for profiling by hand.
int returningProfileChild(const QStringList &arguments); // HOME

} // namespace pelko::bench
