#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The beat of a busy indicator: while running it steps `stepsPerSecond` times a second (eight
// unless set) through `stepsPerCycle` steps, and the indicator binds its pose to `progress`. Over a still window
// each step is one frame, where a smooth animation would redraw the whole window at display
// rate (under software OpenGL that costs a core or more). Stopped, it keeps its step.
class StepClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int stepsPerSecond READ stepsPerSecond WRITE setStepsPerSecond NOTIFY stepsPerSecondChanged)
    Q_PROPERTY(int stepsPerCycle READ stepsPerCycle WRITE setStepsPerCycle NOTIFY stepsPerCycleChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stepChanged)
public:
    static constexpr int defaultStepsPerSecond = 8;

    explicit StepClock(QObject *parent = nullptr);

    bool isRunning() const { return m_timer.isActive(); }
    void setRunning(bool running);
    int stepsPerSecond() const { return m_stepsPerSecond; }
    void setStepsPerSecond(int steps);
    int stepsPerCycle() const { return m_stepsPerCycle; }
    void setStepsPerCycle(int steps);

    int step() const { return m_step; }
    // The step as a fraction of the cycle: 0, 1/n, … (n-1)/n.
    double progress() const { return double(m_step) / m_stepsPerCycle; }

    // Moves to the next step, as the timer does.
    void advance();

signals:
    void runningChanged();
    void stepsPerSecondChanged();
    void stepsPerCycleChanged();
    void stepChanged();

private:
    QTimer m_timer;
    int m_stepsPerSecond = defaultStepsPerSecond;
    int m_stepsPerCycle = defaultStepsPerSecond;
    int m_step = 0;
};

} // namespace pelko
