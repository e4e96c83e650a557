#pragma once

#include "online/PlaybackSource.h"

#include <QObject>

namespace pelko {

// What the online stream controller needs of a player model: the waiting state, swapping
// the played source, and two reports of the engine beneath. Main thread only.
class StreamPlayback : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True while the stream connects or reconnects: a play command then waits.
    virtual void setWaitsForStream(bool waits) = 0;
    virtual void setWaitingForStream(bool waiting) = 0;
    // Keeps the play head and the playing state.
    virtual void replaceSource(const PlaybackSource &source) = 0;
    virtual bool playing() const = 0;
    virtual double playHead() const = 0;
    // The engine waits for network data at a nonzero rate.
    virtual bool engineBuffering() const = 0;

signals:
    void engineBufferingChanged();
    // The source in use could not be opened or broke off.
    void sourceFailed();
};

} // namespace pelko
