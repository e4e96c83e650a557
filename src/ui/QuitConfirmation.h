#pragma once

#include "async/Task.h"
#include "platform/TerminationSignals.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWindow;

namespace pelko {

class LibraryActions;
class PipelineCoordinator;

// Quitting while an export, a download, a recognition or a translation runs asks first, as
// switching the library does: closing the last window and Ctrl+Q in any window. A confirmed
// quit stops that work and waits for it to end (its processes gone, its partial files removed)
// before the program quits. Watches every window of the application. A logout, `kill PID` or
// Ctrl+C in a terminal (SIGTERM, SIGHUP, SIGINT) ends the program as a confirmed quit does, for
// as long as this object lives. Main thread.
class QuitConfirmation : public QObject {
    Q_OBJECT
public:
    QuitConfirmation(PipelineCoordinator &pipeline, LibraryActions &actions, QObject *parent = nullptr);
    ~QuitConfirmation() override;

    // Quits at once when nothing runs; otherwise asks, and on 退出 stops the work, then quits.
    Task<> requestQuit();
    // Stops the work and quits as a confirmed 退出 does, without asking: the session ends, or
    // the program is told to end (SIGTERM, SIGHUP, SIGINT).
    Task<> stopWorkAndQuit();

    // Whether closing `closing` leaves no other window of the program open: alerts, panels
    // and menus that belong to a window do not count.
    static bool isLastWindow(const QWindow *closing, const QList<QWindow *> &windows);

    // How the program ends; tests put their own in.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }
    bool isAsking() const { return m_asking; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int unfinishedJobs() const;

    QPointer<PipelineCoordinator> m_pipeline;
    LibraryActions &m_actions;
    std::function<void()> m_quit;
    TerminationSignals m_terminationSignals;
    bool m_asking = false;
    bool m_stopping = false;
};

} // namespace pelko
