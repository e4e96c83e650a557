/*
 * Turns incoming values into laid-out spans and signals, and pointer calls into scrub and seek
 * requests. A new highlight list, length or width rebuilds m_spans through relayout(), which then
 * rechecks the hover and the current ids; a new time rechecks only the current ids. The hover is
 * held as a highlight id that the preview getters look up in m_spans. A gesture runs press(),
 * move(), release() and leaves m_time alone: the playhead moves only through setTime().
 */
#include "HighlightScrubberModel.h"

#include <cmath>

namespace pelko {

using namespace HighlightScrubber;

HighlightScrubberModel::HighlightScrubberModel(QObject *parent) : QObject(parent) {}

void HighlightScrubberModel::setHighlights(const QList<ClipSuggestion> &highlights)
{
    if (m_highlights == highlights)
        return;
    m_highlights = highlights;
    relayout();
}

void HighlightScrubberModel::setDuration(double duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    relayout();
    emit timeChanged();
}

void HighlightScrubberModel::setTime(double time)
{
    if (m_time == time)
        return;
    m_time = time;
    emit timeChanged();
    updateCurrent();
}

void HighlightScrubberModel::setVideoPath(const QString &path)
{
    if (m_videoPath == path)
        return;
    m_videoPath = path;
    emit previewChanged();
}

void HighlightScrubberModel::setWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    relayout();
    emit timeChanged();
}

void HighlightScrubberModel::relayout()
{
    m_spans = layoutSpans(m_highlights, m_duration, m_width);
    QVariantList values;
    for (const Span &span : m_spans) {
        const Label text = label(span);
        // The id is written without braces, as in currentIds and hoveredId, so the view can
        // compare them as strings.
        values << QVariantMap{{QStringLiteral("id"), span.highlight.id.toString(QUuid::WithoutBraces)},
                              {QStringLiteral("x"), span.start},
                              {QStringLiteral("barWidth"), span.end - span.start},
                              {QStringLiteral("label"), text.text},
                              {QStringLiteral("labelIsTitle"), text.isTitle},
                              {QStringLiteral("labelMaxWidth"), text.maxWidth}};
    }
    // The hover survives a relayout as long as its highlight still has a span; otherwise it is
    // dropped here, before the view hears of the new layout.
    if (m_hovered && !hoveredSpan())
        setHovered(std::nullopt);
    if (values != m_spanValues) {
        m_spanValues = values;
        emit layoutChanged();
        emit previewChanged();
    }
    // Runs even when the values are equal: being current depends on a highlight's times, not on
    // its x.
    updateCurrent();
}

void HighlightScrubberModel::updateCurrent()
{
    QStringList current;
    for (const Span &span : m_spans) {
        if (isCurrent(span.highlight, m_time))
            current << span.highlight.id.toString(QUuid::WithoutBraces);
    }
    if (current == m_currentIds)
        return;
    m_currentIds = current;
    emit currentChanged();
}

double HighlightScrubberModel::playedWidth() const
{
    // At least one point wide, so at time 0, where x is 0, this gives 1.
    return std::max(xOf(m_time, m_duration, m_width), 1.0);
}

double HighlightScrubberModel::sliderTo() const
{
    // The slider's upper bound never falls below its lower one, nor turns into no number.
    return std::isfinite(m_duration) ? std::max(m_duration, 1.0) : 1.0;
}

// Points into m_spans, so the result holds only until the next relayout and must not be stored.
const Span *HighlightScrubberModel::hoveredSpan() const
{
    if (!m_hovered)
        return nullptr;
    for (const Span &span : m_spans) {
        if (span.highlight.id == *m_hovered)
            return &span;
    }
    return nullptr;
}

void HighlightScrubberModel::setHovered(std::optional<QUuid> id)
{
    if (m_hovered == id)
        return;
    m_hovered = id;
    emit hoveredChanged();
    emit previewChanged();
}

void HighlightScrubberModel::hover(double x, double y)
{
    const std::optional<qsizetype> hit = spanAt(m_spans, {x, y});
    // The index is turned into an id at once, because a relayout may reorder the spans.
    setHovered(hit ? std::optional<QUuid>(m_spans[*hit].highlight.id) : std::nullopt);
}

void HighlightScrubberModel::leave()
{
    setHovered(std::nullopt);
}

void HighlightScrubberModel::press(double x, double y)
{
    m_press = QPointF(x, y);
    move(x); // a press is its first movement: a plain click reports one scrub too
}

void HighlightScrubberModel::move(double x)
{
    if (!m_press)
        return;
    // True only for the first movement of a press, so editingChanged(true) precedes the first
    // scrub and is not repeated during the drag.
    if (!m_dragStart) {
        m_dragStart = m_press->x();
        emit previewChanged();
        emit editingChanged(true);
    }
    emit scrubbed(timeAt(x, m_duration, m_width));
}

void HighlightScrubberModel::release(double x)
{
    if (!m_press)
        return;
    // The press is copied and both gesture fields are cleared before any signal, so that a slot
    // reading previewVisible finds the drag over. The seek goes out while editing still counts as
    // on.
    const QPointF pressed = *m_press;
    m_press.reset();
    m_dragStart.reset();
    emit previewChanged();
    emit seekRequested(releaseTarget(m_spans, pressed, x, m_duration, m_width));
    emit editingChanged(false);
}

void HighlightScrubberModel::accessibleSeek(double seconds)
{
    if (std::isfinite(seconds))
        emit seekRequested(seconds);
}

double HighlightScrubberModel::previewX() const
{
    const Span *span = hoveredSpan();
    // Qualified because the member of the same name hides the free function.
    return span ? HighlightScrubber::previewX(*span, m_width) : 0;
}

QString HighlightScrubberModel::previewTitle() const
{
    const Span *span = hoveredSpan();
    return span ? span->highlight.title : QString();
}

QString HighlightScrubberModel::previewReason() const
{
    const Span *span = hoveredSpan();
    return span ? span->highlight.reason : QString();
}

QString HighlightScrubberModel::previewRange() const
{
    const Span *span = hoveredSpan();
    return span ? rangeText(span->highlight) : QString();
}

QString HighlightScrubberModel::previewLength() const
{
    const Span *span = hoveredSpan();
    return span ? lengthText(span->highlight) : QString();
}

int HighlightScrubberModel::previewNumber() const
{
    const Span *span = hoveredSpan();
    return span ? int(span->highlight.number) : 0;
}

double HighlightScrubberModel::previewTime() const
{
    const Span *span = hoveredSpan();
    // 0 also fits a highlight at the film's start; previewVisible tells the two apart.
    return span ? span->highlight.start : 0;
}

} // namespace pelko
