/*
 * Turns press, drag and release into seeks, selections, marks and trims, with m_drag as the only
 * state kept between the calls. A press chooses between scrubbing, trimming an edge and a pending
 * click; a drag far enough sideways turns the pending click into a mark. Release returns to idle
 * and only then reports a click or the end of a clip trim. Clips, marks and zoom are read from the
 * state passed to each call, so a trim follows the current data.
 */
#include "studio/TimelineGestures.h"

#include "studio/TimelineGeometry.h"

#include <algorithm>
#include <cmath>

namespace pelko {
namespace {

using TimelineGeometry::timeAt;
using TimelineGeometry::xOf;

bool inRuler(QPointF point, const TimelineLayout &layout)
{
    return point.y() < layout.rulerBottom();
}

double clampToFilm(double seconds, const TimelineCanvasState &state)
{
    return std::clamp(seconds, 0.0, std::max(state.duration, 0.0));
}

} // namespace

std::optional<TimelineGestures::Grab> TimelineGestures::grabAt(QPointF point, const TimelineCanvasState &state,
                                                               const TimelineLayout &layout)
{
    if (inRuler(point, layout))
        return std::nullopt;
    const double pps = state.pixelsPerSecond;
    // The selected clip first, the others after it in their stored order.
    QList<const Clip *> ordered;
    for (const Clip &clip : state.clips) {
        if (state.selectedClipID == clip.id)
            ordered.append(&clip);
    }
    for (const Clip &clip : state.clips) {
        if (state.selectedClipID != clip.id)
            ordered.append(&clip);
    }
    // The first hit wins, so where edges of two clips lie close together the selected clip is the
    // one grabbed.
    for (const Clip *clip : ordered) {
        // The start is tested before the end: on a clip spanning x 100 to 104, a point at 103
        // grabs the start, since it is within 5 points.
        if (std::abs(point.x() - xOf(clip->start, pps)) <= grabTolerance)
            return Grab{Edge::ClipStart, clip->id};
        if (std::abs(point.x() - xOf(clip->end, pps)) <= grabTolerance)
            return Grab{Edge::ClipEnd, clip->id};
    }
    // Marks can be grabbed only as a pair, because trimming one needs the other as its limit. They
    // come after the clips, so a clip edge on the same spot wins.
    if (state.inPoint && state.outPoint) {
        if (std::abs(point.x() - xOf(*state.inPoint, pps)) <= grabTolerance)
            return Grab{Edge::MarkStart, {}};
        if (std::abs(point.x() - xOf(*state.outPoint, pps)) <= grabTolerance)
            return Grab{Edge::MarkEnd, {}};
    }
    return std::nullopt;
}

std::optional<Clip> TimelineGestures::clipAt(QPointF point, const TimelineCanvasState &state,
                                             const TimelineLayout &layout)
{
    if (inRuler(point, layout))
        return std::nullopt;
    const double t = timeAt(point.x(), state);
    // Searched backwards because drawClips paints in stored order: of overlapping clips, the later
    // one lies on top and is the one hit. Both ends count as inside.
    for (auto it = state.clips.crbegin(); it != state.clips.crend(); ++it) {
        if (it->start <= t && t <= it->end)
            return *it;
    }
    return std::nullopt;
}

std::optional<ClipSuggestion> TimelineGestures::suggestionAt(QPointF point, const TimelineCanvasState &state,
                                                             const TimelineLayout &layout)
{
    if (inRuler(point, layout))
        return std::nullopt;
    const double t = timeAt(point.x(), state);
    for (auto it = state.suggestions.crbegin(); it != state.suggestions.crend(); ++it) {
        if (it->start <= t && t <= it->end)
            return *it;
    }
    return std::nullopt;
}

double TimelineGestures::snap(double seconds, const std::optional<Grab> &excluding, const TimelineCanvasState &state,
                              double playhead)
{
    const double pps = state.pixelsPerSecond;
    // The snap distance in seconds, used to pass over cues far from the pointer. At 40 points per
    // second it is 8 / 40 = 0.2 s.
    const double reach = snapDistance / pps;
    std::optional<double> best;
    const auto consider = [&](double candidate) {
        // A strict comparison keeps the earlier candidate on a tie, so the playhead goes before
        // cues, and cues before clips.
        if (!best || std::abs(candidate - seconds) < std::abs(*best - seconds))
            best = candidate;
    };
    consider(playhead);
    for (const ComposedCue &cue : state.cues) {
        if (cue.end >= seconds - reach && cue.start <= seconds + reach) {
            consider(cue.start);
            consider(cue.end);
        }
    }
    // The clip being trimmed offers neither of its own edges; otherwise its stored edge would hold
    // the drag in place.
    const bool excludesClip = excluding && (excluding->edge == Edge::ClipStart || excluding->edge == Edge::ClipEnd);
    for (const Clip &clip : state.clips) {
        if (excludesClip && clip.id == excluding->clip)
            continue;
        consider(clip.start);
        consider(clip.end);
    }
    // The nearest candidate counts only within 8 points on screen. At 40 points per second, a
    // playhead at 10.15 s is 6 points from 10 s and attracts it; one at 10.25 s is 10 points away
    // and does not.
    if (best && std::abs(xOf(*best, pps) - xOf(seconds, pps)) <= snapDistance)
        return *best;
    return seconds;
}

void TimelineGestures::markRange(double a, double b, const TimelineCanvasState &state)
{
    if (callbacks.mark)
        callbacks.mark(clampToFilm(a, state), clampToFilm(b, state));
}

void TimelineGestures::applyTrim(const Grab &grab, double seconds, const TimelineCanvasState &state)
{
    switch (grab.edge) {
    case Edge::ClipStart:
    case Edge::ClipEnd: {
        // The grab holds only the id, so the clip is looked up on each drag; if it has gone,
        // nothing is trimmed.
        const auto found = std::find_if(state.clips.cbegin(), state.clips.cend(),
                                        [&grab](const Clip &clip) { return clip.id == grab.clip; });
        if (found == state.clips.cend() || !callbacks.trimClip)
            return;
        double start = found->start;
        double end = found->end;
        // The dragged edge stops half a second short of the other. For a clip of 10–20 s, a start
        // dragged to 19.8 becomes 19.5, and an end dragged to 10.2 becomes 10.5.
        if (grab.edge == Edge::ClipStart)
            start = std::min(seconds, end - shortestRange);
        else
            end = std::max(seconds, start + shortestRange);
        callbacks.trimClip(grab.clip, clampToFilm(start, state), clampToFilm(end, state));
        return;
    }
    case Edge::MarkStart:
        if (state.outPoint)
            markRange(std::min(seconds, *state.outPoint - shortestRange), *state.outPoint, state);
        return;
    case Edge::MarkEnd:
        if (state.inPoint)
            markRange(*state.inPoint, std::max(seconds, *state.inPoint + shortestRange), state);
        return;
    }
}

void TimelineGestures::press(QPointF point, const TimelineCanvasState &state, const TimelineLayout &layout)
{
    if (inRuler(point, layout)) {
        m_drag = Scrub{};
        if (callbacks.seek)
            callbacks.seek(timeAt(point.x(), state));
        return;
    }
    // Edges go before bodies: a clip's edge also lies inside the clip, so clipAt would claim the
    // press first. No callback runs until the pointer moves or is released.
    if (const std::optional<Grab> grab = grabAt(point, state, layout)) {
        m_drag = Trim{*grab};
        return;
    }
    Pending pending{point, timeAt(point.x(), state), std::nullopt, std::nullopt};
    // A clip hides a suggestion beneath it, so at most one of the two ids is set.
    if (const std::optional<Clip> clip = clipAt(point, state, layout))
        pending.clip = clip->id;
    else if (const std::optional<ClipSuggestion> suggestion = suggestionAt(point, state, layout))
        pending.suggestion = suggestion->id;
    m_drag = pending;
}

void TimelineGestures::drag(QPointF point, const TimelineCanvasState &state, const TimelineLayout &, double playhead)
{
    const double t = timeAt(point.x(), state);
    if (const auto *trim = std::get_if<Trim>(&m_drag)) {
        applyTrim(trim->grab, snap(t, trim->grab, state, playhead), state);
        return;
    }
    if (const auto *pending = std::get_if<Pending>(&m_drag)) {
        // Only sideways movement counts; up to 3 points the gesture remains a click.
        if (std::abs(point.x() - pending->at.x()) <= dragThreshold)
            return;
        // The mark is anchored where the press was, not where the threshold was crossed, and the
        // anchor is snapped just once. The assignment destroys what `pending` points to, so it
        // must not be used afterwards. Control then falls through to the Mark branch, which
        // reports the range in this same call.
        m_drag = Mark{snap(timeAt(pending->at.x(), state), std::nullopt, state, playhead)};
    }
    if (std::holds_alternative<Scrub>(m_drag)) {
        if (callbacks.seek)
            callbacks.seek(t);
        return;
    }
    if (const auto *mark = std::get_if<Mark>(&m_drag)) {
        const double to = snap(t, std::nullopt, state, playhead);
        // Sorting the ends allows a drag to the left: from 12 to 9 marks 9–12.
        markRange(std::min(mark->from, to), std::max(mark->from, to), state);
    }
}

void TimelineGestures::release()
{
    // The state is idle before a callback runs, so one that asks isActive() already gets false.
    const auto finished = std::exchange(m_drag, std::monostate{});
    if (const auto *pending = std::get_if<Pending>(&finished)) {
        // The snapshot of the press decides what was clicked.
        if (pending->clip && callbacks.selectClip)
            callbacks.selectClip(*pending->clip);
        if (pending->suggestion && callbacks.selectSuggestion)
            callbacks.selectSuggestion(*pending->suggestion);
        // Seeks to the time taken at the press, after the selection has been reported.
        if (callbacks.seek)
            callbacks.seek(pending->time);
        return;
    }
    if (const auto *trim = std::get_if<Trim>(&finished)) {
        // This also fires when the grabbed edge was never moved. Mark edges have no such callback;
        // their drags have already been reported through `mark`.
        if ((trim->grab.edge == Edge::ClipStart || trim->grab.edge == Edge::ClipEnd) && callbacks.trimFinished)
            callbacks.trimFinished(trim->grab.clip);
    }
}

} // namespace pelko
