/*
 * Brings Unix signals into the event loop through a non-blocking pipe: noteSignal() writes one
 * byte, the notifier wakes readPending(), and that emits received() for each byte read. The pipe
 * and the former dispositions are file-wide because a handler receives no object. A set m_notifier
 * marks the instance that owns them.
 */
#include "platform/TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTermination, "pelko.platform.termination")

namespace pelko {
namespace {

constexpr std::array<int, 3> handled{SIGTERM, SIGHUP, SIGINT};

// The pipe's ends; the writing end is the only thing the handler touches.
int pipeEnds[2] = {-1, -1};
std::array<struct sigaction, handled.size()> previous{};

// Keeps to write(), which is async-signal-safe, and restores errno because the interrupted code
// may be about to read it.
extern "C" void noteSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a signal for the loop to read.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // A reading end already open means another instance is active. This one then stays without a
    // notifier, and its destructor leaves the shared state alone.
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcTermination) << "termination signals keep their default action";
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Lets system calls that can be restarted resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i) {
        ::sigaction(handled[i], nullptr, &previous[i]);
        // A signal ignored from the start (`nohup`, a background job of a script) stays so.
        if (previous[i].sa_handler != SIG_IGN)
            ::sigaction(handled[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The dispositions go back before the pipe closes, or a late signal could write to a closed or
    // reused descriptor.
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &previous[i], nullptr);
    m_notifier.reset();
    ::close(std::exchange(pipeEnds[0], -1));
    ::close(std::exchange(pipeEnds[1], -1));
}

void TerminationSignals::readPending()
{
    unsigned char numbers[16];
    // Reads until the pipe is empty: 20 waiting bytes come as 16 and 4, then read() fails with
    // EAGAIN and the loop ends.
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], numbers, sizeof numbers);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i) {
            qCInfo(lcTermination) << "ending on signal" << int(numbers[i]);
            Q_EMIT received(int(numbers[i]));
        }
    }
}

} // namespace pelko
