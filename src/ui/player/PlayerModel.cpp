/*
 * Runs the transport of one film: commands go down to the engine, and the engine's time reports
 * come back through tick(), which publishes time, rate, playing state and duration and saves the
 * position now and then. Waiting for a stream is kept apart from the engine's rate, so a film that
 * is held up still counts as playing. The constructor loads the source and restores the saved
 * position before it starts to observe; stop() saves a last time and ends the observing.
 */
#include "PlayerModel.h"

#include <QDateTime>

#include <cmath>

namespace pelko {

PlayerModel::PlayerModel(MediaItem::Ptr item, std::unique_ptr<PlaybackEngine> engine, const PlaybackSource &source,
                         SubtitleSelection selection, float speed, std::function<void()> onSave,
                         std::unique_ptr<DisplayAwake> display, QObject *parent)
    : StreamPlayback(parent), m_item(std::move(item)), m_engine(std::move(engine)), m_display(std::move(display)),
      m_onSave(std::move(onSave)), m_speed(speed)
{
    m_engine->setDefaultRate(speed);
    m_engine->load(source);
    m_cues = ItemSubtitles::loadCues(*m_item);
    m_speakers = ItemSubtitles::loadSpeakers(*m_item);
    m_hadOriginalTrack = m_item->originalTrack().has_value();
    m_selection = std::move(selection);
    m_duration = m_item->duration();
    // Needs the cues, speakers and selection set above. The duration must be known too, since the
    // seek below clamps to it. Signals sent from here reach nobody yet, so owners read the first
    // state through the getters.
    recompose();
    if (m_item->isResumable())
        seek(m_item->playbackPosition());

    connect(m_engine.get(), &PlaybackEngine::timeReported, this, [this](double seconds) {
        if (m_observing)
            tick(seconds);
    });
    connect(m_engine.get(), &PlaybackEngine::bufferingChanged, this, &StreamPlayback::engineBufferingChanged);
    connect(m_engine.get(), &PlaybackEngine::itemFailed, this, [this] { emit sourceFailed(); });
    m_observing = true;
}

PlayerModel::~PlayerModel() = default;

void PlayerModel::setCurrentTime(double seconds)
{
    if (m_currentTime == seconds)
        return;
    m_currentTime = seconds;
    emit currentTimeChanged();
}

void PlayerModel::setDuration(double seconds)
{
    if (m_duration == seconds)
        return;
    m_duration = seconds;
    emit durationChanged();
}

void PlayerModel::setRate(float rate)
{
    if (m_rate == rate)
        return;
    m_rate = rate;
    emit rateChanged();
}

void PlayerModel::setWaiting(bool waiting)
{
    if (m_isWaitingForStream == waiting)
        return;
    m_isWaitingForStream = waiting;
    emit isWaitingForStreamChanged();
}

void PlayerModel::tick(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    // While a new source loads, the engine's times are not the film's: taking them would
    // move the play head to 0 and save that over the real position.
    if (m_engine->isLoading())
        return;
    setCurrentTime(seconds);
    setRate(float(m_engine->rate()));
    syncPlaying();
    if (m_engine->hasItem()) {
        const double itemDuration = m_engine->itemDuration();
        if (std::isfinite(itemDuration) && itemDuration > 0)
            setDuration(itemDuration);
    }
    updateCurrentCue();
    // Counts in both directions, so a jump back is saved too. After resuming at 300 s the first
    // accepted tick saves at once, because m_lastSaved starts at 0.
    if (std::abs(seconds - m_lastSaved) > 5)
        savePosition();
}

void PlayerModel::syncPlaying()
{
    // A waiting film has engine rate 0 but still counts as playing, which also keeps the display
    // awake.
    const bool playing = m_engine->rate() != 0 || m_isWaitingForStream;
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    if (m_display) {
        if (playing)
            m_display->begin(QStringLiteral("Playing video"));
        else
            m_display->end();
    }
    emit isPlayingChanged();
}

void PlayerModel::play()
{
    // The engine is not started yet; the wish to play is only noted, and
    // setWaitingForStream(false) starts it later.
    if (m_waitsForStream) {
        setWaiting(true);
        syncPlaying();
        return;
    }
    m_engine->play();
}

void PlayerModel::pause()
{
    setWaiting(false);
    m_engine->pause();
    syncPlaying();
}

void PlayerModel::togglePlayPause()
{
    if (m_isWaitingForStream) {
        setWaiting(false);
        syncPlaying();
        return;
    }
    if (m_engine->rate() != 0) {
        m_engine->pause();
        return;
    }
    // Within the last half second play starts over: in a 600 s film from 599.5 s on.
    if (m_duration > 0 && m_currentTime >= m_duration - 0.5)
        seek(0);
    play();
}

void PlayerModel::seek(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    // With a duration of 600, 700 becomes 600; an unknown duration (0) sets no upper limit.
    // Skipping -10 s from 4 s gives -6 and so 0.
    if (m_duration > 0)
        seconds = std::min(seconds, m_duration);
    if (!(seconds >= 0))
        seconds = 0;
    setCurrentTime(seconds);
    m_engine->seekExact(seconds);
    updateCurrentCue();
}

void PlayerModel::skip(double seconds)
{
    seek(m_currentTime + seconds);
}

void PlayerModel::step(int frames)
{
    m_engine->pause();
    // The time after the step comes with the engine's next report, which runs the tick.
    if (m_engine->hasItem())
        m_engine->stepFrames(frames);
}

void PlayerModel::shuttle(bool forward)
{
    // Repeated presses the same way go 1, 2, 4 and stay at 4; a rate of 0.5 goes to 1 first. From
    // a pause or the other direction it begins at 1, so forward from -2 gives 1. An engine that
    // cannot play in reverse pauses and steps one frame back instead.
    const double r = m_engine->rate();
    const bool sameWay = forward ? r > 0 : r < 0;
    double magnitude = 1;
    if (sameWay) {
        const double size = std::abs(r);
        magnitude = size < 1 ? 1 : size < 2 ? 2 : 4;
    }
    if (!forward) {
        if (!m_engine->hasItem() || !m_engine->canPlayReverse()) {
            step(-1);
            return;
        }
        magnitude = -magnitude;
    }
    m_engine->setRate(magnitude);
}

void PlayerModel::applySpeed(float speed)
{
    // Must be read before m_speed changes. A film running at the old speed takes the new one; a
    // paused or shuttling film keeps its rate.
    const bool wasAtSpeed = m_engine->rate() > 0 && m_engine->rate() == double(m_speed);
    if (m_speed != speed) {
        m_speed = speed;
        emit speedChanged();
    }
    m_engine->setDefaultRate(speed);
    if (wasAtSpeed)
        m_engine->setRate(speed);
}

void PlayerModel::savePosition()
{
    m_lastSaved = m_currentTime;
    // The last 5 seconds are stored as 0, so a 600 s film left at 597 s starts over next time.
    // m_lastSaved keeps the real time; with 0 there, tick() would save on each report near the
    // end.
    const double position = m_duration > 0 && m_currentTime > m_duration - 5 ? 0 : m_currentTime;
    m_item->setPlaybackPosition(position);
    m_item->setLastPlayedAt(QDateTime::currentDateTimeUtc());
    if (m_onSave)
        m_onSave();
}

void PlayerModel::stop()
{
    setWaiting(false);
    m_engine->pause();
    if (m_display)
        m_display->end();
    // Set directly instead of through syncPlaying(), so the result does not depend on the rate the
    // engine gives right after the pause.
    if (m_isPlaying) {
        m_isPlaying = false;
        emit isPlayingChanged();
    }
    savePosition();
    m_observing = false;
}

void PlayerModel::setWaitingForStream(bool waiting)
{
    // When the user paused during the wait, waiting is already false, and the stream's arrival
    // does not start the film again.
    if (waiting == m_isWaitingForStream)
        return;
    if (!waiting) {
        setWaiting(false);
        m_engine->setRate(m_speed);
        syncPlaying();
        return;
    }
    // Only a film running forward begins to wait. Waiting is set before syncPlaying(), so
    // isPlaying stays true across the engine's pause.
    if (m_engine->rate() > 0) {
        setWaiting(true);
        m_engine->pause();
        syncPlaying();
    }
}

void PlayerModel::replaceSource(const PlaybackSource &source)
{
    // Read first, because clearing the wait and loading the source would lose it. A film that was
    // shuttling resumes at the chosen speed.
    const bool resume = m_engine->rate() != 0 || m_isWaitingForStream;
    setWaiting(false);
    m_engine->load(source);
    // Not clamped, and the play head and cue stay as they are.
    m_engine->seekExact(m_currentTime);
    if (resume)
        m_engine->setRate(m_speed);
    syncPlaying();
}

} // namespace pelko
