#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pelko {

// The demo's clock: the demo time from the seconds since it was made (a monotonic clock),
// standing at 0:36 while motion is reduced. The view calls advance() once per frame while it
// plays; turning motion back on resumes from the time elapsed since creation.
class LineBreakDemoClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY reduceMotionChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)

public:
    using Elapsed = std::function<double()>; // seconds since the demo began

    explicit LineBreakDemoClock(QObject *parent = nullptr);
    LineBreakDemoClock(Elapsed elapsed, QObject *parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool playing() const { return !m_reduceMotion; }
    double time() const { return m_time; }

    Q_INVOKABLE void advance();

signals:
    void reduceMotionChanged();
    void timeChanged();

private:
    QElapsedTimer m_started;
    Elapsed m_elapsed;
    bool m_reduceMotion = false;
    double m_time = 30;
};

} // namespace pelko
