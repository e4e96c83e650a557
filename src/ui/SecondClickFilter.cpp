/*
 * Drops a press that Qt flags as the second of a double-click when this window took no press
 * within the double-click interval. The decision made at the press is kept in `m_dropping`, so the
 * double-click and release events that follow share its fate.
 */
#include "SecondClickFilter.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWindow>

namespace pelko {

SecondClickFilter::SecondClickFilter(QWindow *window) : QObject(window)
{
    window->installEventFilter(this);
}

bool SecondClickFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parent())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *press = static_cast<QMouseEvent *>(event);
        const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        // With an interval of 400 ms and the last press taken at 1000, a flagged press at 1300
        // passes and one at 1500 is dropped.
        const bool secondOfDouble = press->flags().testFlag(Qt::MouseEventCreatedDoubleClick);
        // The first click of this double-click went to another window.
        if (secondOfDouble && (!m_pressed || press->timestamp() - m_lastPress > interval)) {
            m_dropping = true;
            return true;
        }
        m_dropping = false;
        m_pressed = true;
        m_lastPress = press->timestamp();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        return m_dropping;
    case QEvent::MouseButtonRelease:
        if (!m_dropping)
            return false;
        // With another button still down, dropping goes on until the last one is released.
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            m_dropping = false;
        return true;
    default:
        return false;
    }
}

} // namespace pelko
