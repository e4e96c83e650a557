/*
 * Computes pupil offsets from the pointer or a set gaze, and runs the blinking on one single-shot
 * timer. Setters store a value and signal only real changes; the pupils are computed on each read.
 * Changes to running or reduced motion also go through scheduleBlink(), which starts or stops the
 * blink cycle.
 */
#include "MascotModel.h"

#include <cmath>

namespace pelko {
namespace {
constexpr int blinkLengthMs = 110;
}

MascotModel::MascotModel(QObject *parent) : QObject(parent)
{
    m_blinkTimer.setSingleShot(true);
    // The one timer alternates between the wait with open eyes and the short closed phase.
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_blinking = !m_blinking;
        emit blinkingChanged();
        if (m_blinking)
            m_blinkTimer.start(blinkLengthMs);
        else
            scheduleBlink();
    });
}

QPointF MascotModel::pupilOffset(QPointF eyeCentre, QSizeF eye, qreal width, const QRectF &frame,
                                 std::optional<QPointF> pointer, Mood mood, QPointF gaze)
{
    QPointF g;
    if (pointer && frame.width() > 0) {
        // Design units to frame coordinates: at width 108 the scale is 1.08, which puts the left
        // eye at (44.28, 60.48) from the frame's corner.
        const qreal s = width / 100;
        const QPointF centre(frame.left() + s * eyeCentre.x(), frame.top() + s * eyeCentre.y());
        const QPointF d = *pointer - centre;
        const qreal length = std::hypot(d.x(), d.y());
        // Within 160 of the eye the pupil moves in proportion to the distance; farther away it is
        // at full deflection. The 160 is in frame coordinates and does not scale with the width.
        g = d / std::max(length, qreal(160));
    } else {
        g = mood == Mood::Looking ? gaze : QPointF();
    }
    // A gaze set from outside may be longer than 1; shortening it keeps the pupil within its
    // range.
    const qreal length = std::hypot(g.x(), g.y());
    if (length > 1)
        g /= length;
    // Full deflection is 3.5 across and 6.5 down for the 16 × 23 eye; a pointer 80 to the right
    // gives 0.5 × 3.5 = 1.75.
    return {g.x() * (eye.width() / 2 - 4.5), g.y() * (eye.height() / 2 - 5)};
}

void MascotModel::setProp(Prop prop)
{
    if (m_prop == prop)
        return;
    m_prop = prop;
    emit changed();
}

void MascotModel::setMood(Mood mood)
{
    if (m_mood == mood)
        return;
    m_mood = mood;
    emit changed();
}

void MascotModel::setGaze(QPointF gaze)
{
    if (m_gaze == gaze)
        return;
    m_gaze = gaze;
    emit changed();
}

void MascotModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

void MascotModel::setWidth(qreal width)
{
    if (qFuzzyCompare(m_width, width))
        return;
    m_width = width;
    emit changed();
}

void MascotModel::setFrame(const QRectF &frame)
{
    if (m_frame == frame)
        return;
    m_frame = frame;
    emit changed();
}

void MascotModel::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit changed();
    scheduleBlink();
}

void MascotModel::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit changed();
    scheduleBlink();
}

void MascotModel::setPointer(QPointF point)
{
    if (m_pointer == point)
        return;
    m_pointer = point;
    emit changed();
}

void MascotModel::clearPointer()
{
    if (!m_pointer)
        return;
    m_pointer.reset();
    emit changed();
}

QPointF MascotModel::leftPupil() const
{
    return pupilOffset(leftEye, eyeSize, m_width, m_frame, m_pointer, m_mood, m_gaze);
}

QPointF MascotModel::rightPupil() const
{
    return pupilOffset(rightEye, eyeSize, m_width, m_frame, m_pointer, m_mood, m_gaze);
}

int MascotModel::nextBlinkDelayMs()
{
    return std::uniform_int_distribution<int>(2500, 5500)(m_random);
}

void MascotModel::scheduleBlink()
{
    if (!m_running || m_reduceMotion) {
        m_blinkTimer.stop();
        // The stopped timer can no longer open the eyes, so a blink under way is ended here.
        if (m_blinking) {
            m_blinking = false;
            emit blinkingChanged();
        }
        return;
    }
    // During a blink the timer is already set to open the eyes, and its handler then calls this
    // again; restarting it here would hold them shut for seconds.
    if (!m_blinking)
        m_blinkTimer.start(nextBlinkDelayMs());
}

} // namespace pelko
