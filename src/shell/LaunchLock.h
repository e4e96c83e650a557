#pragma once

#include <QString>

#include <chrono>

namespace pelko {

// An exclusive lock on a file (flock), held from construction to destruction. Launches take
// it around their hand-off and listen, so two launches at once decide one after the other.
// The kernel drops it when the process ends, however it ends.
class LaunchLock {
public:
    // Waits for the lock at most `patience`; `onWait` runs first when another holder has it.
    template <class OnWait>
    LaunchLock(const QString &path, std::chrono::milliseconds patience, OnWait onWait) : m_fd(open(path))
    {
        if (m_fd >= 0 && !tryLock()) {
            onWait();
            lockWithin(patience);
        }
    }
    LaunchLock(const QString &path, std::chrono::milliseconds patience) : LaunchLock(path, patience, [] {}) {}
    ~LaunchLock();
    LaunchLock(const LaunchLock &) = delete;
    LaunchLock &operator=(const LaunchLock &) = delete;

    // False when the lock file could not be opened or the holder kept it past the patience.
    bool isHeld() const { return m_fd >= 0; }
    // The holder kept the lock past the patience.
    bool timedOut() const { return m_timedOut; }

private:
    static int open(const QString &path);
    bool tryLock();
    void lockWithin(std::chrono::milliseconds patience);

    int m_fd = -1;
    bool m_timedOut = false;
};

} // namespace pelko
