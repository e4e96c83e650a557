#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <deque>
#include <exception>
#include <functional>
#include <memory>

namespace pelko {

// Runs child tasks with at most `maxConcurrent` of them at a time. The first child that fails
// cancels the others, starts no more, and its error is rethrown by `run` once every started
// child has ended. Cancelling the parent token cancels every child; `run` then throws
// CancelledError. All on the main thread.
class TaskGroup {
public:
    using Child = std::function<Task<>(CancelToken)>;

    explicit TaskGroup(int maxConcurrent, CancelToken parent = {});
    ~TaskGroup();
    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;

    void add(Child child);

    // Starts the children and waits for them all. Call once.
    Task<> run();

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace pelko
