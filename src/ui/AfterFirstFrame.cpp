/*
 * Runs queued steps one at a time from zero-delay timers. add() and start() both lead to
 * scheduleNext(), which keeps at most one timer pending; runNext() takes the front step and
 * schedules again until the list is empty.
 */
#include "AfterFirstFrame.h"

#include <QQuickWindow>
#include <QTimer>

namespace pelko {

AfterFirstFrame::AfterFirstFrame(QObject *parent) : QObject(parent) {}

void AfterFirstFrame::add(const QString &name, std::function<void()> step)
{
    m_steps.append({name, std::move(step)});
    if (m_started)
        scheduleNext();
}

void AfterFirstFrame::startAfterFirstFrameOf(QQuickWindow &window)
{
    // Swapped on the render thread; the steps run on this object's thread, after it.
    connect(&window, &QQuickWindow::frameSwapped, this, &AfterFirstFrame::start,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void AfterFirstFrame::start()
{
    if (std::exchange(m_started, true))
        return;
    scheduleNext();
}

void AfterFirstFrame::scheduleNext()
{
    if (std::exchange(m_scheduled, true))
        return;
    QTimer::singleShot(0, this, &AfterFirstFrame::runNext);
}

void AfterFirstFrame::runNext()
{
    // Cleared before the step runs, so a step that calls add() can schedule the next turn; the
    // scheduleNext() below then does nothing.
    m_scheduled = false;
    if (m_steps.isEmpty())
        return;
    const Step step = m_steps.takeFirst();
    step.run();
    m_ran.append(step.name);
    if (m_steps.isEmpty())
        emit finished();
    else
        scheduleNext();
}

} // namespace pelko
