// The studio timeline of a two-hour film painted into a viewport-sized picture, as the canvas
// paints it, at the widest and the narrowest zoom and while scrolling across the whole film;
// its worst frame against the budget of a 60 Hz frame.
#include "Benchmarks.h"

#include "studio/AudioPeaks.h"
#include "studio/TimelineCanvasState.h"
#include "studio/TimelineGeometry.h"
#include "studio/TimelinePainter.h"
#include "studio/TimelineZoom.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <random>

namespace pelko::bench {
namespace {

// Paints a made-up two-hour timeline into an image in memory and keeps the slowest frame.
// twoHourFilm and loudness build the content once, and timelinePaint copies the state for two zoom
// levels. worstFrame then paints a given list of scroll offsets and returns the longest time in
// milliseconds. All content is ready before a clock starts, so only the painting is timed.
constexpr double filmSeconds = 2 * 3600;
constexpr double frameBudgetMs = 1000.0 / 60;
const QSize viewport(1600, 186);

TimelineCanvasState twoHourFilm()
{
    std::mt19937 random(20261227);
    TimelineCanvasState state;
    state.duration = filmSeconds;
    // Starts are 2.5 to 3.499 s apart and a cue lasts 2.2 s, so at least 0.3 s separates
    // neighbours. That makes roughly 2400 cues, the last one ending before the film does.
    for (double t = 0.5; t < filmSeconds - 4; t += 2.5 + (random() % 1000) / 1000.0) {
        state.cues.append({t, t + 2.2, QStringLiteral("这是第 %1 秒的一句台词，长短不一").arg(int(t)),
                           QStringLiteral("A line of dialogue at %1 seconds").arg(int(t)), std::nullopt});
    }
    for (int i = 0; i < 40; ++i) {
        // The last clip runs from 6690 to 6735 s, so all 40 fit in the 7200 s film.
        const double start = 60 + i * 170.0;
        state.clips.append(Clip{QUuid::createUuid(), QStringLiteral("片段 %1").arg(i + 1), start, start + 45, 0.5});
    }
    for (int i = 0; i < 12; ++i) {
        // The twelfth suggestion covers 6640 to 6700 s, also inside the film.
        const double start = 150 + i * 590.0;
        state.suggestions.append(ClipSuggestion{QUuid::createUuid(), i + 1, QStringLiteral("精彩片段"), {}, start, start + 60});
    }
    // Needs at least four clips above; a selected clip and the in and out points give the painter
    // those states to draw as well.
    state.selectedClipID = state.clips[3].id;
    state.inPoint = 1000.0;
    state.outPoint = 1030.0;
    return state;
}

AudioPeaks loudness()
{
    std::mt19937 random(7);
    AudioPeaks peaks;
    peaks.values.reserve(qsizetype(filmSeconds * AudioPeaks::perSecond));
    for (qsizetype i = 0; i < qsizetype(filmSeconds * AudioPeaks::perSecond); ++i)
        peaks.values.append(float(random() % 1000) / 1000.0f);
    return peaks;
}

// The worst of painting each offset once.
double worstFrame(const TimelineCanvasState &state, const AudioPeaks &peaks, const QList<double> &offsets)
{
    const TimelineLayout layout = TimelineLayout::withVideo();
    // One ready picture answers every thumbnail request, so neither decoding nor waiting for a
    // film enters the frame time.
    QImage tile(160, 90, QImage::Format_RGB32);
    tile.fill(QColor(70, 90, 110));
    QImage target(viewport, QImage::Format_RGB32);
    const TimelinePainter::Scene scene{state, layout, &peaks, std::nullopt,
                                       [&tile](double, double) { return std::optional<QImage>(tile); }};
    // The bounds cover the whole document at the state's zoom, while the rectangle passed to paint
    // is only the visible part.
    const QRectF bounds(QPointF(0, 0), TimelineGeometry::documentSize(state, viewport));
    double worst = 0;
    for (double offset : offsets) {
        QElapsedTimer clock;
        clock.start();
        QPainter painter(&target);
        // Moves the document so that its x = offset falls on the image's left edge: at 200000 the
        // 1600 pixels show 200000 to 201600.
        painter.translate(-offset, 0);
        TimelinePainter::paint(painter, scene, QRectF(offset, 0, viewport.width(), viewport.height()), bounds);
        // Ends the painter before the clock is read, so work it still holds counts towards this
        // frame.
        painter.end();
        worst = std::max(worst, clock.nsecsElapsed() / 1e6);
    }
    return worst;
}

} // namespace

BenchRow timelinePaint(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("timeline frame, 2 h");
    row.target = QStringLiteral("worst <= 16.7 ms (60 Hz)");
    row.maxRatio = 1.0;
    const TimelineCanvasState film = twoHourFilm();
    const AudioPeaks peaks = loudness();
    TimelineCanvasState widest = film;
    widest.pixelsPerSecond = TimelineZoom::maximum;
    TimelineCanvasState narrowest = film;
    narrowest.pixelsPerSecond = TimelineZoom::fitPixelsPerSecond(filmSeconds);
    // Scrolling across the whole film at the widest zoom, a frame every 37 viewports.
    QList<double> across;
    // Each step is 1600 × 37.3 = 59680 pixels, giving 0, 59680, 119360 and so on. The loop stops
    // while a full viewport still fits, so no frame hangs over the end.
    const double documentWidth = TimelineGeometry::neededWidth(widest);
    for (double offset = 0; offset + viewport.width() < documentWidth; offset += viewport.width() * 37.3)
        across.append(offset);
    // One frame first, as a running canvas has painted before: fonts and glyph caches are warm.
    worstFrame(widest, peaks, {0});
    // The other zoom gets its own unmeasured frame, since it may draw things the first one didn't.
    // Both results are dropped.
    worstFrame(narrowest, peaks, {0});
    double worstWide = 0;
    double worstNarrow = 0;
    double worstScroll = 0;
    for (int run = 0; run < context.runs; ++run) {
        const double wide = worstFrame(widest, peaks, {0, 200000, 700000});
        const double narrow = worstFrame(narrowest, peaks, {0});
        const double scroll = worstFrame(widest, peaks, across);
        worstWide = std::max(worstWide, wide);
        worstNarrow = std::max(worstNarrow, narrow);
        worstScroll = std::max(worstScroll, scroll);
        // A run counts as its slowest frame among the three cases, so a quick case can't hide a
        // slow one.
        row.oursMs << std::max({wide, narrow, scroll});
        // The anchor is the fixed budget of about 16.67 ms, not a measurement; with maxRatio 1.0
        // the ratio then says directly whether the frame fits.
        row.anchorMs << frameBudgetMs;
    }
    row.notes << QStringLiteral("widest %1 ms, narrowest %2 ms, scrolling %3 frames %4 ms")
                     .arg(worstWide, 0, 'f', 2)
                     .arg(worstNarrow, 0, 'f', 2)
                     .arg(across.size())
                     .arg(worstScroll, 0, 'f', 2);
    return row;
}

} // namespace pelko::bench
