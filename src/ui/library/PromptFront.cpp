/*
 * Shows, raises and activates the window whenever the prompter's current prompt changes or another
 * window opens, provided a prompt is active.
 */
#include "PromptFront.h"

#include "QuickPrompter.h"

namespace pelko {

PromptFront::PromptFront(QWindow &window, QuickPrompter &prompter, QObject *parent)
    : QObject(parent), m_window(&window), m_prompter(&prompter)
{
    connect(&prompter, &QuickPrompter::currentChanged, this, &PromptFront::bringForward);
}

void PromptFront::windowOpened() { bringForward(); }

void PromptFront::bringForward()
{
    if (!m_window || !m_prompter || !m_prompter->active())
        return;
    // Clears only the minimized bit, so a window that is both minimized and maximized comes back
    // maximized.
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

} // namespace pelko
