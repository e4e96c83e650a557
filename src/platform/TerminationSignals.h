#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace pelko {

// SIGTERM (a logout, `kill PID`), SIGHUP (the terminal closed) and SIGINT (Ctrl+C in the
// terminal) as a signal of the event loop, so that the program ends as a confirmed quit does
// instead of at once. The handler only writes the signal's number into a pipe that the event
// loop reads. One at a time; the dispositions before it come back when it goes. Main thread.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // Whether the handlers are in place (a pipe could be made).
    bool isActive() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPending();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace pelko
