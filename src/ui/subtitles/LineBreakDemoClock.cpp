/*
 * Converts elapsed seconds into demo time and signals only real changes. The elapsed source is a
 * function, so a caller can supply its own time instead of the built-in timer.
 */
#include "LineBreakDemoClock.h"

#include "LineBreakComparison.h"

namespace pelko {

LineBreakDemoClock::LineBreakDemoClock(QObject *parent) : QObject(parent)
{
    // The timer has to run before advance() reads it through the lambda.
    m_started.start();
    m_elapsed = [this] { return double(m_started.nsecsElapsed()) / 1e9; };
    advance();
}

LineBreakDemoClock::LineBreakDemoClock(Elapsed elapsed, QObject *parent) : QObject(parent), m_elapsed(std::move(elapsed))
{
    advance();
}

void LineBreakDemoClock::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    emit reduceMotionChanged();
    // Applies the switch at once, since no frame may call advance() while motion is reduced.
    advance();
}

void LineBreakDemoClock::advance()
{
    const double time = LineBreakComparison::demoTime(m_elapsed(), m_reduceMotion);
    if (time == m_time)
        return;
    m_time = time;
    emit timeChanged();
}

} // namespace pelko
