/*
 * Signals a whole process group by its leader's id and tells whether any of it is still alive.
 * Signals pass through send(), which holds the mutex from the check of m_ended to the kill, so
 * markEnded() cannot slip in between. Call markEnded() before the id can be reused, since later
 * signals would reach a stranger's group.
 */
#include "platform/ProcessGroup.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace pelko {

ProcessGroup::ProcessGroup(pid_t leader) : m_leader(leader) {}

bool ProcessGroup::send(int signal)
{
    std::lock_guard lock(m_mutex);
    // An id of 0 would make kill() signal our own group.
    if (m_ended || m_leader <= 0)
        return false;
    return ::kill(-m_leader, signal) == 0;
}

void ProcessGroup::terminate()
{
    send(SIGTERM);
    // A stopped process acts on SIGTERM only after it is continued.
    send(SIGCONT);
}

void ProcessGroup::kill()
{
    send(SIGKILL);
}

void ProcessGroup::pause()
{
    if (send(SIGSTOP)) {
        // send() has already released the mutex, so it is taken again for the flag.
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

namespace {

// True when a process of group `group` is alive. Zombies do not count: an orphan whose new
// parent never reaps it would otherwise look alive forever.
bool groupHasLiveProcess(pid_t group)
{
    // EPERM means the group exists but may not be signalled, so the scan goes on.
    if (::kill(-group, 0) != 0 && errno != EPERM)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid pgrp …"; comm may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        // Skips ") ", leaving the state at 0, the parent at 1 and the group at 2.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toInt() == group && fields.at(0) != "Z" && fields.at(0) != "X")
            return true;
    }
    return false;
}

} // namespace

bool ProcessGroup::hasMembers() const
{
    std::lock_guard lock(m_mutex);
    if (m_ended || m_leader <= 0)
        return false;
    return groupHasLiveProcess(m_leader);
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

// Makes the caller's pid its group id, which is the id ProcessGroup expects as leader.
void becomeProcessGroupLeader()
{
    ::setpgid(0, 0);
}

} // namespace pelko
