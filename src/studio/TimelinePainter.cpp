/*
 * Paints the part of the timeline that needs redrawing. paint fills the background, works out the
 * visible time span, puts both in a Context and runs the draw functions in a fixed order, from the
 * ruler up to the suggestions, so later ones cover earlier ones. Each function finds its first
 * item or grid position from that span, so that a strip drawn alone matches a full redraw. Clip
 * and suggestion labels share one row: clip pills have fixed places, and suggestion pills move out
 * of their way.
 */
#include "studio/TimelinePainter.h"

#include "common/Darkroom.h"
#include "common/TextFormat.h"
#include "studio/TimelineGeometry.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace pelko::TimelinePainter {
namespace {

using TimelineGeometry::xOf;

QColor faded(const QColor &color, double opacity)
{
    // Replaces the colour's alpha instead of multiplying it, so a colour that is already
    // translucent does not get fainter still.
    QColor c = color;
    c.setAlphaF(float(opacity));
    return c;
}

// Sizes are given in points of a 96-dpi screen, as the views lay them out.
QFont interfaceFont(double size, QFont::Weight weight)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // A size of 10.5 becomes 10.5 × 0.75 = 7.875 typographic points.
    font.setPointSizeF(size * 72.0 / 96.0);
    font.setWeight(weight);
    return font;
}

QFont rulerFont()
{
    QFont font = Darkroom::monoFont(9.5 * 72.0 / 96.0);
    return font;
}

// What the draw functions share during one paint call. It holds references to the caller's
// objects, so it must not outlive that call. `pps` must be above 0, since the functions divide by
// it; paint checks this and fills in t0 and t1 after construction.
struct Context {
    QPainter &painter;
    const Scene &scene;
    const TimelineCanvasState &state;
    const TimelineLayout &layout;
    double pps;
    QRectF visible; // the dirty part within the bounds
    double t0 = 0;
    double t1 = 0;

    double x(double t) const { return xOf(t, pps); }
    // The bands of marks, clips and suggestions reach 2 points above the video lane and 2 below
    // the audio lane, hence the 4 added to the height.
    double bandTop() const { return layout.video.y - 2; }
    double bandHeight() const { return layout.audio.maxY() - layout.video.y + 4; }
};

// Text inside a rectangle from its top left, cut with "…" when it does not fit.
void drawElided(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

void drawRuler(Context &c)
{
    const double step = TimelineGeometry::rulerLabelStep(c.pps);
    const double half = step / 2;
    const QColor &faint = Darkroom::textFaint();
    const QFont font = rulerFont();
    c.painter.setFont(font);
    // Starts at the multiple of the half step at or before t0, so ticks keep their places
    // whichever strip is drawn. With a step of 10 and t0 = 7, the first tick is at 5.
    for (double t = std::floor(c.t0 / half) * half; t <= c.t1; t += half) {
        const double x = std::round(c.x(t));
        // A tick is major when t is a whole multiple of the step; the tolerance absorbs the
        // rounding error of repeated addition. With a step of 10, t = 20 gives 2 and is major, t =
        // 25 gives 2.5 and is not.
        const bool major = std::abs(t / step - std::round(t / step)) < 0.001;
        // Long and short ticks both end at y = 20.
        c.painter.fillRect(major ? QRectF(x, 12, 1, 8) : QRectF(x, 16, 1, 4), faint);
        if (major) {
            c.painter.setPen(faint);
            c.painter.drawText(QRectF(x + 4, 1, 200, 12), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                               TimelineGeometry::rulerLabel(t));
        }
    }
}

void drawThumbnails(Context &c)
{
    const TimelineLane &lane = c.layout.video;
    if (!(lane.height > 0))
        return;
    const double stride = TimelineGeometry::tileStride;
    // The film time one tile stands for. At 10 points per second a stride of about 75.7 points
    // covers about 7.57 s.
    const double secondsPerTile = stride / c.pps;
    const double end = std::min(c.x(c.state.duration), c.visible.right());
    // Begins with the tile that holds the left edge of the visible part. For a left edge at 200,
    // (200 - 8) / 75.67 is about 2.5, so drawing starts with tile 2 at x = 159.3.
    for (double i = std::max(0.0, std::floor((c.visible.left() - TimelineGeometry::leftMargin) / stride));; ++i) {
        const double x = TimelineGeometry::leftMargin + i * stride;
        if (!(x < end))
            break;
        const QRectF tile(x, lane.y, std::min(end - x, TimelineGeometry::tileWidth), lane.height);
        // The base colour is laid down first, so a tile without an image still shows as an empty
        // frame.
        c.painter.fillRect(tile, Darkroom::base());
        if (!c.scene.frameAt)
            continue;
        const std::optional<QImage> image = c.scene.frameAt(i * secondsPerTile, secondsPerTile);
        if (image && !image->isNull()) {
            c.painter.save();
            // The image is drawn at full tile width and cut by the clip, so a tile shortened by
            // the film's end is cropped, not squeezed. The restore brings back the clip set by
            // paint.
            c.painter.setClipRect(tile);
            c.painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            c.painter.drawImage(QRectF(x, lane.y, TimelineGeometry::tileWidth, lane.height), *image);
            c.painter.restore();
        }
    }
}

void drawCues(Context &c)
{
    const QList<ComposedCue> &cues = c.state.cues;
    const QFont font = interfaceFont(10.5, QFont::Medium);
    // Stopping at the first cue that starts after t1 relies on the cues being sorted by start.
    for (qsizetype i = firstVisibleCue(cues, c.t0); i < cues.size() && cues[i].start <= c.t1; ++i) {
        const ComposedCue &cue = cues[i];
        const bool current = c.scene.currentCue == i;
        const std::pair<const TimelineLane *, std::optional<QString>> lanes[] = {
            {&c.layout.primary, cue.primary}, {&c.layout.secondary, cue.secondary}};
        for (const auto &[lane, text] : lanes) {
            if (!text || text->isEmpty())
                continue;
            const double left = c.x(cue.start);
            // The 2 points taken off the right keep adjoining cues apart, and the minimum of 2
            // keeps very short ones visible. A cue from x 100 to 150 gets a box 48 wide; one from
            // 100 to 101 gets 2 instead of -1.
            const QRectF box(left, lane->y + 1, std::max(2.0, c.x(cue.end) - left - 2), lane->height - 2);
            const QColor &fill = current ? Darkroom::hairline() : Darkroom::raised();
            // Two corners of radius 4 need 8 points, so narrower boxes are plain rectangles.
            if (box.width() > 8) {
                QPainterPath path;
                path.addRoundedRect(box, 4, 4);
                c.painter.fillPath(path, fill);
            } else {
                c.painter.fillRect(box, fill);
            }
            // The text is inset by 6 on either side, so a box of 18 would leave it only 6 points.
            if (box.width() > 18)
                drawElided(c.painter, box.adjusted(6, 5, -6, -5), *text, font, faded(Darkroom::text(), current ? 1 : 0.7));
        }
    }
}

void drawWaveform(Context &c)
{
    if (!c.scene.peaks)
        return;
    const QColor bar = faded(Darkroom::textSecondary(), 0.55);
    // The bars stand on a grid that starts at 00:00, whichever strip is drawn.
    const double start = c.x(0);
    const double end = std::min(c.x(c.state.duration), c.visible.right());
    for (double x = start + std::max(0.0, std::floor((c.visible.left() - start) / barStride)) * barStride; x < end; x += barStride) {
        const float v = peakAt(c.scene.peaks, x, c.state);
        // At least one point high, so silence shows as a thin line. Bars are centred in the lane:
        // a peak of 0.5 in a lane 40 high runs 10 points up and 10 down.
        const double h = std::max(1.0, c.layout.audio.height * double(v));
        c.painter.fillRect(QRectF(x, c.layout.audio.midY() - h / 2, 2, h), bar);
    }
}

void strokeInside(QPainter &painter, const QRectF &band, const QPen &pen)
{
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The inset is half of the 1.5-wide pens both callers use, which keeps the whole stroke inside
    // the band. Another pen width needs another inset.
    painter.drawRect(band.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.restore();
}

void drawMarks(Context &c)
{
    if (!c.state.inPoint)
        return;
    const double in = *c.state.inPoint;
    const double end = c.state.outPoint.value_or(in);
    const QRectF band(c.x(in), c.bandTop(), std::max(1.5, c.x(end) - c.x(in)), c.bandHeight());
    c.painter.fillRect(band, faded(Darkroom::text(), 0.08));
    QPen dashed(Darkroom::amber(), 1.5);
    dashed.setDashPattern({4 / 1.5, 3 / 1.5}); // Qt counts dashes in pen widths
    // Qt's default square cap would lengthen each dash by half the pen width at both ends, turning
    // 4 on and 3 off into 5.5 on and 1.5 off.
    dashed.setCapStyle(Qt::FlatCap);
    strokeInside(c.painter, band, dashed);
}

QString clipLabel(const Clip &clip)
{
    // Used for both measuring and drawing, so the pill fits its text. A negative length reads as
    // zero.
    return clip.title + QStringLiteral(" · ") + formatPlaybackTime(std::max(0.0, clip.end - clip.start));
}

QFont clipLabelFont() { return interfaceFont(10.5, QFont::Bold); }

// The pill of a clip's title and length at the top of its band; none on a band too narrow.
std::optional<QRectF> clipPill(const Context &c, const Clip &clip, const QFontMetricsF &metrics)
{
    const double left = c.x(clip.start);
    const double width = c.x(clip.end) - left;
    // A band of 16 pt or less has no label: skip measuring it (a zoomed-out long film has many).
    if (width <= 16)
        return std::nullopt;
    // The text plus 6 points of padding on either side, but never wider than the band: a label 80
    // wide on a band of 60 gets a pill of 60, and its text is elided. drawSuggestionLabel calls
    // this too, so it avoids exactly the pills that drawClips paints.
    const double pillWidth = std::min(metrics.horizontalAdvance(clipLabel(clip)) + 12, width);
    if (pillWidth <= 16)
        return std::nullopt;
    return QRectF(left, 2, pillWidth, 16);
}

void drawClips(Context &c)
{
    const QFont font = clipLabelFont();
    const QFontMetricsF metrics(font);
    for (const Clip &clip : c.state.clips) {
        // Clips outside the span are skipped without ending the loop, as no order by start is
        // assumed.
        if (!(c.t0 <= clip.end && clip.start <= c.t1))
            continue;
        const bool selected = c.state.selectedClipID == clip.id;
        const QRectF band(c.x(clip.start), c.bandTop(), c.x(clip.end) - c.x(clip.start), c.bandHeight());
        c.painter.fillRect(band, faded(Darkroom::amber(), selected ? 0.14 : 0.07));
        QPen outline(faded(Darkroom::amber(), selected ? 1 : 0.45), 1.5);
        outline.setJoinStyle(Qt::MiterJoin);
        strokeInside(c.painter, band, outline);
        if (selected) {
            for (const double edge : {band.left(), band.right()}) {
                QPainterPath handle;
                // The handle is centred on the edge and so stands 3 points outside the band. The
                // zone that grabAt accepts is wider, 5 points to either side.
                handle.addRoundedRect(QRectF(edge - 3, c.layout.primary.y + 12, 6, 28), 2, 2);
                c.painter.fillPath(handle, Darkroom::amber());
            }
        }
        if (const std::optional<QRectF> pill = clipPill(c, clip, metrics)) {
            QPainterPath path;
            path.addRoundedRect(*pill, 3, 3);
            c.painter.fillPath(path, selected ? Darkroom::amber() : faded(Darkroom::amber(), 0.6));
            // The two adjustments add up to 6 at the sides and 1 at top and bottom, which leaves a
            // text box 14 high.
            drawElided(c.painter, pill->adjusted(6, 2, -6, -2).adjusted(0, -1, 0, 1), clipLabel(clip), font, Darkroom::onAmber());
        }
    }
}

// A four-pointed spark with a small one beside it, in an 8-pt box.
void drawSparkles(QPainter &painter, QPointF topLeft, const QColor &color)
{
    const auto spark = [](QPointF centre, double r) {
        QPainterPath path;
        path.moveTo(centre.x(), centre.y() - r);
        // With the centre as control point, each curve bends inwards between two tips, which gives
        // the spark its hollow sides.
        path.quadTo(centre, QPointF(centre.x() + r, centre.y()));
        path.quadTo(centre, QPointF(centre.x(), centre.y() + r));
        path.quadTo(centre, QPointF(centre.x() - r, centre.y()));
        path.quadTo(centre, QPointF(centre.x(), centre.y() - r));
        return path;
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(spark(topLeft + QPointF(3.5, 4.5), 3.5), color);
    painter.fillPath(spark(topLeft + QPointF(7, 1.8), 1.8), color);
    painter.restore();
}

constexpr double labelGap = 3;

// Where a label of at least `minimum` points starting at `left` fits beside the labels drawn
// already: moved right past those in its way, and the room up to the next one.
std::pair<double, double> freeRoom(const std::vector<QRectF> &labels, double left, double minimum)
{
    double x = left;
    // The labels are in no particular order, so passes repeat until one moves nothing. It ends
    // because x only grows and a label once passed cannot block again. With labels at 0–50 and
    // 55–90, left = 40 and minimum = 30, x goes to 53, then to 93.
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRectF &taken : labels) {
            if (taken.left() < x + minimum + labelGap && x < taken.right() + labelGap) {
                x = taken.right() + labelGap;
                moved = true;
            }
        }
    }
    // The distance to the nearest label on the right, less the gap, or infinite when there is
    // none. For x = 93 and a label at 200, the room is 200 - 3 - 93 = 104.
    double room = std::numeric_limits<double>::infinity();
    for (const QRectF &taken : labels) {
        if (taken.left() >= x)
            room = std::min(room, taken.left() - labelGap - x);
    }
    return {x, room};
}

// The pill of a suggestion's number and title, kept clear of the clip labels and the
// suggestion labels before it (`labels`, to which it adds its own); no pill when not even the
// number fits. Drawn only when the suggestion is in the drawn span, but placed in any case, so
// that a part drawn alone looks as the whole.
void drawSuggestionLabel(Context &c, const ClipSuggestion &suggestion, bool selected, const QRectF &band,
                         std::vector<QRectF> &labels)
{
    const QColor ink = selected ? Darkroom::onAmber() : Darkroom::amberSoft();
    QFont numberFont = interfaceFont(10.5, QFont::Black);
    const QFont titleFont = interfaceFont(10.5, QFont::Bold);
    const QFontMetricsF numberMetrics(numberFont);
    const QFontMetricsF titleMetrics(titleFont);
    constexpr double iconWidth = 9;
    const QString number = QString::number(suggestion.number);
    const double numberWidth = numberMetrics.horizontalAdvance(number);
    // The width of a pill with icon and number only: padding, icon, gap, number, padding. A number
    // 7 wide gives 28.
    const double lead = 5 + iconWidth + 2 + numberWidth + 5;
    // The clip labels that can meet this one: those of clips overlapping its band or the
    // shortest pill after it.
    std::vector<QRectF> taken = labels;
    // Clip pills go into the local copy only; `labels` is left with suggestion pills, and each
    // suggestion looks up its own clips.
    const QFontMetricsF clipMetrics(clipLabelFont());
    // A pill wider than its band can run past the band's end, so clips starting shortly after it
    // count as well. With lead 28 at 10 points per second, that is (28 + 3) / 10 = 3.1 s.
    const double reach = suggestion.end + (lead + labelGap) / c.pps;
    for (const Clip &clip : c.state.clips) {
        if (clip.start <= reach && suggestion.start <= clip.end) {
            if (const std::optional<QRectF> pill = clipPill(c, clip, clipMetrics))
                taken.push_back(*pill);
        }
    }
    const auto [left, room] = freeRoom(taken, band.left(), lead);
    // A label pushed to the end of its band or beyond is dropped, since it would seem to belong to
    // something else. One that was not moved stays, even on a band narrower than the pill.
    if (room < lead || (left > band.left() && left >= band.right()))
        return;
    const double width = std::min(band.right() - left, room);
    // The title needs at least 24 points beyond the lead. With lead 28, a width of 50 gives the
    // bare pill of 28; a width of 100 gives 28 + 30 + 6 = 64 for a title 30 wide, and 100 for a
    // title 120 wide.
    const double pillWidth = width >= lead + 24
                                 ? std::min(lead + titleMetrics.horizontalAdvance(suggestion.title) + 6, width)
                                 : lead;
    const QRectF pill(left, 2, pillWidth, 16);
    labels.push_back(pill);
    if (pill.right() < c.visible.left() || pill.left() > c.visible.right())
        return;
    QPainterPath path;
    path.addRoundedRect(pill, 3, 3);
    if (selected) {
        c.painter.fillPath(path, Darkroom::amber());
    } else {
        c.painter.fillPath(path, Darkroom::panel());
        QPainterPath inset;
        // Inset by half the 1-point pen, so the outline stays within the pill's own rectangle.
        inset.addRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        c.painter.save();
        c.painter.setRenderHint(QPainter::Antialiasing);
        c.painter.setPen(QPen(faded(Darkroom::amber(), 0.7), 1));
        c.painter.drawPath(inset);
        c.painter.restore();
    }
    double x = pill.left() + 5;
    drawSparkles(c.painter, QPointF(x, pill.center().y() - 4), ink);
    x += iconWidth + 2;
    c.painter.setFont(numberFont);
    c.painter.setPen(ink);
    c.painter.drawText(QRectF(x, pill.top(), numberWidth + 1, pill.height()), Qt::AlignLeft | Qt::AlignVCenter, number);
    x += numberWidth + 5;
    // On a bare pill x has reached the right edge, nothing remains, and the title is left out.
    // With a title 30 wide, 36 points remain and its box gets 32.
    if (pill.right() - x > 12)
        drawElided(c.painter, QRectF(x, pill.top() + 1, pill.right() - x - 4, 14), suggestion.title, titleFont, ink);
}

void drawSuggestions(Context &c)
{
    // Collects the pills placed so far. Earlier suggestions in the list get their place first and
    // later ones give way, so the stored order decides the layout.
    std::vector<QRectF> labels;
    for (const ClipSuggestion &suggestion : c.state.suggestions) {
        const bool selected = c.state.selectedSuggestionID == suggestion.id;
        const QRectF band(c.x(suggestion.start), c.bandTop(),
                          std::max(2.0, c.x(suggestion.end) - c.x(suggestion.start)), c.bandHeight());
        // Labels outside the drawn span are placed too: they can push the ones drawn.
        if (!(c.t0 <= suggestion.end && suggestion.start <= c.t1)) {
            drawSuggestionLabel(c, suggestion, selected, band, labels);
            continue;
        }
        c.painter.fillRect(band, faded(Darkroom::amber(), selected ? 0.14 : 0.06));
        const QColor bracket = selected ? Darkroom::amber() : faded(Darkroom::amber(), 0.55);
        const double k = selected ? 2 : 1;
        // Limited to half the band, so the left and right arms do not overlap: a band 10 wide gets
        // arms of 5.
        const double arm = std::min(band.width() / 2, 8.0);
        // Two uprights and four short arms, which together form a bracket at either end of the
        // band.
        for (const QRectF &piece : {QRectF(band.left(), band.top(), k, band.height()),
                                    QRectF(band.right() - k, band.top(), k, band.height()),
                                    QRectF(band.left(), band.top(), arm, k), QRectF(band.right() - arm, band.top(), arm, k),
                                    QRectF(band.left(), band.bottom() - k, arm, k),
                                    QRectF(band.right() - arm, band.bottom() - k, arm, k)})
            c.painter.fillRect(piece, bracket);
        drawSuggestionLabel(c, suggestion, selected, band, labels);
    }
}

} // namespace

float peakAt(const AudioPeaks *peaks, double x, const TimelineCanvasState &state)
{
    if (!peaks || peaks->values.isEmpty())
        return 0;
    const double pps = state.pixelsPerSecond;
    const double duration = std::max(state.duration, 0.0);
    const auto clampTime = [duration](double t) { return std::isfinite(t) ? std::clamp(t, 0.0, duration) : 0.0; };
    const qsizetype count = peaks->values.size();
    // The start is rounded down and the end up, so values only partly under the bar count too. The
    // loudest of them is returned, which keeps short peaks visible when zoomed out.
    const auto lo = qsizetype(clampTime((x - TimelineGeometry::leftMargin) / pps) * AudioPeaks::perSecond);
    qsizetype hi = qsizetype(std::ceil(clampTime((x + barStride - TimelineGeometry::leftMargin) / pps) * AudioPeaks::perSecond));
    // At least one value is read even if both ends fall on the same index: lo = 7 and hi = 7
    // become 7 to 8. The cap at `count` comes last, so a bar past the end of the peaks reads
    // nothing and gives 0.
    hi = std::min(std::max(hi, lo + 1), count);
    float v = 0;
    for (qsizetype i = lo; i < hi; ++i)
        v = std::max(v, peaks->values[i]);
    return v;
}

qsizetype firstVisibleCue(const QList<ComposedCue> &cues, double t0)
{
    // `lo` is the first cue starting at or after t0, found by binary search, so the list must be
    // sorted by start. The cue before it may still be running at t0.
    const qsizetype lo = std::lower_bound(cues.cbegin(), cues.cend(), t0,
                                          [](const ComposedCue &cue, double t) { return cue.start < t; }) -
                         cues.cbegin();
    qsizetype index = std::max<qsizetype>(lo - 1, 0);
    const qsizetype floor = std::max<qsizetype>(lo - 4, 0);
    // Steps back over at most three more cues while they still run past t0. With lo = 10 the
    // search starts at 9 and may reach 6; if cues 8 and 7 end after t0 but 6 does not, the result
    // is 7. An empty list gives 0.
    while (index > floor && cues[index - 1].end > t0)
        --index;
    return index;
}

void paint(QPainter &painter, const Scene &scene, const QRectF &dirty, const QRectF &bounds)
{
    // The whole dirty area is cleared first, including what lies outside the bounds, so the
    // background is right even when there is no film to draw.
    painter.fillRect(dirty, Darkroom::panel());
    const QRectF visible = dirty.intersected(bounds);
    const TimelineCanvasState &state = scene.state;
    // Written as negations so that NaN is turned away too. What follows divides by the zoom and
    // clamps to the duration, so both must be above 0.
    if (visible.isEmpty() || !std::isfinite(visible.left()) || !std::isfinite(visible.right()) ||
        !(state.duration > 0) || !(state.pixelsPerSecond > 0))
        return;
    Context c{painter, scene, state, scene.layout, state.pixelsPerSecond, visible};
    const double margin = TimelineGeometry::leftMargin;
    // The span is widened by 10 points at both ends, so that items just outside still draw the
    // parts that overhang, such as clip handles. With the left edge at 118 and 50 points per
    // second, t0 = (118 - 10 - 8) / 50 = 2 s.
    c.t0 = std::clamp((visible.left() - 10 - margin) / c.pps, 0.0, state.duration);
    c.t1 = std::clamp((visible.right() + 10 - margin) / c.pps, 0.0, state.duration);
    painter.save();
    // Tiles, bars and labels that are only partly in the strip are drawn whole, and this clip
    // keeps them off the surroundings.
    painter.setClipRect(dirty);
    drawRuler(c);
    drawThumbnails(c);
    drawCues(c);
    drawWaveform(c);
    // The translucent bands come after the lanes, so that they tint the thumbnails, cues and
    // waveform rather than being covered by them.
    drawMarks(c);
    drawClips(c);
    drawSuggestions(c);
    painter.restore();
}

} // namespace pelko::TimelinePainter
