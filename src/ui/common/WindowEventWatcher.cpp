/*
 * Moves the event filter from the old window to the new one, telling subclasses of the change
 * before the signal goes out.
 */
#include "WindowEventWatcher.h"

namespace pelko {

void WindowEventWatcher::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    QQuickWindow *previous = m_window;
    if (previous)
        previous->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    windowReplaced(previous);
    emit windowChanged();
}

} // namespace pelko
