#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace pelko {

// Ends a child's process group when this program ends while the child still runs, however the
// program ends (SIGKILL, a crash, an exit that skips every destructor). Between its fork and its
// exec the child starts a small watcher program ("pelko-watch") in a group of its own, holding
// nothing but one end of a socket pair whose other end only this program has. The end of the
// stream without a word first means the program is gone: the watcher sends SIGTERM (and
// SIGCONT) to the group, gives it a second, and SIGKILLs what is left. A run that ends as planned
// lets its group go first, and the watcher leaves without a signal.
//
// The watcher is exec'd, so it holds no copy of this program's memory, and it is started with
// raw system calls only: the child may share this program's memory (a vfork), where the C
// library's fork would run this program's fork handlers and could wait on a lock that one of its
// suspended threads holds.
//
// A parent-death signal would stop only the child itself (not yt-dlp's own FFmpeg) and would
// fire when the forking thread ends rather than the program.
class ParentDeathWatch {
public:
    // Opens the socket pair; without one (no descriptors left) or without the watcher program
    // the watch does nothing.
    ParentDeathWatch();
    // Without release(): the watcher stops the group now.
    ~ParentDeathWatch();
    ParentDeathWatch(const ParentDeathWatch &) = delete;
    ParentDeathWatch &operator=(const ParentDeathWatch &) = delete;

    // In the child between fork and exec, once it leads its process group. Only
    // async-signal-safe system calls; allocates nothing.
    void startWatcherInChild() const noexcept;
    // In this program once the child is started (or failed to start): its copy of the reading end goes.
    void childStarted();
    // The run is over: the watcher leaves without signalling the group.
    void release();

    // The watcher program beside the installed program, else where this build put it; empty
    // when there is none.
    static QString watcherProgram();

private:
    std::array<int, 2> m_fds{-1, -1};
    QByteArray m_program;
};

} // namespace pelko
