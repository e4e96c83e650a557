#include "async/TaskGroup.h"

#include "async/Latch.h"

#include <algorithm>

namespace pelko {

struct TaskGroup::Shared {
    int maxConcurrent = 1;
    CancelToken parent;
    CancelSource source;
    std::deque<Child> queued;
    int running = 0;
    std::exception_ptr firstError;
    Latch finished;

    bool starting = false;

    // Children that end without suspending come back here from inside runChild; the loop of
    // the outer call starts the next one, so the stack stays flat however many there are.
    void startMore(const std::shared_ptr<Shared> &self)
    {
        if (starting)
            return;
        starting = true;
        while (!firstError && !source.isCancelled() && running < maxConcurrent && !queued.empty()) {
            Child child = std::move(queued.front());
            queued.pop_front();
            ++running;
            runChild(self, std::move(child));
        }
        starting = false;
        if (running == 0)
            finished.open();
    }

    // The first failure of any kind, a child's own CancelledError too, cancels the others.
    void fail(std::exception_ptr error)
    {
        if (!firstError && !source.isCancelled())
            firstError = std::move(error);
        source.cancel();
    }

    static Task<> runChild(std::shared_ptr<Shared> self, Child child)
    {
        try {
            co_await child(self->source.token());
        } catch (...) {
            self->fail(std::current_exception());
        }
        --self->running;
        self->startMore(self);
    }
};

TaskGroup::TaskGroup(int maxConcurrent, CancelToken parent) : m_shared(std::make_shared<Shared>())
{
    m_shared->maxConcurrent = std::max(1, maxConcurrent);
    m_shared->parent = parent;
    m_shared->source = CancelSource(parent);
}

TaskGroup::~TaskGroup() { m_shared->source.cancel(); }

void TaskGroup::add(Child child) { m_shared->queued.push_back(std::move(child)); }

Task<> TaskGroup::run()
{
    auto shared = m_shared;
    shared->startMore(shared);
    co_await shared->finished;
    if (shared->firstError)
        std::rethrow_exception(shared->firstError);
    if (shared->parent.isCancelled() || shared->source.isCancelled())
        throw CancelledError();
}

} // namespace pelko
