#pragma once

#include "online/PlaybackSource.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The media player beneath a PlayerModel. The rate is what the model sees: 0 when paused,
// else the speed it plays at. Times are seconds; NaN when not known. Main thread only.
//
// timeReported comes every 0.1 s of playback and also at once when playback starts, stops,
// changes speed, finishes a seek or a frame step, or a new source has loaded: the model
// relies on those extra reports to bring its state up to date.
class PlaybackEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player window")
public:
    using QObject::QObject;

    // Replaces the current source; the old one stops at once. Until the new one has loaded,
    // isLoading() is true and time reports are not about it.
    virtual void load(const PlaybackSource &source) = 0;
    virtual bool hasItem() const = 0;
    virtual bool isLoading() const = 0;

    virtual double rate() const = 0;
    // A nonzero rate plays at that speed; 0 pauses.
    virtual void setRate(double rate) = 0;
    // The speed a plain play() starts at.
    virtual void setDefaultRate(double rate) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;

    // Lands on exactly that time (a seek before loading applies once loaded).
    virtual void seekExact(double seconds) = 0;
    // Pauses and moves by whole frames; the new time arrives with the next report.
    virtual void stepFrames(int frames) = 0;
    virtual bool canPlayReverse() const { return false; }

    virtual double itemDuration() const = 0;
    virtual double itemTime() const = 0;
    // Waiting for network data while asked to play.
    virtual bool isBuffering() const = 0;

signals:
    void timeReported(double seconds);
    void bufferingChanged();
    void itemFailed(const QString &reason);
};

} // namespace pelko
