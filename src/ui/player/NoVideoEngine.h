#pragma once

#include "PlaybackEngine.h"

#include <cmath>

namespace pelko {

// The engine beneath the subtitle state of a film whose video file is gone: it has nothing to
// load and never plays, so the film's tracks, transcript and speakers still read through a
// PlayerModel while the window says that the video is missing. Main thread only.
class NoVideoEngine final : public PlaybackEngine {
public:
    using PlaybackEngine::PlaybackEngine;

    void load(const PlaybackSource &) override {}
    bool hasItem() const override { return false; }
    bool isLoading() const override { return false; }
    double rate() const override { return 0; }
    void setRate(double) override {}
    void setDefaultRate(double) override {}
    void play() override {}
    void pause() override {}
    void seekExact(double) override {}
    void stepFrames(int) override {}
    double itemDuration() const override { return NAN; }
    double itemTime() const override { return NAN; }
    bool isBuffering() const override { return false; }
};

} // namespace pelko
