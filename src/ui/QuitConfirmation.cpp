#include "QuitConfirmation.h"

#include "library/LibraryActions.h"
#include "library/SidebarState.h"
#include "pipeline/PipelineCoordinator.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace pelko {

QuitConfirmation::QuitConfirmation(PipelineCoordinator &pipeline, LibraryActions &actions, QObject *parent)
    : QObject(parent), m_pipeline(&pipeline), m_actions(actions), m_quit([] {
          // Qt's quit asks every window first and gives up when one refuses (an open alert
          // does): the user or the session has already decided, so the loop ends regardless.
          QCoreApplication::quit();
          QCoreApplication::exit(0);
      })
{
    QCoreApplication::instance()->installEventFilter(this);
    connect(&m_terminationSignals, &TerminationSignals::received, this, [this] { stopWorkAndQuit(); });
}

QuitConfirmation::~QuitConfirmation()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool QuitConfirmation::isLastWindow(const QWindow *closing, const QList<QWindow *> &windows)
{
    for (const QWindow *window : windows) {
        if (window == closing || !window->isVisible() || window->transientParent())
            continue;
        const Qt::WindowType type = window->type();
        if (type == Qt::Window || type == Qt::Dialog)
            return false;
    }
    return true;
}

int QuitConfirmation::unfinishedJobs() const
{
    return m_pipeline ? unfinishedJobCount(m_pipeline->jobs()) : 0;
}

bool QuitConfirmation::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWindowType() || m_stopping)
        return false;
    auto *window = static_cast<QWindow *>(watched);
    // Ctrl+Q by its keys: the platform's table of standard keys has no quit on every desktop.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Q)) {
        requestQuit();
        return true;
    }
    // Closing the last window would quit: with work running, the window stays while we ask.
    if (event->type() == QEvent::Close && !window->transientParent() && unfinishedJobs() > 0
        && isLastWindow(window, QGuiApplication::topLevelWindows())) {
        event->ignore();
        requestQuit();
        return true;
    }
    return false;
}

Task<> QuitConfirmation::requestQuit()
{
    if (m_asking || m_stopping)
        co_return;
    QPointer<QuitConfirmation> self(this);
    const int running = unfinishedJobs();
    if (running > 0) {
        m_asking = true;
        const bool confirmed = co_await m_actions.confirmQuit(running);
        if (!self)
            co_return;
        m_asking = false;
        if (!confirmed)
            co_return;
    }
    co_await stopWorkAndQuit();
}

Task<> QuitConfirmation::stopWorkAndQuit()
{
    if (m_stopping)
        co_return;
    QPointer<QuitConfirmation> self(this);
    m_stopping = true;
    if (m_pipeline) {
        Task<> stopping = m_pipeline->stopAll();
        co_await std::move(stopping);
    }
    if (self && self->m_quit)
        self->m_quit();
}

} // namespace pelko
