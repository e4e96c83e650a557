/*
 * A repeating timer moves a step counter that wraps to 0 at the end of the cycle; the setters
 * bring their values into range before comparing and storing them.
 */
#include "StepClock.h"

#include <algorithm>

namespace pelko {

StepClock::StepClock(QObject *parent) : QObject(parent)
{
    // Whole milliseconds: 8 steps a second give 125, 60 give 16.
    m_timer.setInterval(1000 / m_stepsPerSecond);
    connect(&m_timer, &QTimer::timeout, this, &StepClock::advance);
}

void StepClock::setRunning(bool running)
{
    if (running == isRunning())
        return;
    if (running)
        m_timer.start();
    else
        m_timer.stop();
    emit runningChanged();
}

void StepClock::setStepsPerSecond(int steps)
{
    // The lower bound also keeps the division below from dividing by zero.
    steps = std::clamp(steps, 1, 60);
    if (steps == m_stepsPerSecond)
        return;
    m_stepsPerSecond = steps;
    m_timer.setInterval(1000 / steps);
    emit stepsPerSecondChanged();
}

void StepClock::setStepsPerCycle(int steps)
{
    steps = std::max(1, steps);
    if (steps == m_stepsPerCycle)
        return;
    m_stepsPerCycle = steps;
    emit stepsPerCycleChanged();
    // The step must stay below the cycle length: at step 6, a cut from 8 steps to 4 goes back to
    // 0.
    if (m_step >= steps) {
        m_step = 0;
        emit stepChanged();
    }
}

void StepClock::advance()
{
    m_step = (m_step + 1) % m_stepsPerCycle;
    emit stepChanged();
}

} // namespace pelko
