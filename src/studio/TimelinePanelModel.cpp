/*
 * Gathers the studio model, the film and the player into one snapshot for the canvas, and turns
 * the canvas's gestures back into calls on them. Change signals lead to rebuild(), which publishes
 * a new snapshot only when it differs from the held one. The callbacks set in the constructor go
 * the other way, and what they change comes back through the same signals. No signal of the player
 * is connected here, so refresh() has to be called when its transcript changes. trim() and
 * trimFinished() share m_trimmedFrom, which spans one drag.
 */
#include "studio/TimelinePanelModel.h"

#include "studio/StudioModel.h"
#include "studio/TimelineFrames.h"

#include <QVariantMap>

#include <algorithm>

namespace pelko {

TimelinePanelModel::TimelinePanelModel(StudioModel &studio, TimelineFrames *frames, QObject *parent)
    : QObject(parent), m_studio(studio),
      m_layout(studio.item().isAudioOnly() ? TimelineLayout::audioOnly() : TimelineLayout::withVideo())
{
    // For a film that is sound only, or whose URL is not a local file, the path stays empty.
    // forFile is still called, because the setParent below needs an object in every case.
    if (!frames) {
        std::optional<QString> path;
        const std::optional<QUrl> url = studio.item().videoURL();
        if (!studio.item().isAudioOnly() && url && url->isLocalFile())
            path = url->toLocalFile();
        frames = TimelineFrames::forFile(path, {});
    }
    m_frames = frames;
    // Parenting makes this model delete the cache, including one the caller passed in.
    m_frames->setParent(this);

    // The callbacks capture `this`; m_gestures is a member, so it goes away together with the
    // model they point to.
    auto &c = m_gestures.callbacks;
    c.seek = [this](double t) { m_studio.player().seek(t); };
    c.mark = [this](double a, double b) { m_studio.setRange(a, b); };
    c.selectClip = [this](const QUuid &id) { m_studio.setSelectedClipID(id); };
    // The canvas knows only the id, while the studio wants the whole suggestion, so it is looked
    // up in the current list. An id that is no longer there does nothing.
    c.selectSuggestion = [this](const QUuid &id) {
        for (const ClipSuggestion &suggestion : m_studio.item().clipSuggestions()) {
            if (suggestion.id == id) {
                m_studio.selectSuggestion(suggestion, false);
                return;
            }
        }
    };
    c.trimClip = [this](const QUuid &id, double start, double end) { trim(id, start, end); };
    c.trimFinished = [this](const QUuid &id) { trimFinished(id); };

    const auto rebuildLater = [this] { rebuild(); };
    // Qt runs slots in the order they were connected. These connections come before the ones to
    // suggestionsChanged and zoomChanged, so the snapshot is already rebuilt when those signals
    // reach a view.
    for (const auto signal : {&StudioModel::inPointChanged, &StudioModel::outPointChanged,
                              &StudioModel::selectedClipIDChanged, &StudioModel::selectedSuggestionIDChanged,
                              &StudioModel::showsSuggestionsOnTimelineChanged, &StudioModel::pixelsPerSecondChanged})
        connect(&m_studio, signal, this, rebuildLater);
    connect(&m_studio, &StudioModel::peaksChanged, this, &TimelinePanelModel::peaksChanged);
    MediaItem *item = &m_studio.item();
    connect(item, &MediaItem::clipsChanged, this, rebuildLater);
    connect(item, &MediaItem::clipSuggestionsChanged, this, rebuildLater);
    connect(item, &MediaItem::durationChanged, this, rebuildLater);
    connect(item, &MediaItem::subtitleTracksChanged, this, &TimelinePanelModel::updateLaneNames);
    connect(&m_studio, &StudioModel::showsSuggestionsOnTimelineChanged, this, &TimelinePanelModel::suggestionsChanged);
    connect(item, &MediaItem::clipSuggestionsChanged, this, &TimelinePanelModel::suggestionsChanged);
    connect(&m_studio, &StudioModel::pixelsPerSecondChanged, this, &TimelinePanelModel::zoomChanged);
    // Nothing can be connected to this object yet, so the time is stored without a signal, and the
    // two calls below serve only to fill the members.
    m_time = m_studio.player().currentTime();
    updateLaneNames();
    rebuild();
}

TimelinePanelModel::~TimelinePanelModel() = default;

// Peaks are not part of the snapshot: new ones are announced by peaksChanged alone, without a
// rebuild().
const AudioPeaks *TimelinePanelModel::peaks() const
{
    const std::optional<AudioPeaks> &peaks = m_studio.peaks();
    return peaks ? &*peaks : nullptr;
}

void TimelinePanelModel::rebuild()
{
    const StudioPlayback &player = m_studio.player();
    const MediaItem &item = m_studio.item();
    TimelineCanvasState next;
    next.cues = player.transcript();
    // The longer of the two wins, so the timeline covers both: with 0 from the item and 62.5 from
    // the player it is 62.5 seconds long.
    next.duration = std::max(item.duration(), player.duration());
    next.clips = item.clips();
    next.selectedClipID = m_studio.selectedClipID();
    next.inPoint = m_studio.inPoint();
    next.outPoint = m_studio.outPoint();
    // While suggestions are hidden the list stays empty, though the selected suggestion's id is
    // still passed on below.
    if (m_studio.showsSuggestionsOnTimeline())
        next.suggestions = item.clipSuggestions();
    next.selectedSuggestionID = m_studio.selectedSuggestionID();
    next.pixelsPerSecond = m_studio.pixelsPerSecond();
    if (next == m_state)
        return;
    // The new state is in place before the signal, so a slot calling state() sees it and can
    // compare it with `previous`. That argument refers to a local and must be copied to outlast
    // the signal.
    const TimelineCanvasState previous = std::exchange(m_state, std::move(next));
    emit stateChanged(previous);
}

void TimelinePanelModel::updateLaneNames()
{
    QList<TimelinePanelTexts::LaneName> names =
        TimelinePanelTexts::laneNames(m_layout, m_studio.item(), m_studio.player().transcriptSelection());
    if (names == m_laneNames)
        return;
    m_laneNames = std::move(names);
    emit laneNamesChanged();
}

void TimelinePanelModel::refresh()
{
    updateLaneNames();
    rebuild();
}

void TimelinePanelModel::setTime(double seconds)
{
    // The time is kept outside the snapshot, so a moving playhead emits timeChanged without
    // gathering the cues and clips again.
    if (m_time == seconds)
        return;
    m_time = seconds;
    emit timeChanged();
}

void TimelinePanelModel::setIsPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
}

QVariantList TimelinePanelModel::laneNamesForView() const
{
    QVariantList names;
    for (const TimelinePanelTexts::LaneName &lane : m_laneNames)
        names.append(QVariantMap{{QStringLiteral("title"), lane.title}, {QStringLiteral("y"), lane.y},
                                 {QStringLiteral("height"), lane.height}});
    return names;
}

bool TimelinePanelModel::hasSuggestions() const
{
    return !m_studio.item().clipSuggestions().isEmpty();
}

bool TimelinePanelModel::suggestionsShown() const
{
    return m_studio.showsSuggestionsOnTimeline();
}

QString TimelinePanelModel::suggestionsSwitchText() const
{
    return TimelinePanelTexts::suggestionsSwitch(m_studio.item().clipSuggestions().size());
}

QString TimelinePanelModel::suggestionsSwitchTooltip() const
{
    return TimelinePanelTexts::suggestionsSwitchTooltip(suggestionsShown());
}

double TimelinePanelModel::zoomFraction() const
{
    return m_studio.zoomFraction();
}

void TimelinePanelModel::setZoomFraction(double fraction)
{
    m_studio.setZoomFraction(fraction);
}

void TimelinePanelModel::toggleSuggestions()
{
    m_studio.setShowsSuggestionsOnTimeline(!m_studio.showsSuggestionsOnTimeline());
}

void TimelinePanelModel::zoomIn()
{
    m_studio.zoom(1.5);
}

void TimelinePanelModel::zoomOut()
{
    // The inverse of zoomIn's factor: one step each way goes from 60 to 90 and back to 60, unless
    // a limit cut one of them short.
    m_studio.zoom(2.0 / 3.0);
}

void TimelinePanelModel::zoomAround(double factor, double x, double visibleMinX)
{
    const double before = m_studio.pixelsPerSecond();
    // The anchor must be set before zoom(), for two reasons. It needs m_state at the old scale to
    // find the time under x, and the zoom's change signal runs rebuild() and stateChanged inside
    // the call, which is when takeZoomAnchor() is expected to find it.
    m_zoomAnchor = TimelineScrolling::anchorAt(visibleMinX, x, m_state);
    m_studio.zoom(factor);
    // At a limit nothing changed: the anchor must not steer a later zoom from another control.
    if (m_studio.pixelsPerSecond() == before)
        m_zoomAnchor.reset();
}

void TimelinePanelModel::trim(const QUuid &id, double start, double end)
{
    MediaItem &item = m_studio.item();
    const QList<Clip> &clips = item.clips();
    const auto found = std::find_if(clips.cbegin(), clips.cend(), [&id](const Clip &clip) { return clip.id == id; });
    if (found == clips.cend())
        return;
    // Only the first call of a drag records the clip; later calls for the same id keep that
    // original. Another id replaces it, which covers a drag that never reached trimFinished().
    if (!m_trimmedFrom || m_trimmedFrom->id != id)
        m_trimmedFrom = *found;
    Clip edited = *found;
    edited.start = start;
    edited.end = end;
    if (edited == *found)
        return;
    // The position is worked out before editClips, since changing the list can invalidate the
    // iterator. The lambda therefore uses the index and the edited copy.
    const qsizetype index = found - clips.cbegin();
    item.editClips([index, &edited](QList<Clip> &list) { list[index] = edited; });
}

void TimelinePanelModel::trimFinished(const QUuid &id)
{
    // Emptied first, so the next drag starts afresh whichever way this one ends.
    const std::optional<Clip> before = std::exchange(m_trimmedFrom, std::nullopt);
    if (!before || before->id != id)
        return;
    for (const Clip &clip : m_studio.item().clips()) {
        if (clip.id == id) {
            // Compared with the clip from before the drag, not with the last step: a start dragged
            // from 10 to 12 and back to 10 saves nothing. A clip deleted meanwhile is not found
            // and saves nothing either.
            if (clip != *before)
                m_studio.save();
            return;
        }
    }
}

} // namespace pelko
