#include "platform/ProcessGroup.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace pelko {

ProcessGroup::ProcessGroup(pid_t leader) : m_leader(leader) {}

bool ProcessGroup::send(int signal)
{
    std::lock_guard lock(m_mutex);
    if (m_ended || m_leader <= 0)
        return false;
    return ::kill(-m_leader, signal) == 0;
}

void ProcessGroup::terminate()
{
    send(SIGTERM);
    send(SIGCONT);
}

void ProcessGroup::kill()
{
    send(SIGKILL);
}

void ProcessGroup::pause()
{
    if (send(SIGSTOP)) {
        std::lock_guard lock(m_mutex);
        m_paused = true;
    }
}

void ProcessGroup::resume()
{
    send(SIGCONT);
    std::lock_guard lock(m_mutex);
    m_paused = false;
}

bool ProcessGroup::isPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused && !m_ended;
}

bool ProcessGroup::hasMembers() const
{
    std::lock_guard lock(m_mutex);
    if (m_ended || m_leader <= 0)
        return false;
    return ::kill(-m_leader, 0) == 0 || errno == EPERM;
}

void ProcessGroup::markEnded()
{
    std::lock_guard lock(m_mutex);
    m_ended = true;
}

bool ProcessGroup::hasEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

void becomeProcessGroupLeader()
{
    ::setpgid(0, 0);
}

} // namespace pelko
