/*
 * Checks that the semaphore hands out permits in order, loses none and gives none to a cancelled
 * waiter. The tests start coroutine tasks that queue in acquire(), then cancel sources or release
 * permits, and run the tasks to their end with test::await. The counts of waiters and free permits
 * are compared before and after, so a leaked or doubled permit shows up as a wrong number.
 */
#include "async/AsyncSemaphore.h"

#include "async/Sleep.h"
#include "support/TestTask.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace pelko;
using namespace std::chrono_literals;

namespace {

// Records its name once it holds a permit, then keeps the permit until the coroutine ends. The
// semaphore and `order` are taken by reference and must outlive the task; the name and token are
// copies.
Task<> holdFor(AsyncSemaphore &semaphore, std::vector<QString> &order, QString name, CancelToken token,
               std::chrono::milliseconds hold)
{
    auto permit = co_await semaphore.acquire(token);
    order.push_back(name);
    co_await sleepFor(hold);
}

// Runs what is pending in the event loop a fixed number of times, without waiting for any
// particular task to end.
void spin()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(AsyncSemaphore, WaitersReturnInOrderOfArrival)
{
    AsyncSemaphore semaphore(1);
    std::vector<QString> order;
    auto a = holdFor(semaphore, order, "A", {}, 5ms);
    auto b = holdFor(semaphore, order, "B", {}, 5ms);
    auto c = holdFor(semaphore, order, "C", {}, 5ms);
    // A task runs up to its first real suspension when it is created, so A already holds the
    // permit while B and C are queued.
    EXPECT_EQ(order, std::vector<QString>{"A"});
    EXPECT_EQ(semaphore.waiterCount(), 2);
    // Waiting for C is enough: it is last in the queue, so A and B have had their turn by then.
    test::await(std::move(c));
    EXPECT_EQ(order, (std::vector<QString>{"A", "B", "C"}));
    EXPECT_EQ(semaphore.availablePermits(), 1);
}

TEST(AsyncSemaphore, SignalWithoutWaitersAddsAPermit)
{
    AsyncSemaphore semaphore(0);
    // Starting from zero permits, the count of 1 can only come from this call.
    semaphore.signal();
    EXPECT_EQ(semaphore.availablePermits(), 1);
    auto permit = test::await(semaphore.acquire());
    EXPECT_TRUE(permit.isHeld());
    EXPECT_EQ(semaphore.availablePermits(), 0);
}

TEST(AsyncSemaphore, CancelledWaiterLeavesTheQueueAndNeverGetsAPermit)
{
    AsyncSemaphore semaphore(1);
    auto held = test::await(semaphore.acquire());
    CancelSource source;
    bool gotPermit = false;
    bool cancelled = false;
    auto waiter = [&]() -> Task<> {
        try {
            auto permit = co_await semaphore.acquire(source.token());
            gotPermit = true;
        } catch (const CancelledError &) {
            cancelled = true;
        }
    }();
    EXPECT_EQ(semaphore.waiterCount(), 1);
    // Cancelled while the permit is still held, so the waiter has to end by the exception and not
    // by getting its turn.
    source.cancel();
    test::await(std::move(waiter));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(gotPermit);
    EXPECT_EQ(semaphore.waiterCount(), 0);
    held.release();
    // With the queue empty, the released permit goes back to the count.
    EXPECT_EQ(semaphore.availablePermits(), 1);
}

TEST(AsyncSemaphore, PermitReleasedRightAfterACancelPassesOverTheCancelledWaiter)
{
    AsyncSemaphore semaphore(1);
    auto held = test::await(semaphore.acquire());
    CancelSource source;
    bool gotPermit = false;
    auto waiter = [&]() -> Task<> {
        auto permit = co_await semaphore.acquire(source.token());
        gotPermit = true;
    }();
    source.cancel();
    held.release(); // before the event loop has run the waiter's removal
    EXPECT_THROW(test::await(std::move(waiter)), CancelledError);
    EXPECT_FALSE(gotPermit);
    EXPECT_EQ(semaphore.availablePermits(), 1);
    EXPECT_EQ(semaphore.waiterCount(), 0);
}

TEST(AsyncSemaphore, PermitGivesItselfBackWhenDestroyedOrMoved)
{
    AsyncSemaphore semaphore(1);
    {
        auto permit = test::await(semaphore.acquire());
        AsyncSemaphore::Permit moved = std::move(permit);
        // The moved-from permit must hold nothing, or both objects would give back the same permit
        // and the count after the block would be 2.
        EXPECT_FALSE(permit.isHeld());
        EXPECT_TRUE(moved.isHeld());
        EXPECT_EQ(semaphore.availablePermits(), 0);
    }
    EXPECT_EQ(semaphore.availablePermits(), 1);
}

TEST(AsyncSemaphore, PermitOutlivingItsSemaphoreIsHarmless)
{
    AsyncSemaphore::Permit permit;
    {
        AsyncSemaphore semaphore(1);
        permit = test::await(semaphore.acquire());
    }
    // No value is compared; the test is that release() returns although the semaphore is gone.
    permit.release();
    SUCCEED();
}

TEST(AsyncSemaphore, ManyWaitersWithRandomCancellationsKeepTheCount)
{
    AsyncSemaphore semaphore(2);
    // The fixed seed makes the choice of cancelled tasks the same in each run.
    std::mt19937 random(42);
    std::vector<std::unique_ptr<CancelSource>> sources;
    std::vector<Task<>> tasks;
    int active = 0;
    int maxActive = 0;
    int finished = 0;
    int cancelled = 0;
    for (int i = 0; i < 200; ++i) {
        sources.push_back(std::make_unique<CancelSource>());
        // The lambda object is gone after this statement, while its coroutine goes on. Parameters
        // live in the coroutine's frame and captures do not, so everything it needs is passed in.
        tasks.push_back([](AsyncSemaphore &s, CancelToken token, int &active, int &maxActive, int &finished,
                           int &cancelled) -> Task<> {
            try {
                auto permit = co_await s.acquire(token);
                ++active;
                maxActive = std::max(maxActive, active);
                // No token is passed, so a cancel can only end a task inside acquire(), before
                // `active` is raised.
                co_await sleepFor(1ms);
                // Lowered before the permit is released at the end of the scope, so the next
                // holder is never counted together with this one.
                --active;
                ++finished;
            } catch (const CancelledError &) {
                ++cancelled;
            }
        }(semaphore, sources.back()->token(), active, maxActive, finished, cancelled));
    }
    for (int i = 0; i < 200; ++i) {
        if (random() % 3 == 0)
            sources[i]->cancel();
        // Letting the loop run after each tenth task mixes cancels with permits being passed on.
        if (i % 10 == 0)
            spin();
    }
    for (auto &task : tasks)
        test::await(std::move(task));
    EXPECT_LE(maxActive, 2);
    EXPECT_EQ(finished + cancelled, 200);
    // Makes sure that the cancelled path was taken at all.
    EXPECT_GT(cancelled, 0);
    EXPECT_EQ(semaphore.availablePermits(), 2);
    EXPECT_EQ(semaphore.waiterCount(), 0);
}
