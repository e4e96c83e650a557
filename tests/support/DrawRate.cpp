#include "DrawRate.h"

#include "common/StepClock.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace pelko::test {

MovingViews::MovingViews() : m_before(qgetenv("PELKO_REDUCE_MOTION"))
{
    qunsetenv("PELKO_REDUCE_MOTION");
}

MovingViews::~MovingViews()
{
    if (!m_before.isNull())
        qputenv("PELKO_REDUCE_MOTION", m_before);
}

FramesOverBeats framesOverBeats(QQuickWindow *window, int beats)
{
    StepClock beat;
    QSignalSpy beaten(&beat, &StepClock::stepChanged);
    QSignalSpy drawn(window, &QQuickWindow::frameSwapped);
    beat.setRunning(true);
    const bool came = QTest::qWaitFor([&] { return beaten.size() >= beats; }, 2000 * beats);
    beat.setRunning(false);
    // Frames swapped on the render thread reach the spy as queued signals: take those in.
    QCoreApplication::processEvents();
    return {int(drawn.size()), came ? int(beaten.size()) : 0};
}

} // namespace pelko::test
