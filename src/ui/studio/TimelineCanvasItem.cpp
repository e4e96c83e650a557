/*
 * Scrolls, zooms and paints the film's timeline in an item as large as its viewport. Layout is in
 * document coordinates; `m_contentX` is subtracted to reach item coordinates and added to pointer
 * positions. The panel's signals arrive in `onStateChanged` and `onTimeChanged`, which renew the
 * shown time and cue, move the offset and ask for repaints. Painting only peeks at thumbnails and
 * leaves the lacking ones, under a mutex, to a queued call that requests them; `onFrame` then
 * repaints the area around a given time.
 */
#include "TimelineCanvasItem.h"

#include "studio/StudioModel.h"
#include "studio/TimelineFrames.h"
#include "studio/TimelineGeometry.h"
#include "studio/TimelinePainter.h"
#include "studio/TimelineScrolling.h"

#include <QCursor>
#include <QNativeGestureEvent>
#include <QPainter>

#include <cmath>

namespace pelko {
namespace {

// Distance from the left or right edge of the item within which a drag starts the autoscroll
// timer.
constexpr double autoscrollMargin = 24;
// Moved per timer tick: at the 30 ms interval that is about 33 ticks, or 400 points, a second.
constexpr double autoscrollStep = 12;
// One notch of a plain mouse wheel (120 eighths of a degree) moves this far.
constexpr double pointsPerNotch = 48;

} // namespace

TimelineCanvasItem::TimelineCanvasItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Opaque painting makes Qt skip alpha blending for the item, so what is painted has to cover
    // the whole area.
    setOpaquePainting(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
    setFillColor(Darkroom::panel());
    m_autoscroll.setInterval(30);
    connect(&m_autoscroll, &QTimer::timeout, this, &TimelineCanvasItem::autoscroll);
}

void TimelineCanvasItem::setPanel(TimelinePanelModel *panel)
{
    // Setting the same panel again must stop here, or each signal would be connected twice and
    // handled twice.
    if (m_panel == panel)
        return;
    if (m_panel)
        disconnect(m_panel, nullptr, this, nullptr);
    m_panel = panel;
    if (m_panel) {
        connect(m_panel, &TimelinePanelModel::stateChanged, this, &TimelineCanvasItem::onStateChanged);
        connect(m_panel, &TimelinePanelModel::timeChanged, this, &TimelineCanvasItem::onTimeChanged);
        connect(m_panel, &TimelinePanelModel::peaksChanged, this, &TimelineCanvasItem::repaintAll);
        // The callbacks are stored in the panel's frames object, whose life is not tied to this
        // item, so they hold a QPointer and check it before each use.
        QPointer<TimelineCanvasItem> self(this);
        TimelineFrames *frames = m_panel->frames();
        frames->isWanted = [self](double seconds) {
            return self && self->m_panel &&
                   TimelineGeometry::isFrameWanted(seconds, self->m_panel->state().pixelsPerSecond, self->m_contentX,
                                                   self->width());
        };
        frames->onFrame = [self](double seconds) {
            if (self && self->m_panel)
                self->repaint(TimelineGeometry::framesAround(seconds, self->m_panel->layout(),
                                                             self->m_panel->state().pixelsPerSecond));
        };
        // `onTimeChanged` compares with the shown time and cue, so both are taken from the new
        // panel now rather than left over from the previous one.
        m_shownTime = m_panel->time();
        m_currentCue = TimelineGeometry::currentCueIndex(m_panel->state().cues, m_shownTime);
    }
    emit panelChanged();
    emit documentWidthChanged();
    emit playheadChanged();
    repaintAll();
}

double TimelineCanvasItem::documentWidth() const
{
    if (!m_panel)
        return width();
    return TimelineGeometry::documentSize(m_panel->state(), size()).width();
}

double TimelineCanvasItem::playheadX() const
{
    if (!m_panel)
        return 0;
    // The line is placed in the document and then shifted: at document x 500 with an offset of 300
    // it stands at 200 in the item. It can be negative or beyond the width when the playhead is
    // out of sight.
    return TimelineGeometry::playheadLine(m_shownTime, m_panel->state().pixelsPerSecond, height()).x() - m_contentX;
}

void TimelineCanvasItem::setContentX(double x)
{
    // Compared only after clamping, so pushing on at either end emits nothing and repaints
    // nothing. `autoscroll` relies on this to see whether the offset really moved.
    const double clamped = TimelineScrolling::clampedOffset(x, documentWidth(), width());
    if (clamped == m_contentX)
        return;
    m_contentX = clamped;
    emit contentXChanged();
    emit playheadChanged();
    repaintAll();
}

void TimelineCanvasItem::scrollTo(double x)
{
    setContentX(x);
}

void TimelineCanvasItem::repaint(const QRectF &documentRect)
{
    // Takes document coordinates: with an offset of 950, a rectangle from 1000 to 1100 becomes 50
    // to 150 in the item. One wholly out of sight is dropped and not recorded; the others are
    // recorded in document coordinates and updated in whole pixels, rounded outwards.
    const QRectF itemRect = documentRect.translated(-m_contentX, 0).intersected(QRectF(QPointF(0, 0), size()));
    if (itemRect.isEmpty())
        return;
    m_requested.append(documentRect);
    update(itemRect.toAlignedRect());
}

// The whole item as a rectangle, not update(): QQuickPaintedItem forgets a pending update()
// when an update(rect) follows it before the frame, and paints only that rectangle.
void TimelineCanvasItem::repaintAll()
{
    m_requested.append(QRectF(m_contentX, 0, width(), height()));
    update(QRectF(QPointF(0, 0), size()).toAlignedRect());
}

void TimelineCanvasItem::paint(QPainter *painter)
{
    if (!m_panel) {
        painter->fillRect(QRectF(QPointF(0, 0), size()), Darkroom::panel());
        return;
    }
    // Has to be read before the translation below. The clip rectangle is given in the painter's
    // current coordinates, so afterwards it would already contain the offset, which the paint call
    // adds again.
    const QRectF itemDirty = painter->hasClipping() ? painter->clipBoundingRect() : QRectF(QPointF(0, 0), size());
    painter->save();
    painter->translate(-m_contentX, 0);
    const TimelinePanelModel &panel = *m_panel;
    const TimelineFrames *frames = panel.frames();
    QList<std::pair<double, double>> missing;
    const TimelinePainter::Scene scene{panel.state(), panel.layout(), panel.peaks(), m_currentCue,
                                       [frames, &missing](double seconds, double spacing) {
                                           // A lacking thumbnail is noted whether or not `peek`
                                           // returned an image for it. The list is a local
                                           // captured by reference, so the scene must not be used
                                           // after this call.
                                           bool lacks = false;
                                           std::optional<QImage> image = frames->peek(seconds, spacing, &lacks);
                                           if (lacks)
                                               missing.append({seconds, spacing});
                                           return image;
                                       }};
    const QRectF bounds(QPointF(0, 0), TimelineGeometry::documentSize(panel.state(), size()));
    TimelinePainter::paint(*painter, scene, itemDirty.translated(m_contentX, 0), bounds);
    painter->restore();
    if (!missing.isEmpty()) {
        {
            std::lock_guard lock(m_missingMutex);
            m_missing.append(missing);
        }
        // Queued so that the requests start from the item's own thread after painting. Several
        // paints may queue several calls: the first takes the whole list and the later ones find
        // it empty and return.
        QMetaObject::invokeMethod(this, &TimelineCanvasItem::requestMissingFrames, Qt::QueuedConnection);
    }
}

void TimelineCanvasItem::requestMissingFrames()
{
    QList<std::pair<double, double>> missing;
    {
        std::lock_guard lock(m_missingMutex);
        // Swapping empties the shared list and keeps the lock short, so a paint is not held up
        // while the frames are requested.
        missing.swap(m_missing);
    }
    if (!m_panel || missing.isEmpty())
        return;
    TimelineFrames *frames = m_panel->frames();
    const double pps = m_panel->state().pixelsPerSecond;
    // Turns the item's edges back into seconds. At 10 pixels per second, with an offset 200 past
    // the left margin and a width of 800, the range is 20 to 100 seconds. It uses the present
    // offset, which may have moved since the paint.
    frames->setVisibleRange((m_contentX - TimelineGeometry::leftMargin) / pps,
                            (m_contentX + width() - TimelineGeometry::leftMargin) / pps);
    for (const auto &[seconds, spacing] : missing)
        frames->imageAtTime(seconds, spacing);
}

// The panel already holds the new state here, so `documentWidth` and the clamping in `setContentX`
// work with the new scale. The zoom is handled before the selection, so a reveal starts from the
// offset the zoom left.
void TimelineCanvasItem::onStateChanged(const TimelineCanvasState &previous)
{
    const TimelineCanvasState &state = m_panel->state();
    emit documentWidthChanged();
    if (state.cues != previous.cues)
        m_currentCue = TimelineGeometry::currentCueIndex(state.cues, m_shownTime);
    if (state.pixelsPerSecond != previous.pixelsPerSecond) {
        // A zoom that left an anchor with the panel keeps to that one; a change of scale without
        // one is anchored by the playhead.
        const TimelineScrolling::ZoomAnchor anchor =
            m_panel->takeZoomAnchor().value_or(TimelineScrolling::playheadAnchor(m_shownTime, width()));
        scrollTo(TimelineScrolling::anchoredOffset(anchor, state.pixelsPerSecond));
    }
    // Only a newly selected suggestion is brought into view. Clearing the selection, or another
    // change while it stays the same, leaves the offset alone.
    if (state.selectedSuggestionID != previous.selectedSuggestionID && state.selectedSuggestionID) {
        for (const ClipSuggestion &suggestion : state.suggestions) {
            if (suggestion.id == *state.selectedSuggestionID) {
                if (const auto offset = TimelineScrolling::revealOffset(suggestion.start, suggestion.end,
                                                                        state.pixelsPerSecond, m_contentX, width()))
                    scrollTo(*offset);
                break;
            }
        }
    }
    emit playheadChanged();
    // Needed even after a scroll was tried, since `setContentX` repaints only when the offset
    // moves.
    repaintAll();
}

void TimelineCanvasItem::onTimeChanged()
{
    const double seconds = m_panel->time();
    if (seconds == m_shownTime)
        return;
    m_shownTime = seconds;
    emit playheadChanged();
    // Gets the cue highlighted so far together with the new time, so `m_currentCue` may be
    // replaced only after this call.
    const TimelineGeometry::CueChange change =
        TimelineGeometry::cueChange(m_panel->state(), m_panel->layout(), m_currentCue, seconds);
    for (const QRectF &rect : change.dirty)
        repaint(rect);
    m_currentCue = change.cue;
    // The view follows the playhead only during playback; a seek while paused does not scroll it.
    if (m_panel->isPlaying()) {
        if (const auto offset = TimelineScrolling::followOffset(seconds, m_panel->state().pixelsPerSecond, m_contentX,
                                                                width()))
            scrollTo(*offset);
    }
}

void TimelineCanvasItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() == oldGeometry.size())
        return;
    emit documentWidthChanged();
    // Clamps the unchanged offset again for the new size. The playhead signal follows separately
    // because this does nothing when the offset still fits.
    setContentX(m_contentX);
    emit playheadChanged();
}

bool TimelineCanvasItem::event(QEvent *event)
{
    // A touchpad pinch: each step carries the change of magnification since the last one.
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (m_panel && gesture->gestureType() == Qt::ZoomNativeGesture) {
            // A step of 0.1 gives the factor 1.1 and one of -0.1 gives 0.9. A zero step changes
            // nothing but is still accepted as part of the pinch.
            if (gesture->value() != 0)
                m_panel->zoomAround(1 + gesture->value(), gesture->position().x(), m_contentX);
            gesture->accept();
            return true;
        }
    }
    return QQuickPaintedItem::event(event);
}

void TimelineCanvasItem::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel) {
        event->ignore();
        return;
    }
    // Kept in item coordinates, so that `autoscroll` can convert it again with each new offset.
    m_lastDragPoint = event->position();
    m_panel->gestures().press(documentPoint(event->position()), m_panel->state(), m_panel->layout());
    event->accept();
}

void TimelineCanvasItem::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_panel)
        return;
    m_lastDragPoint = event->position();
    m_panel->gestures().drag(documentPoint(event->position()), m_panel->state(), m_panel->layout(), m_shownTime);
    // In an item 800 wide these are positions below 24 or above 776, including those outside the
    // item while the button is held.
    const bool nearEdge = event->position().x() < autoscrollMargin || event->position().x() > width() - autoscrollMargin;
    // Started only when idle: `start` on a running timer begins the interval anew, so steady mouse
    // moves would keep putting off the tick.
    if (nearEdge && !m_autoscroll.isActive())
        m_autoscroll.start();
    else if (!nearEdge)
        m_autoscroll.stop();
}

void TimelineCanvasItem::autoscroll()
{
    // A drag near the edge starts the timer whether or not a gesture is active, so the timer ends
    // itself here when there is none.
    if (!m_panel || !m_panel->gestures().isActive()) {
        m_autoscroll.stop();
        return;
    }
    const double step = m_lastDragPoint.x() < autoscrollMargin ? -autoscrollStep : autoscrollStep;
    const double before = m_contentX;
    setContentX(m_contentX + step);
    // The pointer may rest while the document moves beneath it, so the same item point now means
    // another time and the drag is fed again. At the end of the document nothing moved and nothing
    // is sent.
    if (m_contentX != before)
        m_panel->gestures().drag(documentPoint(m_lastDragPoint), m_panel->state(), m_panel->layout(), m_shownTime);
}

void TimelineCanvasItem::mouseReleaseEvent(QMouseEvent *event)
{
    m_autoscroll.stop();
    if (m_panel)
        m_panel->gestures().release();
    event->accept();
}

void TimelineCanvasItem::hoverMoveEvent(QHoverEvent *event)
{
    if (!m_panel)
        return;
    const bool onEdge =
        TimelineGestures::grabAt(documentPoint(event->position()), m_panel->state(), m_panel->layout()).has_value();
    setCursor(onEdge ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void TimelineCanvasItem::wheelEvent(QWheelEvent *event)
{
    if (!m_panel) {
        event->ignore();
        return;
    }
    // Devices that report pixels are followed exactly; otherwise the angle is converted, so 120
    // gives 48 points and a half notch of 60 gives 24.
    const QPoint pixels = event->pixelDelta();
    const double dx = pixels.isNull() ? event->angleDelta().x() / 120.0 * pointsPerNotch : pixels.x();
    const double dy = pixels.isNull() ? event->angleDelta().y() / 120.0 * pointsPerNotch : pixels.y();
    const TimelineScrolling::WheelAction action =
        TimelineScrolling::wheel(event->modifiers().testFlag(Qt::ControlModifier), dx, dy);
    // A zoom goes to the panel, and the offset is adjusted in `onStateChanged` when the scale
    // changes. A scroll moves the offset here, against the sign of the delta: 48 takes 300 to 252.
    if (action.zoomFactor)
        m_panel->zoomAround(*action.zoomFactor, event->position().x(), m_contentX);
    else if (action.scrollX != 0)
        setContentX(m_contentX - action.scrollX);
    event->accept();
}

} // namespace pelko
