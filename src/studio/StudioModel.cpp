/*
 * Turns marks and transcript selections into clips on the film, and loads the facts and waveform
 * the studio shows. Marking, setting a range and selecting lines all end in the same in and out
 * points, which currentRange() checks before makeClip() stores a clip, clears the selection and
 * saves. State changes go through setters that compare before they emit, so bindings can write
 * back without looping. The asynchronous loads return through the same setters, once they have
 * checked that the model still exists and their token still stands.
 */
#include "studio/StudioModel.h"

#include "library/MediaProbeTasks.h"
#include "platform/UsageEvents.h"
#include "studio/ClipTitle.h"
#include "studio/StudioTimecode.h"
#include "studio/TimelineZoom.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pelko {

// `player` and `usage` are kept as references, so both must outlive the model; the film is held
// through its own pointer.
StudioModel::StudioModel(MediaItem::Ptr item, StudioPlayback &player, std::function<void()> onSave,
                         UsageEvents &usage, StudioServices services, QObject *parent)
    : QObject(parent), m_item(std::move(item)), m_player(player), m_onSave(std::move(onSave)), m_usage(usage),
      m_services(services)
{
}

// The sources cancel as they go; the tasks see their tokens cancelled before they resume.
StudioModel::~StudioModel()
{
    m_suggesting.cancel();
    m_media.cancel();
}

// ---- Observed properties ----

void StudioModel::setInPoint(const std::optional<double> &value)
{
    if (m_inPoint == value)
        return;
    m_inPoint = value;
    emit inPointChanged();
}

void StudioModel::setOutPoint(const std::optional<double> &value)
{
    if (m_outPoint == value)
        return;
    m_outPoint = value;
    emit outPointChanged();
}

void StudioModel::setSelectedLines(const std::optional<LineRange> &lines)
{
    if (m_selectedLines == lines)
        return;
    m_selectedLines = lines;
    emit selectedLinesChanged();
}

void StudioModel::setSelectedClipID(const std::optional<QUuid> &id)
{
    if (m_selectedClipID == id)
        return;
    m_selectedClipID = id;
    emit selectedClipIDChanged();
}

void StudioModel::setSelectedSuggestionID(const std::optional<QUuid> &id)
{
    if (m_selectedSuggestionID == id)
        return;
    m_selectedSuggestionID = id;
    emit selectedSuggestionIDChanged();
}

void StudioModel::setInspectorTab(InspectorTab tab)
{
    if (m_inspectorTab == tab)
        return;
    m_inspectorTab = tab;
    emit inspectorTabChanged();
}

void StudioModel::setFrameRate(double value)
{
    if (m_frameRate == value)
        return;
    m_frameRate = value;
    emit frameRateChanged();
}

void StudioModel::setVideoSize(const std::optional<QSizeF> &value)
{
    if (m_videoSize == value)
        return;
    m_videoSize = value;
    emit videoSizeChanged();
}

void StudioModel::setPeaks(std::optional<AudioPeaks> peaks)
{
    m_peaks = std::move(peaks);
    emit peaksChanged();
}

void StudioModel::setShowsSuggestionsOnTimeline(bool shows)
{
    if (m_showsSuggestionsOnTimeline == shows)
        return;
    m_showsSuggestionsOnTimeline = shows;
    emit showsSuggestionsOnTimelineChanged();
}

void StudioModel::setIsSuggesting(bool value)
{
    if (m_isSuggesting == value)
        return;
    m_isSuggesting = value;
    emit isSuggestingChanged();
}

// Message and advice share one signal, so both are stored before it is emitted and a listener
// reads a matching pair.
void StudioModel::setSuggestionError(const QString &value, const QString &advice)
{
    if (m_suggestionError == value && m_suggestionErrorAdvice == advice)
        return;
    m_suggestionError = value;
    m_suggestionErrorAdvice = advice;
    emit suggestionErrorChanged();
}

void StudioModel::setSuggestionNotice(const QString &value)
{
    if (m_suggestionNotice == value)
        return;
    m_suggestionNotice = value;
    emit suggestionNoticeChanged();
}

void StudioModel::setFoundNoSuggestions(bool value)
{
    if (m_foundNoSuggestions == value)
        return;
    m_foundNoSuggestions = value;
    emit foundNoSuggestionsChanged();
}

void StudioModel::setPixelsPerSecond(double pixelsPerSecond)
{
    // NaN is unequal to everything, itself included, so the comparison alone would let it through
    // and notify each time.
    if (m_pixelsPerSecond == pixelsPerSecond || !std::isfinite(pixelsPerSecond))
        return;
    m_pixelsPerSecond = pixelsPerSecond;
    emit pixelsPerSecondChanged();
}

// ---- Derived values ----

std::optional<std::pair<double, double>> StudioModel::currentRange() const
{
    // Written as a negated >= so that a NaN mark fails too. Marks at 10.0 and 10.4 give no range,
    // 10.0 and 10.5 do.
    if (!m_inPoint || !m_outPoint || !(*m_outPoint - *m_inPoint >= 0.5))
        return std::nullopt;
    return std::pair{*m_inPoint, *m_outPoint};
}

bool StudioModel::canMakeClip() const
{
    return currentRange().has_value() || selectedSuggestion().has_value();
}

double StudioModel::clipsDuration() const
{
    double total = 0;
    // A clip that ends before it starts counts as 0 instead of reducing the sum; overlapping clips
    // are each counted in full.
    for (const Clip &clip : m_item->clips())
        total += std::max(clip.end - clip.start, 0.0);
    return total;
}

double StudioModel::fitPixelsPerSecond() const
{
    // The longer of the two durations decides, so one that is still 0 doesn't matter while the
    // other is known.
    return TimelineZoom::fitPixelsPerSecond(std::max(m_item->duration(), m_player.duration()));
}

double StudioModel::zoomFraction() const
{
    return TimelineZoom::fraction(m_pixelsPerSecond, fitPixelsPerSecond());
}

// ---- Marks and lines ----

void StudioModel::markIn()
{
    const double t = m_player.currentTime();
    setInPoint(t);
    // An out point at or before the new in point is dropped: with out at 20, marking in at 30
    // leaves only the 30. markOut() mirrors this.
    if (m_outPoint && t >= *m_outPoint)
        setOutPoint(std::nullopt);
    setSelectedLines(std::nullopt);
}

void StudioModel::markOut()
{
    const double t = m_player.currentTime();
    setOutPoint(t);
    if (m_inPoint && t <= *m_inPoint)
        setInPoint(std::nullopt);
    setSelectedLines(std::nullopt);
}

void StudioModel::setRange(double a, double b)
{
    setInPoint(std::max(a, 0.0));
    // A reversed pair collapses instead of swapping: setRange(8, 5) puts both marks at 8, which
    // currentRange() then rejects.
    setOutPoint(std::max(a, b));
    setSelectedLines(std::nullopt);
    setAnchorLine(std::nullopt);
}

void StudioModel::clearSelection()
{
    setInPoint(std::nullopt);
    setOutPoint(std::nullopt);
    setSelectedLines(std::nullopt);
    setAnchorLine(std::nullopt);
}

void StudioModel::selectLines(qsizetype first, qsizetype last)
{
    const QList<ComposedCue> lines = m_player.transcript();
    if (first < 0 || last < first || last >= lines.size())
        return;
    // The marks are set with the plain setters because markIn(), markOut() and setRange() would
    // clear the line selection just made.
    setSelectedLines(LineRange{first, last});
    setInPoint(lines[first].start);
    setOutPoint(lines[last].end);
}

void StudioModel::selectLine(qsizetype index, bool extend)
{
    const QList<ComposedCue> lines = m_player.transcript();
    if (index < 0 || index >= lines.size())
        return;
    // The anchor stays put while extending, so from anchor 4 a step to 7 selects 4 to 7, and a
    // following step to 2 selects 2 to 4. selectLines() checks the anchor against the present
    // transcript, which may have become shorter.
    if (extend && m_anchorLine) {
        selectLines(std::min(index, *m_anchorLine), std::max(index, *m_anchorLine));
        return;
    }
    if (extend && m_selectedLines) {
        const qsizetype first = m_selectedLines->first;
        selectLines(std::min(index, first), std::max(index, first));
        return;
    }
    setAnchorLine(index);
    selectLines(index, index);
    // Reached only by a plain selection; extending leaves the playback position alone.
    m_player.seek(lines[index].start);
}

// ---- Clips ----

std::optional<Clip> StudioModel::makeClip()
{
    const std::optional<std::pair<double, double>> range = currentRange();
    if (!range)
        return std::nullopt;
    Clip clip;
    clip.id = QUuid::createUuid();
    // The title is made before the clip is appended, since its fallback number is the present
    // count plus one: with two clips it is "片段 3".
    clip.title = defaultClipTitle(m_player.transcript(), range->first, range->second, m_item->clips().size());
    clip.start = range->first;
    clip.end = range->second;
    clip.cropCenter = 0.5;
    m_item->editClips([&clip](QList<Clip> &clips) { clips.append(clip); });
    setSelectedClipID(clip.id);
    clearSelection();
    m_onSave();
    m_usage.capture(QStringLiteral("clip_created"), {{QStringLiteral("source"), QStringLiteral("manual")},
                                                     {QStringLiteral("count"), 1}});
    return clip;
}

void StudioModel::makeClipOrAcceptSuggestion()
{
    // Valid marks win over a selected suggestion, which is accepted only when there is no range.
    if (currentRange()) {
        makeClip();
        return;
    }
    if (const std::optional<ClipSuggestion> suggestion = selectedSuggestion())
        acceptSuggestion(*suggestion);
}

void StudioModel::renameClip(const Clip &clip, const QString &title)
{
    const QString trimmed = title.trimmed();
    const QList<Clip> &clips = m_item->clips();
    // The clip is looked up by id because the caller's copy may be out of date; only the title
    // changes, and the other fields stay as the film has them.
    const auto found = std::find_if(clips.cbegin(), clips.cend(), [&clip](const Clip &c) { return c.id == clip.id; });
    if (found == clips.cend())
        return;
    const qsizetype index = found - clips.cbegin();
    Clip edited = *found;
    // A blank title falls back to the one in the caller's copy; if nothing differs then, neither
    // an edit nor a save follows.
    edited.title = trimmed.isEmpty() ? clip.title : trimmed;
    if (edited == *found)
        return;
    m_item->editClips([index, &edited](QList<Clip> &list) { list[index] = edited; });
    m_onSave();
}

void StudioModel::deleteClip(const QUuid &id)
{
    const QList<Clip> &clips = m_item->clips();
    // The film's list is edited only when a clip has this id, while the save at the end runs
    // either way.
    if (std::any_of(clips.cbegin(), clips.cend(), [&id](const Clip &c) { return c.id == id; }))
        m_item->editClips([&id](QList<Clip> &list) { list.removeIf([&id](const Clip &c) { return c.id == id; }); });
    if (m_selectedClipID == id)
        setSelectedClipID(std::nullopt);
    m_onSave();
}

void StudioModel::appendClipsSorted(const QList<Clip> &added)
{
    m_item->editClips([&added](QList<Clip> &clips) {
        clips.append(added);
        // Stable, so among equal starts the clips already there stay ahead of the added ones.
        // Saving is left to the caller.
        std::stable_sort(clips.begin(), clips.end(), [](const Clip &a, const Clip &b) { return a.start < b.start; });
    });
}

// ---- Zoom and timecode ----

void StudioModel::setZoomFraction(double fraction)
{
    setPixelsPerSecond(TimelineZoom::pixelsForFraction(fraction, fitPixelsPerSecond()));
}

void StudioModel::zoom(double factor)
{
    // Both zoom paths end in setPixelsPerSecond(), which ignores a result that isn't finite.
    setPixelsPerSecond(TimelineZoom::zoomed(m_pixelsPerSecond, factor, fitPixelsPerSecond()));
}

QString StudioModel::timecode(double seconds) const
{
    // Uses the default rate of 30 until runMediaFacts() brings a usable one, so the same time may
    // read differently afterwards.
    return studioTimecode(seconds, m_frameRate);
}

// ---- Media facts and waveform ----

namespace {

// The probe and the waveform read take file paths, so a film with no URL or a remote one gives
// none and both are skipped.
std::optional<QString> videoPath(const MediaItem &item)
{
    const std::optional<QUrl> url = item.videoURL();
    if (!url || !url->isLocalFile())
        return std::nullopt;
    return url->toLocalFile();
}

} // namespace

void StudioModel::loadMediaFacts()
{
    if (const std::optional<QString> path = videoPath(*m_item))
        runMediaFacts(*path, m_media.token());
}

// Path and token are taken by value: the coroutine outlives the call that started it, and
// references to the caller's locals would dangle after the first suspension.
Task<> StudioModel::runMediaFacts(QString path, CancelToken token)
{
    QPointer<StudioModel> self(this);
    const MediaProbe::Result facts = co_await MediaProbe::duration(path);
    // The model may be destroyed during the wait, so this check must come before any member is
    // touched.
    if (!self || token.isCancelled())
        co_return;
    // A rate that is not a finite number above 1 keeps the one there is.
    if (std::isfinite(facts.frameRate) && facts.frameRate > 1)
        setFrameRate(double(facts.frameRate));
    setVideoSize(facts.pictureSize);
}

void StudioModel::loadPeaks()
{
    if (m_peaks || m_peaksRequested)
        return;
    const std::optional<QString> path = videoPath(*m_item);
    if (!path)
        return;
    // Set only once there is a path, so a film without a local file can be tried again later. It
    // is never reset, so a read that yields nothing isn't repeated.
    m_peaksRequested = true;
    runPeaks(*path, m_media.token());
}

Task<> StudioModel::runPeaks(QString path, CancelToken token)
{
    QPointer<StudioModel> self(this);
    std::optional<AudioPeaks> peaks = co_await AudioPeaks::load(path, token);
    if (!self || token.isCancelled())
        co_return;
    // An empty result is written as well, and peaksChanged tells listeners that the read is over.
    setPeaks(std::move(peaks));
}

} // namespace pelko
