#pragma once

#include <QString>

namespace pelko {

// An exclusive lock on a file (flock), held from construction to destruction. Launches take
// it around their hand-off and listen, so two launches at once decide one after the other.
// The kernel drops it when the process ends, however it ends.
class LaunchLock {
public:
    // Waits for the lock; `onWait` runs first when another holder has it.
    template <class OnWait>
    LaunchLock(const QString &path, OnWait onWait) : m_fd(open(path))
    {
        if (m_fd >= 0 && !tryLock()) {
            onWait();
            lock();
        }
    }
    explicit LaunchLock(const QString &path) : LaunchLock(path, [] {}) {}
    ~LaunchLock();
    LaunchLock(const LaunchLock &) = delete;
    LaunchLock &operator=(const LaunchLock &) = delete;

    // False when the lock file could not be opened: the launch goes on unguarded.
    bool isHeld() const { return m_fd >= 0; }

private:
    static int open(const QString &path);
    bool tryLock();
    void lock();

    int m_fd = -1;
};

} // namespace pelko
