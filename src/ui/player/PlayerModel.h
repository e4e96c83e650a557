/*
 * Holds the state that the player's views bind to and keeps it in step with the engine below.
 * Transport calls go to the engine, and its reports return through tick() and the private setters,
 * which signal only a changed value. The subtitle side composes the loaded cues, speaker names and
 * selection into timelines, and each new play head position is looked up in them. Both sides share
 * m_item and m_currentTime, so a seek or tick moves the cue and the transcript row as well.
 */
#pragma once

#include "model/ComposedCue.h"
#include "model/ItemSubtitles.h"
#include "model/MediaItem.h"
#include "model/SpeakerMap.h"
#include "model/SubtitleSelection.h"
#include "model/SubtitleTimeline.h"
#include "online/StreamPlayback.h"
#include "platform/DisplayAwake.h"
#include "PlaybackEngine.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace pelko {

// The playback state of one film in one player window: play head, duration, playing state,
// rate and chosen speed over a PlaybackEngine, with the transport operations, position saving,
// waiting for an online stream, and the subtitle, transcript and speaker state. Main thread
// only; every property notifies only on a real change.
class PlayerModel : public StreamPlayback {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the player window")
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(float rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(float speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(bool isWaitingForStream READ isWaitingForStream NOTIFY isWaitingForStreamChanged)
    Q_PROPERTY(QString speakerSaveError READ speakerSaveError NOTIFY speakerSaveErrorChanged)
    Q_PROPERTY(pelko::PlaybackEngine *engine READ engine CONSTANT)
public:
    // The item and the engine are used without a check and must not be null. An empty onSave or a
    // null display is allowed. The model owns the engine and the display.
    PlayerModel(MediaItem::Ptr item, std::unique_ptr<PlaybackEngine> engine, const PlaybackSource &source,
                SubtitleSelection selection, float speed, std::function<void()> onSave,
                std::unique_ptr<DisplayAwake> display = DisplayAwake::screenSaver(), QObject *parent = nullptr);
    ~PlayerModel() override;

    static constexpr double tickInterval = 0.1;

    PlaybackEngine *engine() const { return m_engine.get(); }
    const MediaItem &item() const { return *m_item; }
    MediaItem::Ptr itemPtr() const { return m_item; }

    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    bool isPlaying() const { return m_isPlaying; }
    float rate() const { return m_rate; }
    float speed() const { return m_speed; }
    bool isWaitingForStream() const { return m_isWaitingForStream; }
    bool waitsForStream() const { return m_waitsForStream; }
    // False when the model was made without a display object.
    bool holdsDisplayAwake() const { return m_display && m_display->isHeld(); }

    // Ignores a time that is not finite and clamps others to the film. The play head moves at
    // once, without waiting for the engine's report.
    Q_INVOKABLE void seek(double seconds);
    Q_INVOKABLE void skip(double seconds);
    // Pauses first; a negative count steps backwards.
    Q_INVOKABLE void step(int frames);
    Q_INVOKABLE void shuttle(bool forward);
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void applySpeed(float speed);
    // With a speed of 1, rates of 2 and -1 are shuttling, while 1 and a pause are not. It follows
    // m_rate, which changes with a tick.
    Q_INVOKABLE bool isShuttling() const { return m_rate != 0 && m_rate != m_speed; }
    // Final for this object: later engine reports are ignored, as nothing in the class turns
    // observing on again.
    void stop();
    // Writes the position and the time of playing into the item, then calls onSave.
    void savePosition();
    void tick(double seconds);

    // StreamPlayback
    void setWaitsForStream(bool waits) override { m_waitsForStream = waits; }
    // True holds a running film, false lets a held one run on at the chosen speed.
    void setWaitingForStream(bool waiting) override;
    // Changes the engine's source under the same film, keeping the play head and the playing
    // state.
    void replaceSource(const PlaybackSource &source) override;
    bool playing() const override { return m_isPlaying; }
    double playHead() const override { return m_currentTime; }
    bool engineBuffering() const override { return m_engine->isBuffering(); }

    // Subtitles, transcript and speakers.
    const SubtitleSelection &selection() const { return m_selection; }
    const std::optional<ComposedCue> &currentCue() const { return m_currentCue; }
    const QList<ComposedCue> &transcript() const { return m_transcript; }
    const SubtitleSelection &transcriptSelection() const { return m_transcriptSelection; }
    // A row in transcript(), or empty when no cue there covers the play head.
    std::optional<qsizetype> transcriptIndex() const { return m_transcriptIndex; }
    const std::optional<SpeakerMap> &speakers() const { return m_speakers; }
    const ItemSubtitles::LoadedCues &cues() const { return m_cues; }

    void select(const SubtitleSelection &selection);
    // To be called after a change of cues, speakers or selection, since the timelines are built
    // from copies of the moment.
    void recompose();
    void updateCurrentCue();
    SubtitleSelection defaultTranscriptSelection() const;
    void reloadSubtitles();
    Q_INVOKABLE void renameSpeaker(qint64 speaker, const QString &name);
    // Writes the speaker names again after a failed write.
    Q_INVOKABLE void retrySpeakerSave();
    QString speakerSaveError() const { return m_speakerSaveError; }

signals:
    void currentTimeChanged();
    void durationChanged();
    void isPlayingChanged();
    void rateChanged();
    void speedChanged();
    void isWaitingForStreamChanged();
    void selectionChanged();
    void currentCueChanged();
    void transcriptChanged();
    void transcriptSelectionChanged();
    void transcriptIndexChanged();
    void speakersChanged();
    void speakerSaveErrorChanged();

private:
    // Derives isPlaying from the engine's rate and the wait, and takes or releases the display
    // when it changes.
    void syncPlaying();
    void setCurrentTime(double seconds);
    void setDuration(double seconds);
    void setRate(float rate);
    void setWaiting(bool waiting);
    void setSpeakers(std::optional<SpeakerMap> speakers);
    void writeSpeakers();
    void setSpeakerSaveError(const QString &message);

    MediaItem::Ptr m_item;
    std::unique_ptr<PlaybackEngine> m_engine;
    std::unique_ptr<DisplayAwake> m_display;
    std::function<void()> m_onSave;
    double m_currentTime = 0;
    // The item's stored length at first, then the engine's once a tick brings one that is finite
    // and above 0.
    double m_duration = 0;
    bool m_isPlaying = false;
    // The engine's rate at the last accepted tick: 0 when paused, negative in reverse. The chosen
    // speed is m_speed, which stays through pauses and shuttling.
    float m_rate = 0;
    float m_speed = 1;
    // The film is held up now and would otherwise run; m_waitsForStream below only says that
    // play() has to wait instead of starting the engine.
    bool m_isWaitingForStream = false;
    bool m_waitsForStream = false;
    // Gates the engine's time reports: on at the end of the constructor, off at the end of stop().
    bool m_observing = false;
    // The play head at the last save, not the stored position, which may be 0 near the end.
    double m_lastSaved = 0;

    ItemSubtitles::LoadedCues m_cues;
    SubtitleSelection m_selection;
    SubtitleTimeline m_timeline;
    // Equal to m_timeline while a primary subtitle is chosen; with subtitles off it holds the
    // default selection, so the transcript still has text.
    SubtitleTimeline m_transcriptTimeline;
    std::optional<ComposedCue> m_currentCue;
    QList<ComposedCue> m_transcript;
    SubtitleSelection m_transcriptSelection;
    std::optional<qsizetype> m_transcriptIndex;
    std::optional<SpeakerMap> m_speakers;
    // Whether the original track existed at the last load, so that reloadSubtitles() can tell a
    // new one from one already there.
    bool m_hadOriginalTrack = false;
    // Empty when the last write succeeded or none was tried; otherwise retrySpeakerSave() may
    // write again.
    QString m_speakerSaveError;
};

} // namespace pelko
