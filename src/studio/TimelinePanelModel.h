#pragma once

#include "studio/TimelineCanvasState.h"
#include "studio/TimelineGestures.h"
#include "studio/TimelinePanelTexts.h"
#include "studio/TimelineScrolling.h"

#include <QObject>
#include <QVariantList>

#include <optional>

namespace pelko {

struct AudioPeaks;
class StudioModel;
class TimelineFrames;

// What the timeline panel shows and does, between the studio model and the canvas: the
// snapshot the canvas draws (rebuilt when the studio, the film or the time changes, published
// only when it differs), the lane names and header texts, the canvas's gestures wired to the
// studio and the player, trims saved once when their drag ends, zooms around a point, and the
// thumbnail cache of the film. Main thread.
class TimelinePanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying WRITE setIsPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(QVariantList laneNames READ laneNamesForView NOTIFY laneNamesChanged)
    Q_PROPERTY(bool hasSuggestions READ hasSuggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool suggestionsShown READ suggestionsShown NOTIFY suggestionsChanged)
    Q_PROPERTY(QString suggestionsSwitchText READ suggestionsSwitchText NOTIFY suggestionsChanged)
    Q_PROPERTY(QString suggestionsSwitchTooltip READ suggestionsSwitchTooltip NOTIFY suggestionsChanged)
    Q_PROPERTY(double zoomFraction READ zoomFraction WRITE setZoomFraction NOTIFY zoomChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString zoomInTooltip READ zoomInTooltip CONSTANT)
    Q_PROPERTY(QString zoomOutTooltip READ zoomOutTooltip CONSTANT)

public:
    // `frames` is the film's thumbnail cache (owned from here on); none: made from the film's
    // video file unless the film is sound only.
    explicit TimelinePanelModel(StudioModel &studio, TimelineFrames *frames = nullptr, QObject *parent = nullptr);
    ~TimelinePanelModel() override;

    StudioModel &studio() const { return m_studio; }
    const TimelineCanvasState &state() const { return m_state; }
    const TimelineLayout &layout() const { return m_layout; }
    TimelineFrames *frames() const { return m_frames; }
    const AudioPeaks *peaks() const;
    TimelineGestures &gestures() { return m_gestures; }

    double time() const { return m_time; }
    void setTime(double seconds);
    bool isPlaying() const { return m_isPlaying; }
    void setIsPlaying(bool playing);

    const QList<TimelinePanelTexts::LaneName> &laneNames() const { return m_laneNames; }
    QVariantList laneNamesForView() const;
    bool hasSuggestions() const;
    bool suggestionsShown() const;
    QString suggestionsSwitchText() const;
    QString suggestionsSwitchTooltip() const;
    double zoomFraction() const;
    void setZoomFraction(double fraction);
    QString title() const { return TimelinePanelTexts::title(); }
    QString zoomInTooltip() const { return TimelinePanelTexts::zoomInTooltip(); }
    QString zoomOutTooltip() const { return TimelinePanelTexts::zoomOutTooltip(); }

    Q_INVOKABLE void toggleSuggestions();
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    // Reads the transcript and its tracks again (the player's lines changed).
    Q_INVOKABLE void refresh();

    // A wheel or pinch zoom by `factor` around `x` points from the left edge of a view that
    // starts at `visibleMinX`. The anchor waits for the zoom to change; at a limit there is none.
    void zoomAround(double factor, double x, double visibleMinX);
    // The anchor of the zoom that has just changed the state, taken once.
    std::optional<TimelineScrolling::ZoomAnchor> takeZoomAnchor() { return std::exchange(m_zoomAnchor, std::nullopt); }

signals:
    // `previous` is the snapshot that was on screen.
    void stateChanged(const pelko::TimelineCanvasState &previous);
    void timeChanged();
    void isPlayingChanged();
    void laneNamesChanged();
    void suggestionsChanged();
    void zoomChanged();
    void peaksChanged();

private:
    void rebuild();
    void updateLaneNames();
    void trim(const QUuid &clip, double start, double end);
    void trimFinished(const QUuid &clip);

    StudioModel &m_studio;
    TimelineLayout m_layout;
    TimelineFrames *m_frames = nullptr;
    TimelineGestures m_gestures;
    TimelineCanvasState m_state;
    QList<TimelinePanelTexts::LaneName> m_laneNames;
    double m_time = 0;
    bool m_isPlaying = false;
    std::optional<TimelineScrolling::ZoomAnchor> m_zoomAnchor;
    std::optional<Clip> m_trimmedFrom; // the clip as it was when its trim drag began
};

} // namespace pelko
