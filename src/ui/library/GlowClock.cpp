/*
 * Gives a glow its time by reading the elapsed clock on each timer tick, so a late tick loses no
 * time. The clock starts once and runs on while the timer is stopped, so a restart jumps ahead.
 */
#include "GlowClock.h"

#include "WallMotion.h"

#include <cmath>

namespace pelko {

GlowClock::GlowClock(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(frameIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &GlowClock::tick);
}

double GlowClock::wrappedSeconds(qint64 elapsedMs)
{
    if (elapsedMs <= 0)
        return 0;
    // For example, 1,000,500 ms is 1000.5 s and wraps to 0.5.
    return std::fmod(double(elapsedMs) / 1000.0, 1000.0);
}

void GlowClock::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running) {
        if (!m_clock.isValid())
            m_clock.start();
        if (!WallMotion::isReduced()) // with reduced motion the glow stands still
            m_timer.start();
    } else {
        m_timer.stop();
    }
    emit runningChanged();
}

void GlowClock::tick()
{
    const double time = wrappedSeconds(m_clock.elapsed());
    if (time == m_time)
        return;
    m_time = time;
    emit timeChanged();
}

} // namespace pelko
