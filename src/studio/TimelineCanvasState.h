#pragma once

#include "model/Clip.h"
#include "model/ClipSuggestion.h"
#include "model/ComposedCue.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace pelko {

// The snapshot the timeline canvas draws and hit-tests: handed to it whole by the panel, and
// compared field by field so that an unchanged snapshot costs nothing.
struct TimelineCanvasState {
    QList<ComposedCue> cues; // sorted by start
    double duration = 0;
    QList<Clip> clips;       // in stored order; later ones lie on top
    std::optional<QUuid> selectedClipID;
    std::optional<double> inPoint;
    std::optional<double> outPoint;
    QList<ClipSuggestion> suggestions; // empty while the panel hides them
    std::optional<QUuid> selectedSuggestionID;
    double pixelsPerSecond = 16;

    friend bool operator==(const TimelineCanvasState &, const TimelineCanvasState &) = default;
};

// The vertical extent of the canvas's four lanes (y grows downwards).
struct TimelineLane {
    double y = 0;
    double height = 0;
    double maxY() const { return y + height; }
    double midY() const { return y + height / 2; }
    friend bool operator==(const TimelineLane &, const TimelineLane &) = default;
};

struct TimelineLayout {
    TimelineLane video;
    TimelineLane primary;
    TimelineLane secondary;
    TimelineLane audio;

    // The two layouts: a film with pictures, and one of sound only (no video lane).
    static TimelineLayout withVideo() { return {{24, 42}, {70, 26}, {100, 26}, {130, 44}}; }
    static TimelineLayout audioOnly() { return {{24, 0}, {24, 26}, {54, 26}, {86, 92}}; }
    // The ruler is everything above this.
    double rulerBottom() const { return video.y - 2; }

    friend bool operator==(const TimelineLayout &, const TimelineLayout &) = default;
};

} // namespace pelko
