#pragma once

#include "studio/TimelineCanvasState.h"

#include <QPointF>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

namespace pelko {

// The timeline canvas's pointer gestures as a plain state machine, fed with points in document
// coordinates and the snapshot on screen: a press in the ruler seeks and scrubs, a click in
// the lanes selects what lies under it and seeks, a drag marks a range, a drag on a clip's or
// the marks' edge trims it. Times snap to nearby edges while dragging. Results leave through
// the callbacks only; trims and marks stay within the film. Main thread.
class TimelineGestures {
public:
    enum class Edge { ClipStart, ClipEnd, MarkStart, MarkEnd };
    struct Grab {
        Edge edge = Edge::MarkStart;
        QUuid clip; // for the clip edges
        friend bool operator==(const Grab &, const Grab &) = default;
    };

    static constexpr double grabTolerance = 5;
    static constexpr double dragThreshold = 3;
    static constexpr double snapDistance = 8;
    static constexpr double shortestRange = 0.5;

    struct Callbacks {
        std::function<void(double seconds)> seek;
        std::function<void(double in, double out)> mark;
        std::function<void(const QUuid &clip)> selectClip;
        std::function<void(const QUuid &suggestion)> selectSuggestion;
        std::function<void(const QUuid &clip, double start, double end)> trimClip;
        // A trim drag has ended: the place to save what it changed, once.
        std::function<void(const QUuid &clip)> trimFinished;
    };
    Callbacks callbacks;

    // `playhead` is the play time shown, a snap target.
    void press(QPointF point, const TimelineCanvasState &state, const TimelineLayout &layout);
    void drag(QPointF point, const TimelineCanvasState &state, const TimelineLayout &layout, double playhead);
    void release();

    bool isActive() const { return !std::holds_alternative<std::monostate>(m_drag); }
    bool isScrubbing() const { return std::holds_alternative<Scrub>(m_drag); }

    // Hit tests and snapping, also behind the cursor.
    static std::optional<Grab> grabAt(QPointF point, const TimelineCanvasState &state, const TimelineLayout &layout);
    static std::optional<Clip> clipAt(QPointF point, const TimelineCanvasState &state, const TimelineLayout &layout);
    static std::optional<ClipSuggestion> suggestionAt(QPointF point, const TimelineCanvasState &state,
                                                      const TimelineLayout &layout);
    static double snap(double seconds, const std::optional<Grab> &excluding, const TimelineCanvasState &state,
                       double playhead);

private:
    struct Mark {
        double from = 0;
    };
    struct Trim {
        Grab grab;
    };
    struct Pending {
        QPointF at;
        double time = 0; // of the press, in the snapshot of the press
        std::optional<QUuid> clip;
        std::optional<QUuid> suggestion;
    };
    struct Scrub {};

    void applyTrim(const Grab &grab, double seconds, const TimelineCanvasState &state);
    void markRange(double a, double b, const TimelineCanvasState &state);

    std::variant<std::monostate, Mark, Trim, Pending, Scrub> m_drag;
};

} // namespace pelko
