#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The clock of a card's glow: seconds since the glow first showed, on the monotonic clock,
// wrapped at 1000, ticking at most 30 times a second while running. A glow that goes and
// comes back is a new clock.
class GlowClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
public:
    explicit GlowClock(QObject *parent = nullptr);

    static constexpr int frameIntervalMs = 34; // never more than 30 frames per second
    static double wrappedSeconds(qint64 elapsedMs);

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    double time() const { return m_time; }

signals:
    void runningChanged();
    void timeChanged();

private:
    void tick();

    QElapsedTimer m_clock;
    QTimer m_timer;
    double m_time = 0;
    bool m_running = false;
};

} // namespace pelko
