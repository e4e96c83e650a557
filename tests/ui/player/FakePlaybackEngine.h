#pragma once

#include "PlaybackEngine.h"
#include "platform/DisplayAwake.h"

#include <QList>

#include <cmath>
#include <optional>
#include <utility>

namespace pelko::test {

// An engine that plays nothing: its time moves only when a test says so, and it reports at
// once wherever the real engine reports on its own (start, stop, speed, seek, step, load).
class FakePlaybackEngine : public PlaybackEngine {
public:
    double time = 0;
    double itemLength = NAN;
    double frameRate = 24;
    bool reverse = false;
    bool loading = false;
    bool item = true;
    bool buffering = false;
    double defaultRate = 1;
    double currentRate = 0;
    QList<PlaybackSource> loads;
    QList<double> seeks;
    std::optional<double> pendingSeek;

    void report() { emit timeReported(time); }
    void finishLoading()
    {
        loading = false;
        if (pendingSeek)
            time = *std::exchange(pendingSeek, std::nullopt);
        report();
    }
    // Playback moves the play head and reports, as the periodic observer does.
    void advance(double seconds)
    {
        time += seconds * (currentRate == 0 ? 0 : 1);
        report();
    }

    void load(const PlaybackSource &source) override
    {
        loads << source;
        loading = true;
        item = true;
        pendingSeek.reset();
        time = 0; // a fresh source starts at 0 until the pending seek lands
    }
    bool hasItem() const override { return item; }
    bool isLoading() const override { return loading; }
    double rate() const override { return currentRate; }
    void setRate(double rate) override
    {
        currentRate = rate;
        report();
    }
    void setDefaultRate(double rate) override { defaultRate = rate; }
    void play() override { setRate(defaultRate); }
    void pause() override { setRate(0); }
    void seekExact(double seconds) override
    {
        seeks << seconds;
        if (loading) {
            pendingSeek = seconds;
            return;
        }
        time = seconds;
        report();
    }
    void stepFrames(int frames) override
    {
        currentRate = 0;
        time = std::max(0.0, time + frames / frameRate);
        report();
    }
    bool canPlayReverse() const override { return reverse; }
    double itemDuration() const override { return itemLength; }
    double itemTime() const override { return time; }
    bool isBuffering() const override { return buffering; }
};

// Counts begin and end calls of the display activity.
class RecordingDisplayAwake : public DisplayAwake {
public:
    explicit RecordingDisplayAwake(QList<QString> *log) : m_log(log) {}
    void begin(const QString &reason) override
    {
        if (!m_held)
            *m_log << QStringLiteral("begin ") + reason;
        m_held = true;
    }
    void end() override
    {
        if (m_held)
            *m_log << QStringLiteral("end");
        m_held = false;
    }
    bool isHeld() const override { return m_held; }

private:
    QList<QString> *m_log;
    bool m_held = false;
};

} // namespace pelko::test
