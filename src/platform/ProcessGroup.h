#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>

namespace pelko {

// The process group of one child started by the process runner: the child is its leader, and
// everything it starts itself (yt-dlp's own ffmpeg, a shell's background jobs) belongs to it
// unless it moves out. Signals go to the whole group. Safe to use from any thread; once the
// runner has seen the group end, every call is a no-op, so a stale handle never signals a
// process that reused the number.
class ProcessGroup {
public:
    explicit ProcessGroup(pid_t leader);

    pid_t leader() const { return m_leader; }

    // SIGTERM, then SIGCONT so that a stopped group wakes up to receive it.
    void terminate();
    void kill();
    // SIGSTOP and SIGCONT: the pipeline pauses and resumes downloads this way.
    void pause();
    void resume();
    bool isPaused() const;

    // True while any process of the group still exists.
    bool hasMembers() const;

    // Called by the runner when the group is gone (or must no longer be signalled).
    void markEnded();
    bool hasEnded() const;

private:
    bool send(int signal);

    const pid_t m_leader;
    mutable std::mutex m_mutex;
    bool m_ended = false;
    bool m_paused = false;
};

using ProcessGroupHandle = std::shared_ptr<ProcessGroup>;

// Runs in the child between fork and exec: makes it the leader of a new process group.
void becomeProcessGroupLeader();

} // namespace pelko
