#pragma once

#include "model/ComposedCue.h"
#include "model/SubtitleSelection.h"

#include <QList>

namespace pelko {

// What the studio needs of the film's playback: the play head, the length the player knows,
// the transcript lines (sorted by start) and seeking. The player window hands in its player
// behind this; tests hand in a stand-in. Main thread.
class StudioPlayback {
public:
    virtual ~StudioPlayback() = default;

    virtual double currentTime() const = 0;
    virtual double duration() const = 0;
    virtual QList<ComposedCue> transcript() const = 0;
    virtual void seek(double seconds) = 0;
    // The tracks the transcript's first and second lines come from.
    virtual SubtitleSelection transcriptSelection() const { return {}; }
};

} // namespace pelko
