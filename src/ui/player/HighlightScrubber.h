#pragma once

#include "model/ClipSuggestion.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace pelko {

// The geometry of the progress bar that carries a film's suggested highlights: positions in
// the bar's own points (origin top-left, 34 high), the spans with their labels, hit tests and
// where the preview card stands. Nothing is cached: every call lays out anew.
namespace HighlightScrubber {

constexpr double barHeight = 34;
constexpr double cardWidth = 240;

struct Span {
    ClipSuggestion highlight;
    double start = 0;      // x of the highlight's start
    double end = 0;        // never less than start + 3
    double titleWidth = 0; // room for the label up to the next span (or the bar's end), less 8
};

// x of a time and the time of an x; both 0 while the length or the width is unknown.
double xOf(double time, double duration, double width);
double timeAt(double x, double duration, double width);

// Sorted by start (stable); the drawing and hit-test order.
QList<Span> layoutSpans(const QList<ClipSuggestion> &highlights, double duration, double width);

// What takes the pointer for a span: its bar with 3 points either side over the top 25 points,
// and its label's room in the band of the labels, above the track. (The label's room over the
// track itself would send a click anywhere up to the next highlight back to this one's start.)
QRectF barHitRect(const Span &span);
QRectF labelHitRect(const Span &span);
// Left and top edges inside, right and bottom edges outside.
bool hits(const QRectF &rect, QPointF point);
bool hits(const Span &span, QPointF point);
// The first span in sorted order whose hit rectangle holds the point.
std::optional<qsizetype> spanAt(const QList<Span> &spans, QPointF point);

bool isCurrent(const ClipSuggestion &highlight, double time);

struct Label {
    QString text;
    bool isTitle = false;
    double maxWidth = 10; // a number keeps its natural width beyond it
};
Label label(const Span &span);

// Where a press that ends at `releaseX` seeks: a click (under 3 points of travel) on a span
// goes to its highlight's start, anything else to the time under the release.
double releaseTarget(const QList<Span> &spans, QPointF press, double releaseX, double duration, double width);

// The card's left edge (its bottom 9 points above the bar): centred over the span when there
// is room, at most 80 points out on either side, the right limit winning.
double previewX(const Span &span, double width);

// The preview card's texts: "1:05 – 1:20" and the length for its pill.
QString rangeText(const ClipSuggestion &highlight);
QString lengthText(const ClipSuggestion &highlight);

} // namespace HighlightScrubber
} // namespace pelko
